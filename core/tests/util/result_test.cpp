#include "core/util/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace curtain_core::util {
namespace {

Result<int, std::string> parse_digit(char c) {
  if (c < '0' || c > '9') return Err{std::string("not a digit")};
  return c - '0';
}

TEST(Result, HoldsValueOrError) {
  auto good = parse_digit('7');
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(good.value(), 7);
  EXPECT_EQ(*good, 7);

  auto bad = parse_digit('x');
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "not a digit");
  EXPECT_EQ(bad.value_or(-1), -1);
}

TEST(Result, TellsValueFromErrorOfTheSameType) {
  Result<std::string, std::string> value = std::string("v");
  Result<std::string, std::string> error = Err{std::string("e")};
  EXPECT_TRUE(value.ok());
  EXPECT_EQ(value.value(), "v");
  EXPECT_FALSE(error.ok());
  EXPECT_EQ(error.error(), "e");
}

TEST(Result, VoidDefaultsToSuccess) {
  Result<void, std::string> ok;
  EXPECT_TRUE(ok.ok());
  Result<void, std::string> failed = Err{"boom"};
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "boom");
  auto mapped = failed.map_error([](const std::string& e) { return e.size(); });
  EXPECT_EQ(mapped.error(), 4u);
}

TEST(Result, MovesOutMoveOnlyValues) {
  Result<std::unique_ptr<int>, std::string> r = std::make_unique<int>(3);
  std::unique_ptr<int> p = std::move(r).value();
  EXPECT_EQ(*p, 3);
}

TEST(ResultDeathTest, WrongAccessAborts) {
  Result<int, std::string> bad = Err{"x"};
  EXPECT_DEATH((void)bad.value(), "value\\(\\) called on an error");
  Result<void, std::string> ok;
  EXPECT_DEATH((void)ok.error(), "error\\(\\) called on a value");
}

}  // namespace
}  // namespace curtain_core::util
