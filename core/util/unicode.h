// Unicode helpers on UTF-8 text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace curtain_core::util {

// One well-formed UTF-8 sequence: its code point and its length in bytes.
struct Utf8Sequence {
  char32_t code_point = 0;
  std::size_t length = 0;
};

// The well-formed sequence at the start of `text`; none when the text is
// empty or does not start with one (overlong forms, surrogates and code
// points past U+10FFFF are not well-formed).
std::optional<Utf8Sequence> decode_utf8_front(std::string_view text);

// True for the code points of the Unicode White_Space property.
bool is_white_space(char32_t c);

// The text without leading and trailing Unicode white space. Bytes that are
// not valid UTF-8 count as ordinary characters.
std::string_view trim_white_space(std::string_view text);

// True when the text is empty or made of white space only.
bool is_blank(std::string_view text);

// True when the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

// The first `max_characters` characters of the text, never cutting one in
// two; a byte that is not valid UTF-8 counts as one character.
std::string_view truncate_characters(std::string_view text, std::size_t max_characters);

}  // namespace curtain_core::util
