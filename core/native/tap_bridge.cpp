#include "core/native/tap_bridge.h"

#include <array>
#include <string_view>

#include "core/native/input_tap.h"

namespace curtain_native {
namespace {

// Index: virtual key code; empty: no name of its own.
constexpr std::array<std::string_view, 127> kKeyNames = [] {
  std::array<std::string_view, 127> names{};
  const std::string_view letters_0_9[] = {"KeyA", "KeyS", "KeyD", "KeyF", "KeyH",
                                          "KeyG", "KeyZ", "KeyX", "KeyC", "KeyV"};
  for (int i = 0; i < 10; ++i) names[i] = letters_0_9[i];
  const std::string_view letters_11_17[] = {"KeyB", "KeyQ", "KeyW", "KeyE", "KeyR", "KeyY", "KeyT"};
  for (int i = 0; i < 7; ++i) names[11 + i] = letters_11_17[i];
  const std::string_view digits_18_23[] = {"Digit1", "Digit2", "Digit3",
                                           "Digit4", "Digit6", "Digit5"};
  for (int i = 0; i < 6; ++i) names[18 + i] = digits_18_23[i];
  names[25] = "Digit9";
  names[26] = "Digit7";
  names[28] = "Digit8";
  names[29] = "Digit0";
  names[31] = "KeyO";
  names[32] = "KeyU";
  names[34] = "KeyI";
  names[35] = "KeyP";
  names[36] = "Enter";
  names[37] = "KeyL";
  names[38] = "KeyJ";
  names[40] = "KeyK";
  names[45] = "KeyN";
  names[46] = "KeyM";
  names[48] = "Tab";
  names[49] = "Space";
  names[51] = "Backspace";
  names[53] = "Escape";
  names[76] = "NumpadEnter";
  names[123] = "ArrowLeft";
  names[124] = "ArrowRight";
  names[125] = "ArrowDown";
  names[126] = "ArrowUp";
  return names;
}();

}  // namespace

std::string macos_key_code_to_dom(std::int32_t code) {
  if (code >= 0 && static_cast<std::size_t>(code) < kKeyNames.size() && !kKeyNames[code].empty()) {
    return std::string(kKeyNames[code]);
  }
  return "KeyCode" + std::to_string(code);
}

bool push_agent_whitelist(bool strict, const std::vector<std::string>& names) {
  std::string joined;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) joined += ',';
    joined += names[i];
  }
  if (joined.find('\0') != std::string::npos) return false;
  hush_macos_set_agent_whitelist(strict ? 1 : 0, joined.c_str());
  return true;
}

}  // namespace curtain_native
