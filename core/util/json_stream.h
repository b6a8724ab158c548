// Streaming JSON writer: records write their members straight into text,
// with the same bytes as building a value and dumping it (member order,
// number forms, escapes, U+FFFD for invalid UTF-8, compact or two-space
// indentation), without the tree.
//
// A record streams itself through write_json, found by argument-dependent
// lookup; members are written in call order and the object closes at the
// end of the statement:
//
//   void write_json(json::Stream& out, const Point& p) {
//     json::ObjectStream(out).field("x", p.x).field("hint", p.hint);
//   }
//
// A record that still gives a value through to_json_value is spliced in as
// that value, so both kinds nest inside each other.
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

namespace curtain_core::util::json {

using Out = nlohmann::ordered_json;

// The events of one JSON value. Containers must be closed in order; a key
// comes before every member of an object.
class Stream {
 public:
  virtual ~Stream() = default;
  virtual void null() = 0;
  virtual void boolean(bool b) = 0;
  virtual void integer(std::int64_t i) = 0;
  virtual void unsigned_integer(std::uint64_t u) = 0;
  // Non-finite values are written as null.
  virtual void number(double d) = 0;
  virtual void string(std::string_view s) = 0;
  virtual void begin_object() = 0;
  virtual void key(std::string_view k) = 0;
  virtual void end_object() = 0;
  virtual void begin_array() = 0;
  virtual void end_array() = 0;
  // A value that already exists as a tree.
  virtual void tree(const Out& value) = 0;
  virtual void tree(const nlohmann::json& value) = 0;
};

// Writes the text into a string: compact, or indented by two spaces.
class TextStream final : public Stream {
 public:
  explicit TextStream(std::string& out, bool indented = false) : out_(out), indented_(indented) {}

  void null() override;
  void boolean(bool b) override;
  void integer(std::int64_t i) override;
  void unsigned_integer(std::uint64_t u) override;
  void number(double d) override;
  void string(std::string_view s) override;
  void begin_object() override;
  void key(std::string_view k) override;
  void end_object() override;
  void begin_array() override;
  void end_array() override;
  void tree(const Out& value) override;
  void tree(const nlohmann::json& value) override;

 private:
  struct Level {
    bool object = false;
    bool empty = true;
  };
  // Separator and indentation before a value (not after a key).
  void before_value();
  void close(char bracket);
  void newline_and_indent(std::size_t depth);
  void quoted(std::string_view s);

  std::string& out_;
  const bool indented_;
  std::vector<Level> levels_;
  bool after_key_ = false;
};

// Builds the value as a tree, for callers that need one.
class TreeStream final : public Stream {
 public:
  void null() override { put(nullptr); }
  void boolean(bool b) override { put(b); }
  void integer(std::int64_t i) override { put(i); }
  void unsigned_integer(std::uint64_t u) override { put(u); }
  void number(double d) override;
  void string(std::string_view s) override { put(std::string(s)); }
  void begin_object() override;
  void key(std::string_view k) override { key_ = std::string(k); }
  void end_object() override { stack_.pop_back(); }
  void begin_array() override;
  void end_array() override { stack_.pop_back(); }
  void tree(const Out& value) override { put(value); }
  void tree(const nlohmann::json& value) override { put(Out(value)); }

  Out take() { return std::move(root_); }

 private:
  Out* put(Out value);

  Out root_;
  std::vector<Out*> stack_;
  std::string key_;
};

template <class T, class = void>
struct has_write_json : std::false_type {};
template <class T>
struct has_write_json<
    T, std::void_t<decltype(write_json(std::declval<Stream&>(), std::declval<const T&>()))>>
    : std::true_type {};

template <class T>
void write_value(Stream& out, const T& v);

template <class T>
struct StreamWriter {
  static void write(Stream& out, const T& v) {
    if constexpr (has_write_json<T>::value) {
      write_json(out, v);
    } else {
      out.tree(to_json_value(v));
    }
  }
};

template <>
struct StreamWriter<bool> {
  static void write(Stream& out, bool b) { out.boolean(b); }
};

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct StreamWriter<T> {
  static void write(Stream& out, T v) {
    if constexpr (std::is_signed_v<T>) {
      out.integer(static_cast<std::int64_t>(v));
    } else {
      out.unsigned_integer(static_cast<std::uint64_t>(v));
    }
  }
};

template <class T>
requires std::is_floating_point_v<T>
struct StreamWriter<T> {
  static void write(Stream& out, T v) { out.number(static_cast<double>(v)); }
};

template <>
struct StreamWriter<std::string> {
  static void write(Stream& out, const std::string& s) { out.string(s); }
};
template <>
struct StreamWriter<std::string_view> {
  static void write(Stream& out, std::string_view s) { out.string(s); }
};
template <>
struct StreamWriter<const char*> {
  static void write(Stream& out, const char* s) { out.string(s); }
};
template <>
struct StreamWriter<Out> {
  static void write(Stream& out, const Out& j) { out.tree(j); }
};
template <>
struct StreamWriter<nlohmann::json> {
  static void write(Stream& out, const nlohmann::json& j) { out.tree(j); }
};

template <class T>
struct StreamWriter<std::optional<T>> {
  static void write(Stream& out, const std::optional<T>& v) {
    if (v) {
      StreamWriter<T>::write(out, *v);
    } else {
      out.null();
    }
  }
};

template <class T>
struct StreamWriter<std::vector<T>> {
  static void write(Stream& out, const std::vector<T>& items) {
    out.begin_array();
    for (const auto& item : items) StreamWriter<T>::write(out, item);
    out.end_array();
  }
};

template <class T>
struct StreamWriter<std::map<std::string, T>> {
  static void write(Stream& out, const std::map<std::string, T>& items) {
    out.begin_object();
    for (const auto& entry : items) {
      out.key(entry.first);
      StreamWriter<T>::write(out, entry.second);
    }
    out.end_object();
  }
};

template <class T>
void write_value(Stream& out, const T& v) {
  StreamWriter<std::remove_cvref_t<std::decay_t<T>>>::write(out, v);
}

// One object, members in call order; it closes when the writer goes, at
// the end of the statement that made it.
class ObjectStream {
 public:
  explicit ObjectStream(Stream& out) : out_(out) { out_.begin_object(); }
  ~ObjectStream() { out_.end_object(); }
  ObjectStream(const ObjectStream&) = delete;
  ObjectStream& operator=(const ObjectStream&) = delete;

  template <class T>
  ObjectStream& field(std::string_view key, const T& value) {
    out_.key(key);
    write_value(out_, value);
    return *this;
  }

 private:
  Stream& out_;
};

}  // namespace curtain_core::util::json
