// Accelerator strings ("CommandOrControl+Shift+L") as key combinations of the
// global-shortcut service.
//
// Grammar: parts joined by "+", each trimmed and compared without regard to
// letter case; any number of modifier words, then exactly one key name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/models/text.h"
#include "deskapp/shortcuts.h"

namespace curtain_core::shortcuts {

// Modifier bits plus one key (a W3C UI Events code such as "KeyL").
using KeyCombination = deskapp::Shortcut;

inline constexpr std::string_view kUnsupportedKey = "backend:shortcut.unsupported";

// The modifier bit of one upper-cased word ("SHIFT", "CMDORCTRL"...), or none.
std::optional<std::uint8_t> modifier_bit(std::string_view upper_word);

// The key code of one upper-cased key name ("L", "KEYL", "F5", "ESC",
// "ARROWUP"...), or none for a name the service does not know.
std::optional<std::string> key_code(std::string_view upper_name);

// Every upper-cased key name that key_code knows.
std::vector<std::string> known_key_names();

// None for an empty (or blank) accelerator; "backend:shortcut.unsupported"
// for anything the grammar refuses.
Result<std::optional<KeyCombination>> parse(std::string_view accelerator);

}  // namespace curtain_core::shortcuts
