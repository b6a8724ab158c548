// A JSON value read strictly: every member of an object is kept in text
// order (duplicates included), and integers stay apart from floats.
// Record readers (json_read.h) decide what a duplicate means.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/util/result.h"

namespace curtain_core::util::json {

class Value;
using Array = std::vector<Value>;
using Member = std::pair<std::string, Value>;
using Object = std::vector<Member>;

class Value {
 public:
  // Int holds negative integers only; non-negative integers are UInt.
  enum class Kind { kNull, kBool, kInt, kUInt, kFloat, kString, kArray, kObject };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(std::int64_t i);
  Value(int i) : Value(std::int64_t{i}) {}
  Value(std::uint64_t u) : v_(u) {}
  Value(double d) : v_(d) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(Array a) : v_(std::move(a)) {}
  Value(Object o) : v_(std::move(o)) {}

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool is_null() const { return kind() == Kind::kNull; }
  bool is_bool() const { return kind() == Kind::kBool; }
  bool is_integer() const { return kind() == Kind::kInt || kind() == Kind::kUInt; }
  bool is_float() const { return kind() == Kind::kFloat; }
  bool is_string() const { return kind() == Kind::kString; }
  bool is_array() const { return kind() == Kind::kArray; }
  bool is_object() const { return kind() == Kind::kObject; }

  bool as_bool() const { return std::get<bool>(v_); }
  std::int64_t as_int() const { return std::get<std::int64_t>(v_); }
  std::uint64_t as_uint() const { return std::get<std::uint64_t>(v_); }
  double as_float() const { return std::get<double>(v_); }
  const std::string& as_string() const { return std::get<std::string>(v_); }
  const Array& as_array() const { return std::get<Array>(v_); }
  const Object& as_object() const { return std::get<Object>(v_); }
  Array& as_array() { return std::get<Array>(v_); }
  Object& as_object() { return std::get<Object>(v_); }

  // How an error message names this value: `integer \`5\``, `map`, ...
  std::string describe() const;

  // As a plain JSON value; of duplicate members the later one wins.
  nlohmann::json to_nlohmann() const;
  static Value from_nlohmann(const nlohmann::json& j);
  static Value from_nlohmann(const nlohmann::ordered_json& j);

  friend bool operator==(const Value&, const Value&) = default;

 private:
  std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, std::string, Array,
               Object>
      v_{nullptr};
};

// Parses one JSON text. Only blank, tab, line feed and carriage return may
// follow the value; strings must be valid UTF-8; nesting deeper than
// kMaxDepth fails.
inline constexpr int kMaxDepth = 128;
Result<Value, std::string> parse(std::string_view text);

// Formats a float the way error messages show it ("5.0", "2.5", "1e300").
std::string format_float(double d);

}  // namespace curtain_core::util::json
