// Ordered JSON writers: members in the order they are added, absent
// optionals written as null with the key kept, compact text by default or
// two-space indentation, invalid UTF-8 replaced (U+FFFD) rather than thrown,
// floats in their shortest round-trip form and non-finite floats as null.
//
// A record streams itself through write_json (json_stream.h), or gives a
// value through to_json_value, found by argument-dependent lookup:
//
//   json::Out to_json_value(const Point& p) {
//     return json::ObjectWriter().field("x", p.x).field("hint", p.hint).take();
//   }
//
// and is written with json::to_text(p) (streamed when it can be) or
// json::write(p) (a value).
#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/util/json_stream.h"
#include "core/util/json_value.h"

namespace curtain_core::util::json {

template <class T, class = void>
struct Writer {
  static Out write(const T& v) {
    if constexpr (has_write_json<T>::value) {
      TreeStream tree;
      write_json(tree, v);
      return tree.take();
    } else {
      return to_json_value(v);
    }
  }
};

template <>
struct Writer<bool> {
  static Out write(bool b) { return b; }
};

template <class T>
struct Writer<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static Out write(T v) {
    if constexpr (std::is_signed_v<T>) {
      return static_cast<std::int64_t>(v);
    } else {
      return static_cast<std::uint64_t>(v);
    }
  }
};

template <class T>
struct Writer<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static Out write(T v) {
    if (!std::isfinite(v)) return nullptr;
    return static_cast<double>(v);
  }
};

template <>
struct Writer<std::string> {
  static Out write(const std::string& s) { return s; }
};

template <>
struct Writer<std::string_view> {
  static Out write(std::string_view s) { return std::string(s); }
};

template <>
struct Writer<const char*> {
  static Out write(const char* s) { return std::string(s); }
};

template <class T>
struct Writer<std::optional<T>> {
  static Out write(const std::optional<T>& v) {
    if (!v) return nullptr;
    return Writer<T>::write(*v);
  }
};

template <class T>
struct Writer<std::vector<T>> {
  static Out write(const std::vector<T>& items) {
    Out out = Out::array();
    for (const auto& item : items) out.push_back(Writer<T>::write(item));
    return out;
  }
};

template <class T>
struct Writer<std::map<std::string, T>> {
  static Out write(const std::map<std::string, T>& items) {
    Out out = Out::object();
    for (const auto& [k, v] : items) out[k] = Writer<T>::write(v);
    return out;
  }
};

template <>
struct Writer<nlohmann::json> {
  static Out write(const nlohmann::json& j);
};

template <>
struct Writer<Out> {
  static Out write(const Out& j) { return j; }
};

template <class T>
Out write(const T& v) {
  return Writer<std::remove_cvref_t<std::decay_t<T>>>::write(v);
}

// Builds one object, members in call order.
class ObjectWriter {
 public:
  ObjectWriter() : out_(Out::object()) {}

  template <class T>
  ObjectWriter& field(std::string_view key, const T& value) {
    out_[std::string(key)] = json::write(value);
    return *this;
  }

  Out take() { return std::move(out_); }

 private:
  Out out_;
};

enum class Style { kCompact, kIndented };

// The text of a value: compact, or indented by two spaces per level (no
// trailing newline either way).
std::string dump(const Out& value, Style style = Style::kCompact);

// Straight into text, without building a value first.
template <class T>
std::string to_text(const T& v, Style style = Style::kCompact) {
  // Texts of one kind come out about the same size each time: room for the
  // last one saves growing the string step by step.
  thread_local std::size_t last_size = 0;
  std::string text;
  text.reserve(last_size);
  TextStream out(text, style == Style::kIndented);
  write_value(out, v);
  last_size = text.size();
  return text;
}

}  // namespace curtain_core::util::json
