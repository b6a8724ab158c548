#include "core/util/json.h"
#include "core/util/json_fields.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace curtain_core::util::json {
namespace {

using ::testing::HasSubstr;

struct Point {
  std::int64_t x = 0;
  std::optional<std::string> label;
  std::uint8_t tint = 7;
  std::map<std::string, std::int64_t> tags;
};

ReadResult read_json(const Value& v, Point& p) {
  return RecordReader("Point")
      .field("x", p.x, kRequired)
      .field("label", p.label, kOptional)
      .field("tint", p.tint)
      .field("tags", p.tags)
      .read(v);
}

Out to_json_value(const Point& p) {
  return ObjectWriter().field("x", p.x).field("label", p.label).field("tint", p.tint).take();
}

TEST(JsonParse, KeepsDuplicateMembersAndNumberKinds) {
  auto v = parse(R"({"a":1,"a":-2,"b":5.0,"c":18446744073709551615})");
  ASSERT_TRUE(v.ok()) << v.error();
  const auto& o = v->as_object();
  ASSERT_EQ(o.size(), 4u);
  EXPECT_EQ(o[0].second.kind(), Value::Kind::kUInt);
  EXPECT_EQ(o[1].second.kind(), Value::Kind::kInt);
  EXPECT_EQ(o[2].second.kind(), Value::Kind::kFloat);
  EXPECT_EQ(o[3].second.as_uint(), std::numeric_limits<std::uint64_t>::max());
}

TEST(JsonParse, RejectsBadInput) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"empty", ""},
      {"trailing text", "{} x"},
      {"second value", "[] []"},
      {"form feed after value", "{}\f"},
      {"invalid utf8", "\"\xff\""},
      {"truncated", "{\"a\":"},
      {"huge float", "1e400"},
      {"too deep", std::string(200, '[') + std::string(200, ']')},
      {"NUL after value", std::string("{}\0x", 4)},
      {"NUL inside string", std::string("\"a\0b\"", 5)},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(parse(c.text).ok()) << c.name;
  }
  EXPECT_TRUE(parse("{} \t\r\n").ok());
}

TEST(RecordReader, ReadsObjectsWithPresenceRules) {
  auto p = read_text<Point>(R"({"x":3,"unknown":[1,{"y":2}],"unknown":null})");
  ASSERT_TRUE(p.ok()) << p.error();
  EXPECT_EQ(p->x, 3);
  EXPECT_EQ(p->label, std::nullopt);
  EXPECT_EQ(p->tint, 7);  // default kept
}

TEST(RecordReader, FailsWithReadableErrors) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {R"({"label":"a"})", "missing field `x`"},
      {R"({"x":1,"x":2})", "duplicate field `x`"},
      {R"({"x":1,"tint":null})", "invalid type: null, expected u8"},
      {R"({"x":5.0})", "invalid type: floating point `5.0`, expected i64"},
      {R"({"x":1,"tint":256})", "invalid value: integer `256`, expected u8"},
      {R"({"x":1,"tint":-1})", "invalid value: integer `-1`, expected u8"},
      {R"({"x":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"x":1,"label":true})", "invalid type: boolean `true`, expected a string"},
      {R"("x")", "invalid type: string \"x\", expected struct Point"},
      {R"({"x":1,"tags":[]})", "invalid type: sequence, expected a map"},
      {R"([])", "invalid length 0, expected struct Point with 4 elements"},
      {R"([1,null])", ""},  // ok: trailing defaults
      {R"([1])", "invalid length 1, expected struct Point with 4 elements"},
      {R"([1,null,2,{},5])", "invalid length 5, expected struct Point with at most 4 elements"},
  };
  for (const auto& c : cases) {
    auto p = read_text<Point>(c.text);
    if (std::string(c.error).empty()) {
      EXPECT_TRUE(p.ok()) << c.text << ": " << p.error();
    } else {
      ASSERT_FALSE(p.ok()) << c.text;
      EXPECT_THAT(p.error(), HasSubstr(c.error)) << c.text;
    }
  }
}

TEST(RecordReader, ObjectsOnlyRefusesTheArrayForm) {
  std::int64_t x = 0;
  auto r = RecordReader("Strict").field("x", x).objects_only().read(parse("[1]").value());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "invalid type: sequence, expected struct Strict");
}

TEST(RecordReader, FreeMapsKeepTheLaterValue) {
  auto p = read_text<Point>(R"({"x":1,"tags":{"a":1,"b":2,"a":3}})");
  ASSERT_TRUE(p.ok()) << p.error();
  EXPECT_EQ(p->tags, (std::map<std::string, std::int64_t>{{"a", 3}, {"b", 2}}));
}

TEST(Readers, IntegerRangesAndKinds) {
  EXPECT_EQ(read_text<std::uint8_t>("255").value(), 255);
  EXPECT_FALSE(read_text<std::uint8_t>("256").ok());
  EXPECT_FALSE(read_text<std::uint32_t>("-1").ok());
  EXPECT_FALSE(read_text<std::uint32_t>("5.0").ok());
  EXPECT_EQ(read_text<std::uint64_t>("18446744073709551615").value(),
            std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(read_text<std::int32_t>("-2147483648").value(),
            std::numeric_limits<std::int32_t>::min());
  EXPECT_FALSE(read_text<std::int32_t>("2147483648").ok());
  EXPECT_EQ(read_text<double>("3").value(), 3.0);
  EXPECT_FALSE(read_text<bool>("1").ok());
  EXPECT_EQ(read_text<std::optional<std::uint32_t>>("null").value(), std::nullopt);
}

TEST(Readers, ValueFromNlohmannKeepsKinds) {
  nlohmann::json j = {{"x", 5.0}};
  auto p = read_value<Point>(j);
  ASSERT_FALSE(p.ok());
  EXPECT_THAT(p.error(), HasSubstr("floating point"));
  j = {{"x", std::numeric_limits<std::uint64_t>::max()}};
  EXPECT_FALSE(read_value<Point>(j).ok());
  j = {{"x", -4}};
  EXPECT_EQ(read_value<Point>(j).value().x, -4);
}

TEST(Writers, OrderNullsIndentAndFloats) {
  Point p;
  p.x = 2;
  EXPECT_EQ(to_text(p), R"({"x":2,"label":null,"tint":7})");
  EXPECT_EQ(to_text(p, Style::kIndented), "{\n  \"x\": 2,\n  \"label\": null,\n  \"tint\": 7\n}");

  EXPECT_EQ(to_text(std::vector<double>{0.1, 1.0, 2.5, 1e300, -0.0}), "[0.1,1.0,2.5,1e+300,-0.0]");
  EXPECT_EQ(to_text(std::numeric_limits<double>::quiet_NaN()), "null");
  EXPECT_EQ(to_text(std::numeric_limits<double>::infinity()), "null");
  EXPECT_EQ(to_text(std::vector<std::uint64_t>{std::numeric_limits<std::uint64_t>::max()}),
            "[18446744073709551615]");
  nlohmann::json free = {{"inf", std::numeric_limits<double>::infinity()}};
  EXPECT_EQ(to_text(free), R"({"inf":null})");
}

TEST(Writers, ReplaceInvalidUtf8) {
  EXPECT_EQ(to_text(std::string("a\xff"
                                "b")),
            "\"a\xEF\xBF\xBD"
            "b\"");
  EXPECT_EQ(to_text(std::string("\"\\\n")), R"("\"\\\n")");
}

TEST(Writers, FloatsRoundTrip) {
  for (double d : {0.1, 1.0 / 3.0, 123456.789, 5e-324, 1.7976931348623157e308}) {
    auto back = read_text<double>(to_text(d));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value(), d);
  }
}

}  // namespace
}  // namespace curtain_core::util::json

namespace curtain_core::util::json {
namespace {

struct Spelled {
  std::uint32_t window_id = 0;
};
ReadResult read_json(const Value& v, Spelled& s) {
  return RecordReader("Spelled")
      .field("windowId", s.window_id, kRequired)
      .alias("window_id")
      .read(v);
}

TEST(RecordReader, AnAliasReadsTheFieldAndCountsAsItsKey) {
  struct Case {
    const char* text;
    const char* error;  // empty: reads 7
  };
  const Case cases[] = {
      {R"({"windowId":7})", ""},
      {R"({"window_id":7})", ""},
      {R"({"windowId":7,"window_id":7})", "duplicate field `windowId`"},
      {R"({"WindowId":7})", "missing field `windowId`"},
  };
  for (const auto& c : cases) {
    auto s = read_text<Spelled>(c.text);
    if (*c.error == '\0') {
      ASSERT_TRUE(s.ok()) << c.text << ": " << s.error();
      EXPECT_EQ(s->window_id, 7u);
    } else {
      ASSERT_FALSE(s.ok()) << c.text;
      EXPECT_EQ(s.error(), c.error) << c.text;
    }
  }
}

// A record read and written from one field table.
struct Tabled {
  std::string id;
  std::int64_t count = 4;
  std::optional<std::string> note;
};

constexpr auto kTabledFields =
    field_table("Tabled", member("id", &Tabled::id, kRequired), member("count", &Tabled::count),
                member("note", &Tabled::note, kOptional));

ReadResult read_json(const Value& v, Tabled& t) {
  return kTabledFields.read(v, t);
}
void write_json(Stream& out, const Tabled& t) {
  kTabledFields.write(out, t);
}

TEST(FieldTable, ReadsByTheRecordReadersRulesAndWritesInTableOrder) {
  auto lenient = read_text<Tabled>(R"({"note":"n","id":"a"})");
  ASSERT_TRUE(lenient.ok()) << lenient.error();
  EXPECT_EQ(lenient->count, 4);  // missing: default kept
  EXPECT_EQ(to_text(*lenient), R"({"id":"a","count":4,"note":"n"})");

  auto missing = read_text<Tabled>(R"({"count":1})");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "missing field `id`");
  auto wrong = read_text<Tabled>(R"({"id":"a","count":"1"})");
  ASSERT_FALSE(wrong.ok());
  EXPECT_THAT(wrong.error(), HasSubstr("expected i64"));

  auto array_form = read_text<Tabled>(R"(["b",9,null])");
  ASSERT_TRUE(array_form.ok()) << array_form.error();
  EXPECT_EQ(to_text(*array_form), R"({"id":"b","count":9,"note":null})");
}

}  // namespace
}  // namespace curtain_core::util::json
