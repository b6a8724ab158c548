#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "core/util/random.h"
#include "core/util/sha256.h"

namespace curtain_core::util {
namespace {

TEST(Sha256, StandardVectors) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(ConstantTimeEqual, ComparesContentAndLength) {
  EXPECT_TRUE(constant_time_equal("", ""));
  EXPECT_TRUE(constant_time_equal("abc", "abc"));
  EXPECT_FALSE(constant_time_equal("abc", "abd"));
  EXPECT_FALSE(constant_time_equal("abc", "abcd"));
}

TEST(RandomFromAlphabet, RejectsBytesThatWouldBiasTheDraw) {
  // 256 = 4 * 62 + 8: bytes 248..255 must be drawn again.
  std::vector<std::uint8_t> feed = {248, 255, 3, 61, 250, 62, 0};
  std::size_t pos = 0;
  auto source = [&](std::span<std::uint8_t> out) {
    for (auto& b : out) b = pos < feed.size() ? feed[pos++] : 0;
  };
  EXPECT_EQ(random_from_alphabet(kAlphanumeric, 4, source), "D9AA");
}

TEST(RandomFromAlphabet, DrawsEveryCharacterEvenly) {
  constexpr std::size_t kDraws = 62 * 10000;
  std::string s = random_from_alphabet(kAlphanumeric, kDraws);
  ASSERT_EQ(s.size(), kDraws);
  std::array<int, 256> counts{};
  for (unsigned char c : s) counts[c]++;
  int lo = kDraws, hi = 0;
  for (char c : kAlphanumeric) {
    lo = std::min(lo, counts[static_cast<unsigned char>(c)]);
    hi = std::max(hi, counts[static_cast<unsigned char>(c)]);
  }
  EXPECT_EQ(std::count_if(counts.begin(), counts.end(), [](int n) { return n > 0; }), 62);
  // A modulo draw would give the first eight characters about 21 % more.
  EXPECT_LT(static_cast<double>(hi) / lo, 1.12);
}

}  // namespace
}  // namespace curtain_core::util
