#include "core/models/text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace curtain_core::text {
namespace {

namespace json = util::json;

TEST(TextWrite, KeyFirstParamsSortedAndOnlyWhenPresent) {
  EXPECT_EQ(json::to_text(Text("backend:lock.noDisplay")), R"({"key":"backend:lock.noDisplay"})");
  auto t = Text("backend:x").with("name", "n").with("count", 3);
  EXPECT_EQ(json::to_text(t), R"({"key":"backend:x","params":{"count":3,"name":"n"}})");
  auto nested = Text("backend:history.unlocked").with("method", Text("backend:method.password"));
  EXPECT_EQ(
      json::to_text(nested),
      R"({"key":"backend:history.unlocked","params":{"method":{"key":"backend:method.password"}}})");
  EXPECT_EQ(json::to_text(TextOrWords::words("Untitled")), R"("Untitled")");
}

TEST(TextWrite, WithReplacesAndKeepsKinds) {
  auto t = Text("k").with("count", 1).with("count", 2);
  ASSERT_EQ(t.params().size(), 1u);
  EXPECT_EQ(t.param("count")->as_int(), 2);
  auto neg = Text("k").with("n", -5);
  auto str = Text("k").with("n", "-5");
  EXPECT_EQ(json::to_text(neg), R"({"key":"k","params":{"n":-5}})");
  EXPECT_EQ(json::to_text(str), R"({"key":"k","params":{"n":"-5"}})");
  EXPECT_NE(neg, str);
  EXPECT_EQ(Text("k").with("u", std::uint64_t{18446744073709551615u}).param("u")->as_int(),
            std::numeric_limits<std::int64_t>::max());
}

TEST(TextWrite, CopiesAreDeep) {
  auto inner = Text("inner").with("a", 1);
  auto outer = Text("outer").with("t", inner);
  auto copy = outer;
  outer = std::move(outer).with("t", Text("other"));
  EXPECT_EQ(copy.param("t")->as_text(), inner);
  EXPECT_NE(copy, outer);
}

TEST(TextOrWordsRead, Variants) {
  struct Case {
    const char* json;
    bool ok;
    bool is_text;
  };
  const Case cases[] = {
      {R"("plain words")", true, false},
      {R"({"key":"backend:history.clickBlocked"})", true, true},
      {R"({"key":"backend:history.clickBlocked","params":{}})", true, true},
      {R"({"key":"k","other":[1,2]})", true, true},
      {R"(["k"])", true, true},
      {R"(["k",{"count":1}])", true, true},
      {R"({"params":{}})", false, false},
      {R"(5)", false, false},
      {R"([])", false, false},
      {R"(["k",{},1])", false, false},
      {R"({"key":"k","key":"k"})", false, false},
      {R"({"key":"k","params":{"n":2.5}})", false, false},
      {R"({"key":"k","params":{"n":true}})", false, false},
      {R"({"key":"k","params":{"n":null}})", false, false},
      {R"({"key":"k","params":{"n":18446744073709551615}})", false, false},
  };
  for (const auto& c : cases) {
    auto r = json::read_text<TextOrWords>(c.json);
    ASSERT_EQ(r.ok(), c.ok) << c.json;
    if (c.ok) {
      EXPECT_EQ(r->is_text(), c.is_text) << c.json;
    } else {
      EXPECT_EQ(r.error(), "data did not match any variant of untagged enum TextOrWords") << c.json;
    }
  }
}

TEST(TextRead, ParamsAndRoundTrip) {
  auto r = json::read_text<Text>(
      R"({"key":"k","params":{"big":9223372036854775807,"s":"-5","n":1,"n":2,)"
      R"("m":{"key":"backend:method.password"}}})");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->param("big")->as_int(), std::numeric_limits<std::int64_t>::max());
  EXPECT_TRUE(r->param("s")->is_str());
  EXPECT_EQ(r->param("n")->as_int(), 2);  // a free map keeps the later value
  EXPECT_EQ(r->param("m")->as_text(), Text("backend:method.password"));
  EXPECT_EQ(json::read_text<Text>(json::to_text(*r)).value(), *r);

  auto missing = json::read_text<Text>(R"({"params":{}})");
  EXPECT_THAT(missing.error(), ::testing::HasSubstr("missing field `key`"));
  EXPECT_EQ(json::read_text<Text>(R"({"key":"k","params":{"n":2.5}})").error(),
            "data did not match any variant of untagged enum Param");
}

TEST(IpcError, IsTheJsonOfTheText) {
  EXPECT_EQ(ipc_error(Text("backend:settings.locked")),
            nlohmann::json({{"key", "backend:settings.locked"}}));
  EXPECT_EQ(ipc_error(TextOrWords::words("password_required")),
            nlohmann::json("password_required"));
}

}  // namespace
}  // namespace curtain_core::text
