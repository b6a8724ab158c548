// SHA-256 (OpenSSL) and a comparison that takes the same time wherever the
// inputs differ.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace curtain_core::util {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(std::string_view data);

// The digest as 64 lower-case hexadecimal characters.
std::string sha256_hex(std::string_view data);

std::string to_hex(const std::uint8_t* data, std::size_t size);

// Equal contents, compared in constant time for inputs of equal length
// (only the lengths may show through the timing).
bool constant_time_equal(std::string_view a, std::string_view b);

}  // namespace curtain_core::util
