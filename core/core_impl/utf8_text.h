// UTF-8 helpers for typed text and for the output of system commands.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace curtain_core::core_impl::utf8 {

// One step through UTF-8 bytes: the code point and the bytes it took, or
// an invalid byte (valid false, length 1).
struct Step {
  char32_t code_point = 0;
  std::size_t length = 1;
  bool valid = false;
};

// Decodes the sequence at the start of `bytes` (which must not be empty).
Step decode_front(std::string_view bytes);

// The bytes with every invalid sequence replaced by U+FFFD.
std::string lossy(std::string_view bytes);

// The start of the last code point of well-formed text; 0 when empty.
std::size_t last_code_point_start(std::string_view text);

}  // namespace curtain_core::core_impl::utf8
