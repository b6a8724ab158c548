// Cryptographically secure random draws (OpenSSL's generator, seeded by the
// operating system and safe to use from any thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace curtain_core::util {

// "A" to "Z", "a" to "z", "0" to "9".
inline constexpr std::string_view kAlphanumeric =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Fills the buffer with secure random bytes. Aborts if the system cannot
// provide them: handing out predictable secrets would be worse.
void random_bytes(std::span<std::uint8_t> out);

// `count` characters, each drawn uniformly from `alphabet` (1 to 256
// characters, treated as bytes).
std::string random_from_alphabet(std::string_view alphabet, std::size_t count);

// The draw behind random_from_alphabet with the byte source given, so that
// the rejection of biased bytes can be tested.
using ByteSource = std::function<void(std::span<std::uint8_t>)>;
std::string random_from_alphabet(std::string_view alphabet, std::size_t count,
                                 const ByteSource& source);

}  // namespace curtain_core::util
