// Unicode helpers on UTF-8 text.
#pragma once

#include <string>
#include <string_view>

namespace curtain_core::util {

// True for the code points of the Unicode White_Space property.
bool is_white_space(char32_t c);

// The text without leading and trailing Unicode white space. Bytes that are
// not valid UTF-8 count as ordinary characters.
std::string_view trim_white_space(std::string_view text);

// True when the text is empty or made of white space only.
bool is_blank(std::string_view text);

// True when the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

}  // namespace curtain_core::util
