#include "core/util/unicode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace curtain_core::util {
namespace {

TEST(TrimWhiteSpace, RemovesTheWholeWhiteSpaceSet) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"", ""},
      {"  abc  ", "abc"},
      {"\t\n\v\f\rabc\r\n", "abc"},
      {"\xC2\xA0"
       "abc"
       "\xC2\x85",
       "abc"},  // NBSP, NEL
      {"\xE3\x80\x80"
       "a b"
       "\xE2\x80\xAF",
       "a b"},  // ideographic space, narrow NBSP
      {"\xE2\x80\x80\xE2\x80\x8A"
       "x"
       "\xE2\x80\xA8\xE2\x80\xA9",
       "x"},  // en quad .. hair space, LS, PS
      {"\xE1\x9A\x80"
       "x"
       "\xE2\x81\x9F",
       "x"},  // ogham space, medium math space
      {"\xE2\x80\x8B"
       "x",
       "\xE2\x80\x8B"
       "x"},  // zero width space is not white space
      {"\xE5\xAF\x86\xE7\xA0\x81 ", "\xE5\xAF\x86\xE7\xA0\x81"},
      {" \xff ", "\xff"},  // invalid bytes stay
      {"   ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_white_space(c.in), c.out) << c.in;
}

TEST(IsBlank, OnlyWhiteSpace) {
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank(" \xE3\x80\x80\t"));
  EXPECT_FALSE(is_blank(" a "));
  EXPECT_FALSE(is_blank(std::string(" \0 ", 3)));
}

TEST(IsValidUtf8, RejectsMalformedSequences) {
  EXPECT_TRUE(is_valid_utf8("h\xC3\xA9llo \xF0\x9F\x98\x80"));
  EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));          // overlong
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(is_valid_utf8("\xE2\x82"));          // truncated
  EXPECT_FALSE(is_valid_utf8("\xF4\x90\x80\x80"));  // above U+10FFFF
}

TEST(DecodeUtf8Front, TheFirstWellFormedSequenceOnly) {
  struct Case {
    std::string in;
    std::optional<Utf8Sequence> out;
  };
  const Case cases[] = {
      {"ab", Utf8Sequence{U'a', 1}},
      {"\xC3\xA9x", Utf8Sequence{0xE9, 2}},
      {"\xE2\x82\xAC", Utf8Sequence{0x20AC, 3}},
      {"\xF0\x9F\x98\x80", Utf8Sequence{0x1F600, 4}},
      {"", std::nullopt},
      {"\x80"
       "a",
       std::nullopt},                      // a continuation byte first
      {"\xC0\xAF", std::nullopt},          // overlong
      {"\xED\xA0\x80", std::nullopt},      // surrogate
      {"\xE2\x82", std::nullopt},          // truncated
      {"\xF4\x90\x80\x80", std::nullopt},  // above U+10FFFF
  };
  for (const auto& c : cases) {
    const auto got = decode_utf8_front(c.in);
    ASSERT_EQ(got.has_value(), c.out.has_value()) << ::testing::PrintToString(c.in);
    if (!got) continue;
    EXPECT_EQ(got->code_point, c.out->code_point) << ::testing::PrintToString(c.in);
    EXPECT_EQ(got->length, c.out->length) << ::testing::PrintToString(c.in);
  }
}

TEST(TruncateCharacters, KeepsWholeCharacters) {
  struct Case {
    std::string_view in;
    std::size_t max;
    std::string_view out;
  };
  const Case cases[] = {
      {"", 3, ""},
      {"abc", 5, "abc"},
      {"abcdef", 3, "abc"},
      {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 3, "a\xC3\xA9\xE2\x82\xAC"},  // a, é, €
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 1, "\xF0\x9F\x98\x80"},
      {"\xFF\xFE"
       "ab",
       3,
       "\xFF\xFE"
       "a"},  // stray bytes count one each
      {"abc", 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(truncate_characters(c.in, c.max), c.out) << ::testing::PrintToString(c.in);
  }
}

}  // namespace
}  // namespace curtain_core::util
