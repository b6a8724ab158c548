#include "deskapp/shortcuts.h"

#include <algorithm>
#include <iterator>

#include "app_core.h"

namespace deskapp {
namespace {

constexpr std::string_view kNamedKeys[] = {
    "Space",
    "Enter",
    "Tab",
    "Escape",
    "Backspace",
    "Delete",
    "Insert",
    "Home",
    "End",
    "PageUp",
    "PageDown",
    "ArrowUp",
    "ArrowDown",
    "ArrowLeft",
    "ArrowRight",
    "Minus",
    "Equal",
    "BracketLeft",
    "BracketRight",
    "Backslash",
    "Semicolon",
    "Quote",
    "Backquote",
    "Comma",
    "Period",
    "Slash",
    "NumpadAdd",
    "NumpadSubtract",
    "NumpadMultiply",
    "NumpadDivide",
    "NumpadDecimal",
    "NumpadEnter",
    "NumpadEqual",
    "CapsLock",
    "PrintScreen",
    "ScrollLock",
    "Pause",
    "NumLock",
    "AudioVolumeUp",
    "AudioVolumeDown",
    "AudioVolumeMute",
    "MediaPlayPause",
    "MediaStop",
    "MediaTrackNext",
    "MediaTrackPrevious",
    "IntlBackslash",
    "ContextMenu",
};

bool numbered(std::string_view code, std::string_view prefix, int low, int high) {
  if (code.size() <= prefix.size() || code.substr(0, prefix.size()) != prefix) return false;
  std::string_view digits = code.substr(prefix.size());
  if (digits.size() > 2 || (digits.size() == 2 && digits[0] == '0')) return false;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= low && value <= high;
}

}  // namespace

std::string Shortcut::to_string() const {
  std::string out;
  auto add = [&](std::uint8_t bit, const char* name) {
    if ((mods & bit) != 0) {
      out += name;
      out += '+';
    }
  };
  add(modifiers::kShift, "Shift");
  add(modifiers::kControl, "Control");
  add(modifiers::kAlt, "Alt");
  add(modifiers::kSuper, "Super");
  return out + key;
}

bool is_supported_key(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return true;
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
    return true;
  if (code.size() == 7 && code.substr(0, 6) == "Numpad" && code[6] >= '0' && code[6] <= '9')
    return true;
  if (numbered(code, "F", 1, 24)) return true;
  return std::find(std::begin(kNamedKeys), std::end(kNamedKeys), code) != std::end(kNamedKeys);
}

std::vector<std::string> supported_key_codes() {
  std::vector<std::string> codes;
  for (char c = 'A'; c <= 'Z'; ++c) codes.push_back(std::string("Key") + c);
  for (char c = '0'; c <= '9'; ++c) codes.push_back(std::string("Digit") + c);
  for (char c = '0'; c <= '9'; ++c) codes.push_back(std::string("Numpad") + c);
  for (int f = 1; f <= 24; ++f) codes.push_back("F" + std::to_string(f));
  codes.insert(codes.end(), std::begin(kNamedKeys), std::end(kNamedKeys));
  return codes;
}

Status GlobalShortcuts::register_shortcut(const Shortcut& shortcut, ShortcutHandler handler) const {
  auto core = core_.lock();
  if (!core) return make_error(ErrorCode::kNotRunning, "the app has ended");
  return core->register_shortcut(shortcut, std::move(handler));
}

Status GlobalShortcuts::unregister(const Shortcut& shortcut) const {
  auto core = core_.lock();
  if (!core) return make_error(ErrorCode::kNotRunning, "the app has ended");
  return core->unregister_shortcut(shortcut);
}

bool GlobalShortcuts::is_registered(const Shortcut& shortcut) const {
  auto core = core_.lock();
  return core && core->shortcut_registry().contains(shortcut);
}

}  // namespace deskapp
