#include "core/shortcuts/accelerator.h"

#include <algorithm>
#include <array>
#include <utility>

namespace curtain_core::shortcuts {
namespace {

namespace mods = deskapp::modifiers;

struct Word {
  std::string_view word;
  std::uint8_t bit;
};

// The "Command or Control" words mean Command on macOS and Control elsewhere
// (the desktop stand-in on Linux has no Command key of its own).
#if defined(__APPLE__)
constexpr std::uint8_t kCommandOrControl = mods::kSuper;
#else
constexpr std::uint8_t kCommandOrControl = mods::kControl;
#endif

constexpr std::array kModifierWords{
    Word{"SHIFT", mods::kShift},
    Word{"CTRL", mods::kControl},
    Word{"CONTROL", mods::kControl},
    Word{"ALT", mods::kAlt},
    Word{"OPTION", mods::kAlt},
    Word{"SUPER", mods::kSuper},
    Word{"CMD", mods::kSuper},
    Word{"COMMAND", mods::kSuper},
    Word{"COMMANDORCONTROL", kCommandOrControl},
    Word{"COMMANDORCTRL", kCommandOrControl},
    Word{"CMDORCONTROL", kCommandOrControl},
    Word{"CMDORCTRL", kCommandOrControl},
};

struct KeyName {
  std::string_view name;
  std::string_view code;
};

// Named keys besides letters, digits, F-keys and numpad digits, which are
// worked out below.
constexpr std::array kNamedKeys{
    KeyName{"BACKQUOTE", "Backquote"},
    KeyName{"`", "Backquote"},
    KeyName{"BACKSLASH", "Backslash"},
    KeyName{"\\", "Backslash"},
    KeyName{"BRACKETLEFT", "BracketLeft"},
    KeyName{"[", "BracketLeft"},
    KeyName{"BRACKETRIGHT", "BracketRight"},
    KeyName{"]", "BracketRight"},
    KeyName{"COMMA", "Comma"},
    KeyName{",", "Comma"},
    KeyName{"EQUAL", "Equal"},
    KeyName{"=", "Equal"},
    KeyName{"MINUS", "Minus"},
    KeyName{"-", "Minus"},
    KeyName{"PERIOD", "Period"},
    KeyName{".", "Period"},
    KeyName{"QUOTE", "Quote"},
    KeyName{"'", "Quote"},
    KeyName{"SEMICOLON", "Semicolon"},
    KeyName{";", "Semicolon"},
    KeyName{"SLASH", "Slash"},
    KeyName{"/", "Slash"},
    KeyName{"INTLBACKSLASH", "IntlBackslash"},
    KeyName{"BACKSPACE", "Backspace"},
    KeyName{"CAPSLOCK", "CapsLock"},
    KeyName{"ENTER", "Enter"},
    KeyName{"RETURN", "Enter"},
    KeyName{"SPACE", "Space"},
    KeyName{"TAB", "Tab"},
    KeyName{"DELETE", "Delete"},
    KeyName{"END", "End"},
    KeyName{"HOME", "Home"},
    KeyName{"INSERT", "Insert"},
    KeyName{"PAGEDOWN", "PageDown"},
    KeyName{"PAGEUP", "PageUp"},
    KeyName{"PRINTSCREEN", "PrintScreen"},
    KeyName{"SCROLLLOCK", "ScrollLock"},
    KeyName{"PAUSE", "Pause"},
    KeyName{"PAUSEBREAK", "Pause"},
    KeyName{"NUMLOCK", "NumLock"},
    KeyName{"CONTEXTMENU", "ContextMenu"},
    KeyName{"ARROWDOWN", "ArrowDown"},
    KeyName{"DOWN", "ArrowDown"},
    KeyName{"ARROWLEFT", "ArrowLeft"},
    KeyName{"LEFT", "ArrowLeft"},
    KeyName{"ARROWRIGHT", "ArrowRight"},
    KeyName{"RIGHT", "ArrowRight"},
    KeyName{"ARROWUP", "ArrowUp"},
    KeyName{"UP", "ArrowUp"},
    KeyName{"ESCAPE", "Escape"},
    KeyName{"ESC", "Escape"},
    KeyName{"NUMPADADD", "NumpadAdd"},
    KeyName{"NUMADD", "NumpadAdd"},
    KeyName{"NUMPADPLUS", "NumpadAdd"},
    KeyName{"NUMPLUS", "NumpadAdd"},
    KeyName{"NUMPADDECIMAL", "NumpadDecimal"},
    KeyName{"NUMDECIMAL", "NumpadDecimal"},
    KeyName{"NUMPADDIVIDE", "NumpadDivide"},
    KeyName{"NUMDIVIDE", "NumpadDivide"},
    KeyName{"NUMPADENTER", "NumpadEnter"},
    KeyName{"NUMENTER", "NumpadEnter"},
    KeyName{"NUMPADEQUAL", "NumpadEqual"},
    KeyName{"NUMEQUAL", "NumpadEqual"},
    KeyName{"NUMPADMULTIPLY", "NumpadMultiply"},
    KeyName{"NUMMULTIPLY", "NumpadMultiply"},
    KeyName{"NUMPADSUBTRACT", "NumpadSubtract"},
    KeyName{"NUMSUBTRACT", "NumpadSubtract"},
    KeyName{"AUDIOVOLUMEDOWN", "AudioVolumeDown"},
    KeyName{"VOLUMEDOWN", "AudioVolumeDown"},
    KeyName{"AUDIOVOLUMEUP", "AudioVolumeUp"},
    KeyName{"VOLUMEUP", "AudioVolumeUp"},
    KeyName{"AUDIOVOLUMEMUTE", "AudioVolumeMute"},
    KeyName{"VOLUMEMUTE", "AudioVolumeMute"},
    KeyName{"MEDIAPLAYPAUSE", "MediaPlayPause"},
    KeyName{"MEDIASTOP", "MediaStop"},
    KeyName{"MEDIATRACKNEXT", "MediaTrackNext"},
    KeyName{"MEDIATRACKPREVIOUS", "MediaTrackPrevious"},
    KeyName{"MEDIATRACKPREV", "MediaTrackPrevious"},
};

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool is_letter(char c) {
  return c >= 'A' && c <= 'Z';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// "F1" to "F24".
std::optional<std::string> function_key(std::string_view name) {
  if (name.size() < 2 || name.size() > 3 || name[0] != 'F') return std::nullopt;
  std::string_view digits = name.substr(1);
  if (!std::all_of(digits.begin(), digits.end(), is_digit) || digits[0] == '0') {
    return std::nullopt;
  }
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  if (n > 24) return std::nullopt;
  return "F" + std::string(digits);
}

Text unsupported() {
  return Text(kUnsupportedKey);
}

}  // namespace

std::optional<std::uint8_t> modifier_bit(std::string_view upper_word) {
  for (const auto& w : kModifierWords) {
    if (w.word == upper_word) return w.bit;
  }
  return std::nullopt;
}

std::optional<std::string> key_code(std::string_view name) {
  if (name.size() == 1 && is_letter(name[0])) return "Key" + std::string(name);
  if (name.size() == 4 && name.starts_with("KEY") && is_letter(name[3])) {
    return "Key" + std::string(name.substr(3));
  }
  if (name.size() == 1 && is_digit(name[0])) return "Digit" + std::string(name);
  if (name.size() == 6 && name.starts_with("DIGIT") && is_digit(name[5])) {
    return "Digit" + std::string(name.substr(5));
  }
  if (name.size() == 7 && name.starts_with("NUMPAD") && is_digit(name[6])) {
    return "Numpad" + std::string(name.substr(6));
  }
  if (name.size() == 4 && name.starts_with("NUM") && is_digit(name[3])) {
    return "Numpad" + std::string(name.substr(3));
  }
  if (auto f = function_key(name)) return f;
  for (const auto& k : kNamedKeys) {
    if (k.name == name) return std::string(k.code);
  }
  return std::nullopt;
}

std::vector<std::string> known_key_names() {
  std::vector<std::string> names;
  for (char c = 'A'; c <= 'Z'; ++c) {
    names.emplace_back(1, c);
    names.push_back(std::string("KEY") + c);
  }
  for (char c = '0'; c <= '9'; ++c) {
    names.emplace_back(1, c);
    names.push_back(std::string("DIGIT") + c);
    names.push_back(std::string("NUMPAD") + c);
    names.push_back(std::string("NUM") + c);
  }
  for (int f = 1; f <= 24; ++f) names.push_back("F" + std::to_string(f));
  for (const auto& k : kNamedKeys) names.emplace_back(k.name);
  return names;
}

Result<std::optional<KeyCombination>> parse(std::string_view accelerator) {
  const std::string_view whole = trim(accelerator);
  if (whole.empty()) return std::optional<KeyCombination>();

  KeyCombination combination;
  bool have_key = false;
  std::size_t start = 0;
  while (start <= whole.size()) {
    const std::size_t plus = whole.find('+', start);
    const std::size_t end = plus == std::string_view::npos ? whole.size() : plus;
    const std::string_view part = trim(whole.substr(start, end - start));
    // Nothing may follow the key, and no part may be empty ("Shift++L", "Shift+").
    if (part.empty() || have_key) return util::Err{unsupported()};
    const std::string word = upper(part);
    if (auto bit = modifier_bit(word)) {
      combination.mods |= *bit;
    } else if (auto code = key_code(word)) {
      combination.key = std::move(*code);
      have_key = true;
    } else {
      return util::Err{unsupported()};
    }
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  if (!have_key) return util::Err{unsupported()};
  return std::optional<KeyCombination>(std::move(combination));
}

}  // namespace curtain_core::shortcuts
