// Strict readers from a json::Value into C++ types, with error texts in
// one style: "invalid type: string \"x\", expected a boolean",
// "invalid value: integer `256`, expected u8", "missing field `key`",
// "duplicate field `key`".
//
// A record declares its fields once:
//
//   util::Result<void, std::string> read_json(const json::Value& v, Point& p) {
//     return json::RecordReader("Point")
//         .field("x", p.x, json::kRequired)
//         .field("label", p.label)             // missing: keeps the default
//         .field("hint", p.hint, json::kOptional)
//         .read(v);
//   }
//
// and is then read with json::read<Point>(value), json::read_text<Point>(text)
// or json::read_value<Point>(nlohmann_value).
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/util/json_value.h"
#include "core/util/result.h"

namespace curtain_core::util::json {

using ReadResult = Result<void, std::string>;

std::string invalid_type(const Value& v, std::string_view expected);
std::string invalid_value(const Value& v, std::string_view expected);

// Reader<T>::read(value, out) fills `out` or names what was wrong. The
// primary template calls read_json(value, out), found by argument-dependent
// lookup in the namespace of T.
template <class T, class = void>
struct Reader {
  static ReadResult read(const Value& v, T& out) { return read_json(v, out); }
};

template <>
struct Reader<bool> {
  static ReadResult read(const Value& v, bool& out) {
    if (!v.is_bool()) return Err{invalid_type(v, "a boolean")};
    out = v.as_bool();
    return {};
  }
};

template <>
struct Reader<std::string> {
  static ReadResult read(const Value& v, std::string& out) {
    if (!v.is_string()) return Err{invalid_type(v, "a string")};
    out = v.as_string();
    return {};
  }
};

template <class T>
constexpr std::string_view integer_type_name() {
  constexpr bool s = std::is_signed_v<T>;
  switch (sizeof(T)) {
    case 1:
      return s ? "i8" : "u8";
    case 2:
      return s ? "i16" : "u16";
    case 4:
      return s ? "i32" : "u32";
    default:
      return s ? "i64" : "u64";
  }
}

// Integers: only JSON integers in the type's range; 5.0 is not an integer.
template <class T>
struct Reader<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static ReadResult read(const Value& v, T& out) {
    constexpr auto name = integer_type_name<T>();
    if (v.kind() == Value::Kind::kUInt) {
      if (v.as_uint() > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
        return Err{invalid_value(v, name)};
      }
      out = static_cast<T>(v.as_uint());
      return {};
    }
    if (v.kind() == Value::Kind::kInt) {
      if (!std::is_signed_v<T> ||
          v.as_int() < static_cast<std::int64_t>(std::numeric_limits<T>::min())) {
        return Err{invalid_value(v, name)};
      }
      out = static_cast<T>(v.as_int());
      return {};
    }
    return Err{invalid_type(v, name)};
  }
};

template <>
struct Reader<double> {
  static ReadResult read(const Value& v, double& out) {
    switch (v.kind()) {
      case Value::Kind::kFloat:
        out = v.as_float();
        return {};
      case Value::Kind::kInt:
        out = static_cast<double>(v.as_int());
        return {};
      case Value::Kind::kUInt:
        out = static_cast<double>(v.as_uint());
        return {};
      default:
        return Err{invalid_type(v, "f64")};
    }
  }
};

template <class T>
struct Reader<std::optional<T>> {
  static ReadResult read(const Value& v, std::optional<T>& out) {
    if (v.is_null()) {
      out.reset();
      return {};
    }
    T inner{};
    auto r = Reader<T>::read(v, inner);
    if (!r) return r;
    out = std::move(inner);
    return {};
  }
};

template <class T>
struct Reader<std::vector<T>> {
  static ReadResult read(const Value& v, std::vector<T>& out) {
    if (!v.is_array()) return Err{invalid_type(v, "a sequence")};
    std::vector<T> items;
    items.reserve(v.as_array().size());
    for (const auto& e : v.as_array()) {
      T item{};
      auto r = Reader<T>::read(e, item);
      if (!r) return r;
      items.push_back(std::move(item));
    }
    out = std::move(items);
    return {};
  }
};

// A free map: of a name given twice, the later value wins.
template <class T>
struct Reader<std::map<std::string, T>> {
  static ReadResult read(const Value& v, std::map<std::string, T>& out) {
    if (!v.is_object()) return Err{invalid_type(v, "a map")};
    std::map<std::string, T> items;
    for (const auto& [k, e] : v.as_object()) {
      T item{};
      auto r = Reader<T>::read(e, item);
      if (!r) return r;
      items.insert_or_assign(k, std::move(item));
    }
    out = std::move(items);
    return {};
  }
};

// Any JSON value, kept as it is.
template <>
struct Reader<nlohmann::json> {
  static ReadResult read(const Value& v, nlohmann::json& out) {
    out = v.to_nlohmann();
    return {};
  }
};

template <>
struct Reader<Value> {
  static ReadResult read(const Value& v, Value& out) {
    out = v;
    return {};
  }
};

// How a record treats a missing field.
enum class Presence {
  kDefault,   // keeps the value the target had (its default)
  kRequired,  // fails with "missing field `key`"
  kOptional,  // null in object form; in array form a missing value fails
};
inline constexpr Presence kDefault = Presence::kDefault;
inline constexpr Presence kRequired = Presence::kRequired;
inline constexpr Presence kOptional = Presence::kOptional;

// Reads a record from a JSON object (members matched exactly, unknown
// members skipped, a recognised member given twice fails) or from a JSON
// array of its values in declaration order (missing trailing values follow
// the fields' presence rules, surplus values fail).
class RecordReader {
 public:
  using FieldFn = std::function<ReadResult(const Value&)>;

  explicit RecordReader(std::string_view record_name) : name_(record_name) {}

  template <class T>
  RecordReader& field(std::string_view key, T& target, Presence presence = kDefault) {
    fields_.push_back({std::string(key),
                       presence,
                       [&target](const Value& v) { return Reader<T>::read(v, target); },
                       {}});
    return *this;
  }

  // The field declared last is also read under `alias` (in object form);
  // both spellings together count as the field given twice.
  RecordReader& alias(std::string_view alias) {
    if (!fields_.empty()) fields_.back().alias = std::string(alias);
    return *this;
  }

  // Accepts only the object form (the array form then fails as a wrong type).
  RecordReader& objects_only() {
    accept_arrays_ = false;
    return *this;
  }

  // A field with its own reading function.
  RecordReader& field_with(std::string_view key, FieldFn fn, Presence presence = kDefault) {
    fields_.push_back({std::string(key), presence, std::move(fn), {}});
    return *this;
  }

  ReadResult read(const Value& v) const;

 private:
  struct FieldDef {
    std::string key;
    Presence presence;
    FieldFn read;
    std::string alias;  // empty: none
  };
  ReadResult read_object(const Object& members) const;
  ReadResult read_array(const Array& values) const;

  std::string name_;
  std::vector<FieldDef> fields_;
  bool accept_arrays_ = true;
};

template <class T>
Result<T, std::string> read(const Value& v) {
  T out{};
  auto r = Reader<T>::read(v, out);
  if (!r) return Err{std::move(r).error()};
  return out;
}

// Parses a JSON text strictly and reads it.
template <class T>
Result<T, std::string> read_text(std::string_view text) {
  auto parsed = parse(text);
  if (!parsed) return Err{std::move(parsed).error()};
  return read<T>(parsed.value());
}

// Reads an already parsed value (such as the arguments of an IPC call).
template <class T>
Result<T, std::string> read_value(const nlohmann::json& j) {
  return read<T>(Value::from_nlohmann(j));
}
template <class T>
Result<T, std::string> read_value(const nlohmann::ordered_json& j) {
  return read<T>(Value::from_nlohmann(j));
}

}  // namespace curtain_core::util::json
