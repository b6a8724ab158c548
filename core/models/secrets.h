// The salted password hash and the recovery code of the config file.
#pragma once

#include <string>
#include <string_view>

namespace curtain_core::models::secrets {

// Hashed in front of every secret. Stored hashes depend on this exact text.
inline constexpr std::string_view kSaltPrefix = "mxr-pfq-w9k2:";

// The four-digit password that old versions set by default; a stored hash of
// it is removed once when an old config file is loaded.
inline constexpr std::string_view kLegacyDefaultPassword = "1234";

// SHA-256 of the salt prefix followed by the secret's bytes as given, as
// 64 lower-case hexadecimal characters. Never the empty string.
std::string hash_secret(std::string_view secret);

// True when `secret` hashes to `stored_hash`; an empty stored hash (no
// password) never matches. Compared in constant time.
bool secret_matches(std::string_view secret, std::string_view stored_hash);

// Four groups of four upper-case letters or digits joined by "-".
std::string generate_recovery_code();

// True when the typed code, without surrounding white space and ignoring
// ASCII letter case, equals the stored code. Compared in constant time; an
// empty stored code never matches.
bool recovery_code_matches(std::string_view typed, std::string_view stored_code);

}  // namespace curtain_core::models::secrets
