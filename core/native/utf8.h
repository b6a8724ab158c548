// UTF-8 checks for texts that come in through the C interface, and the JSON
// texts that natives hand out through it.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace curtain_native {

// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string valid_utf8(const std::string& text);

// A heap copy (malloc, freed with free) of the text, as natives hand texts
// out; null only when memory runs out.
char* heap_text(const std::string& text);

// A heap copy (malloc, freed with free) of the value's compact JSON text.
// Strings that are not valid UTF-8 are written with U+FFFD in place of each
// invalid sequence: one odd window title or device name never costs the
// whole answer. Null only when memory runs out.
char* heap_json_text(const nlohmann::json& value);

}  // namespace curtain_native
