// UTF-8 checks for texts that come in through the C interface.
#pragma once

#include <string>

namespace curtain_native {

// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string valid_utf8(const std::string& text);

}  // namespace curtain_native
