// Property values and dictionaries as the system hands them out (session
// dictionary, power-source descriptions): each value carries its own type, so
// readers must check it before use.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace macsim {

using PropertyValue = std::variant<bool, std::int64_t, double, std::string>;
using Dictionary = std::map<std::string, PropertyValue>;

// Looks a key up; none when it is missing.
const PropertyValue* find_value(const Dictionary& dict, const std::string& key);

// Reads a number as a signed 32-bit integer: integers saturate at the type's
// limits, floating-point numbers are truncated toward zero (not-a-number reads
// as 0). False, leaving out untouched, when the value is not a number.
bool number_as_int32(const PropertyValue& value, std::int32_t* out);

}  // namespace macsim
