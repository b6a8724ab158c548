#include "core/bridge/token_check.h"

#include <openssl/crypto.h>

namespace curtain_core::bridge {

bool token_matches(std::optional<std::string_view> presented, std::string_view token) {
  if (!presented || token.empty()) return false;
  // The length is no secret (every token has 32 characters).
  if (presented->size() != token.size()) return false;
  return CRYPTO_memcmp(presented->data(), token.data(), token.size()) == 0;
}

}  // namespace curtain_core::bridge
