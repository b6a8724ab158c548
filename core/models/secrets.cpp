#include "core/models/secrets.h"

#include <cctype>

#include "core/util/random.h"
#include "core/util/sha256.h"
#include "core/util/unicode.h"

namespace curtain_core::models::secrets {

std::string hash_secret(std::string_view secret) {
  std::string input;
  input.reserve(kSaltPrefix.size() + secret.size());
  input.append(kSaltPrefix);
  input.append(secret);
  return util::sha256_hex(input);
}

bool secret_matches(std::string_view secret, std::string_view stored_hash) {
  if (stored_hash.empty()) return false;
  return util::constant_time_equal(hash_secret(secret), stored_hash);
}

std::string generate_recovery_code() {
  // Drawn from both letter cases and then upper-cased, so letters come up
  // twice as often as digits; existing codes were made the same way.
  std::string chars = util::random_from_alphabet(util::kAlphanumeric, 16);
  std::string code;
  code.reserve(19);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (i > 0 && i % 4 == 0) code.push_back('-');
    code.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(chars[i]))));
  }
  return code;
}

namespace {
std::string ascii_upper(std::string_view s) {
  std::string out(s);
  for (auto& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}
}  // namespace

bool recovery_code_matches(std::string_view typed, std::string_view stored_code) {
  if (stored_code.empty()) return false;
  return util::constant_time_equal(ascii_upper(util::trim_white_space(typed)),
                                   ascii_upper(stored_code));
}

}  // namespace curtain_core::models::secrets
