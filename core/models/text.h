// User-facing messages as a message key plus named parameters; the web
// front end translates them. TextOrWords carries either such a message or
// words that are already final (a window's own title, a machine code).
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "core/util/json.h"
#include "core/util/result.h"

namespace curtain_core::text {

class Text;

// One parameter value: an integer, a string or a nested Text.
class Param {
 public:
  enum class Kind { kInt, kStr, kText };

  Param() : Param(std::int64_t{0}) {}
  Param(std::int64_t v) : kind_(Kind::kInt), int_(v) {}
  // Any other integer; unsigned values above the signed range saturate.
  template <std::integral I>
  requires(!std::same_as<I, bool> && !std::same_as<I, char> && !std::same_as<I, std::int64_t>)
      Param(I v)
      : Param(clamp(v)) {}
  Param(std::string v) : kind_(Kind::kStr), str_(std::move(v)) {}
  Param(std::string_view v) : Param(std::string(v)) {}
  Param(const char* v) : Param(std::string(v)) {}
  Param(Text v);

  Param(const Param& other);
  Param(Param&& other) noexcept;
  Param& operator=(const Param& other);
  Param& operator=(Param&& other) noexcept;
  ~Param();

  Kind kind() const { return kind_; }
  bool is_int() const { return kind_ == Kind::kInt; }
  bool is_str() const { return kind_ == Kind::kStr; }
  bool is_text() const { return kind_ == Kind::kText; }
  std::int64_t as_int() const { return int_; }
  const std::string& as_str() const { return str_; }
  const Text& as_text() const { return *text_; }

  friend bool operator==(const Param& a, const Param& b);

 private:
  template <class I>
  static std::int64_t clamp(I v) {
    if constexpr (std::is_unsigned_v<I>) {
      constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
      return static_cast<std::uint64_t>(v) > kMax ? std::numeric_limits<std::int64_t>::max()
                                                  : static_cast<std::int64_t>(v);
    } else {
      return static_cast<std::int64_t>(v);
    }
  }

  Kind kind_;
  std::int64_t int_ = 0;
  std::string str_;
  std::unique_ptr<Text> text_;
};

// Parameters ordered by byte-wise comparison of their names.
using Params = std::map<std::string, Param>;

class Text {
 public:
  Text() = default;
  explicit Text(std::string key) : key_(std::move(key)) {}
  explicit Text(const char* key) : key_(key) {}
  explicit Text(std::string_view key) : key_(key) {}

  // Sets a parameter (replacing one of the same name) and returns the Text,
  // so that calls chain: Text("backend:password.wait").with("count", 30).
  Text with(std::string name, Param value) const&;
  Text with(std::string name, Param value) &&;

  const std::string& key() const { return key_; }
  const Params& params() const { return params_; }
  // The parameter of that name, or null.
  const Param* param(std::string_view name) const;

  friend bool operator==(const Text& a, const Text& b) = default;

 private:
  std::string key_;
  Params params_;
};

// Either a Text or plain words.
class TextOrWords {
 public:
  TextOrWords() : v_(std::string()) {}
  TextOrWords(Text t) : v_(std::move(t)) {}
  static TextOrWords words(std::string w) {
    TextOrWords out;
    out.v_ = std::move(w);
    return out;
  }

  bool is_text() const { return v_.index() == 0; }
  bool is_words() const { return v_.index() == 1; }
  const Text& text() const { return std::get<0>(v_); }
  const std::string& words() const { return std::get<1>(v_); }

  friend bool operator==(const TextOrWords&, const TextOrWords&) = default;

 private:
  std::variant<Text, std::string> v_;
};

// JSON: {"key":...} with "params" only when there are some.
void write_json(util::json::Stream& out, const Text& t);
void write_json(util::json::Stream& out, const Param& p);
// A Text as its object, words as a JSON string.
void write_json(util::json::Stream& out, const TextOrWords& t);

// Readers. A Text comes from an object ("key" required, "params" optional,
// other members skipped) or an array of one or two values; a Param tries an
// integer that fits i64, a string, then a Text; a TextOrWords tries a Text,
// then a string.
util::json::ReadResult read_json(const util::json::Value& v, Text& out);
util::json::ReadResult read_json(const util::json::Value& v, Param& out);
util::json::ReadResult read_json(const util::json::Value& v, TextOrWords& out);

// The rejection value of an IPC command that failed with this error.
nlohmann::json ipc_error(const Text& t);
nlohmann::json ipc_error(const TextOrWords& t);

// The compact JSON text of a Text, for logs and tests.
std::string to_string(const Text& t);

}  // namespace curtain_core::text

namespace curtain_core {
// The result of core operations: a value, or a Text for the user.
template <class T = void>
using Result = util::Result<T, text::Text>;
using text::Text;
using text::TextOrWords;
}  // namespace curtain_core
