#include "core/models/secrets.h"

#include <gtest/gtest.h>

#include <cctype>

namespace curtain_core::models::secrets {
namespace {

// Expected values: printf '%s' "mxr-pfq-w9k2:<secret>" | sha256sum
TEST(HashSecret, MatchesSha256OfPrefixAndSecret) {
  struct Case {
    std::string secret;
    const char* hash;
  };
  const Case cases[] = {
      {"", "86131adce3619d15e95a4f903fa6cc5ef9b1caa2d85c81e8e983ff38e7a8ed40"},
      {"hunter2", "bca092682c3ef85ed545919e253aff9712182df4b7aa7728de38cbce425641da"},
      {"  hunter2 ", "fe9f966784ab2ce19289307d7474d767435b2e73cf55ae24fa4fff09d04f1479"},
      {"p\xC3\xA4ssw\xC3\xB6rd\xE5\xAF\x86\xE7\xA0\x81",
       "4c9bbea5ade1bdc5619fda1b59f3ce89758a6ffad34915af78cedbf9d138617c"},
      {std::string(100, 'a'), "cdc1b78a3360801323fb599410a60042e532904c1a9be9c6f5e06e037768934d"},
      {"1234", "7da96554337e2205384544bbbb914d85b7d4c31275ab8b0d36105cff0eab4e5e"},
  };
  for (const auto& c : cases) EXPECT_EQ(hash_secret(c.secret), c.hash) << c.secret;
  EXPECT_EQ(hash_secret(kLegacyDefaultPassword), hash_secret("1234"));
  EXPECT_NE(hash_secret("hunter2"), hash_secret("  hunter2 "));
  EXPECT_NE(hash_secret("Hunter2"), hash_secret("hunter2"));
}

TEST(SecretMatches, EmptyStoredHashNeverMatches) {
  EXPECT_TRUE(secret_matches("hunter2", hash_secret("hunter2")));
  EXPECT_FALSE(secret_matches("hunter3", hash_secret("hunter2")));
  EXPECT_FALSE(secret_matches("", ""));
  EXPECT_FALSE(secret_matches("hunter2", ""));
}

TEST(RecoveryCode, FormatAndFreshness) {
  auto a = generate_recovery_code();
  auto b = generate_recovery_code();
  EXPECT_NE(a, b);
  for (const auto& code : {a, b}) {
    ASSERT_EQ(code.size(), 19u) << code;
    for (std::size_t i = 0; i < code.size(); ++i) {
      if (i == 4 || i == 9 || i == 14) {
        EXPECT_EQ(code[i], '-') << code;
      } else {
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(code[i])) ||
                    std::isdigit(static_cast<unsigned char>(code[i])))
            << code;
      }
    }
  }
}

TEST(RecoveryCode, MatchesTrimmedAndCaseInsensitive) {
  EXPECT_TRUE(recovery_code_matches("AB12-CD34-EF56-GH78", "AB12-CD34-EF56-GH78"));
  EXPECT_TRUE(recovery_code_matches("  ab12-cd34-ef56-gh78\n", "AB12-CD34-EF56-GH78"));
  EXPECT_FALSE(recovery_code_matches("AB12-CD34-EF56-GH79", "AB12-CD34-EF56-GH78"));
  EXPECT_FALSE(recovery_code_matches("AB12CD34EF56GH78", "AB12-CD34-EF56-GH78"));
  EXPECT_FALSE(recovery_code_matches("", ""));
}

}  // namespace
}  // namespace curtain_core::models::secrets
