#include "core/util/json_value.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace curtain_core::util::json {

Value::Value(std::int64_t i) {
  if (i >= 0) {
    v_ = static_cast<std::uint64_t>(i);
  } else {
    v_ = i;
  }
}

std::string format_float(double d) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, d);
  std::string s(buf, res.ptr);
  if (std::isfinite(d) && s.find_first_of(".eE") == std::string::npos) s += ".0";
  return s;
}

std::string Value::describe() const {
  switch (kind()) {
    case Kind::kNull:
      return "null";
    case Kind::kBool:
      return std::string("boolean `") + (as_bool() ? "true" : "false") + "`";
    case Kind::kInt:
      return "integer `" + std::to_string(as_int()) + "`";
    case Kind::kUInt:
      return "integer `" + std::to_string(as_uint()) + "`";
    case Kind::kFloat:
      return "floating point `" + format_float(as_float()) + "`";
    case Kind::kString:
      return "string " + nlohmann::json(as_string())
                             .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    case Kind::kArray:
      return "sequence";
    case Kind::kObject:
      return "map";
  }
  return "value";
}

nlohmann::json Value::to_nlohmann() const {
  switch (kind()) {
    case Kind::kNull:
      return nullptr;
    case Kind::kBool:
      return as_bool();
    case Kind::kInt:
      return as_int();
    case Kind::kUInt:
      return as_uint();
    case Kind::kFloat:
      return as_float();
    case Kind::kString:
      return as_string();
    case Kind::kArray: {
      nlohmann::json out = nlohmann::json::array();
      for (const auto& v : as_array()) out.push_back(v.to_nlohmann());
      return out;
    }
    case Kind::kObject: {
      nlohmann::json out = nlohmann::json::object();
      for (const auto& [k, v] : as_object()) out[k] = v.to_nlohmann();
      return out;
    }
  }
  return nullptr;
}

namespace {

template <class J>
Value from_any(const J& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      return Value();
    case nlohmann::json::value_t::boolean:
      return Value(j.template get<bool>());
    case nlohmann::json::value_t::number_integer:
      return Value(j.template get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned:
      return Value(j.template get<std::uint64_t>());
    case nlohmann::json::value_t::number_float:
      return Value(j.template get<double>());
    case nlohmann::json::value_t::string:
      return Value(j.template get<std::string>());
    case nlohmann::json::value_t::array: {
      Array a;
      a.reserve(j.size());
      for (const auto& e : j) a.push_back(from_any(e));
      return Value(std::move(a));
    }
    case nlohmann::json::value_t::object: {
      Object o;
      o.reserve(j.size());
      for (auto it = j.begin(); it != j.end(); ++it) o.emplace_back(it.key(), from_any(it.value()));
      return Value(std::move(o));
    }
    case nlohmann::json::value_t::binary: {
      Array a;
      for (auto b : j.get_binary()) a.emplace_back(static_cast<std::uint64_t>(b));
      return Value(std::move(a));
    }
  }
  return Value();
}

// Builds a Value tree from the parser's events. Containers under
// construction sit on an explicit stack, so depth costs no native stack.
class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return put(Value()); }
  bool boolean(bool b) override { return put(Value(b)); }
  bool number_integer(number_integer_t i) override { return put(Value(std::int64_t{i})); }
  bool number_unsigned(number_unsigned_t u) override { return put(Value(std::uint64_t{u})); }
  bool number_float(number_float_t d, const string_t&) override {
    if (!std::isfinite(d)) return fail("number out of range");
    return put(Value(d));
  }
  bool string(string_t& s) override { return put(Value(std::move(s))); }
  bool binary(binary_t&) override { return fail("binary values are not JSON"); }
  bool start_object(std::size_t) override { return open(Value(Object{})); }
  bool key(string_t& k) override {
    pending_keys_.push_back(std::move(k));
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Value(Array{})); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& ex) override {
    std::string what = ex.what();
    // Drop the library's "[json.exception.parse_error.101] " tag.
    if (auto p = what.find("] "); !what.empty() && what[0] == '[' && p != std::string::npos) {
      what = what.substr(p + 2);
    }
    return fail(what);
  }

  Result<Value, std::string> take() {
    if (error_) return Err{*error_};
    if (!root_) return Err{std::string("EOF while parsing a value")};
    return std::move(*root_);
  }

 private:
  bool fail(std::string message) {
    if (!error_) error_ = std::move(message);
    return false;
  }

  // Places a finished value into the open container, or makes it the root.
  bool put(Value v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return true;
    }
    Value& top = stack_.back();
    if (top.is_array()) {
      top.as_array().push_back(std::move(v));
    } else {
      top.as_object().emplace_back(std::move(pending_keys_.back()), std::move(v));
      pending_keys_.pop_back();
    }
    return true;
  }

  bool open(Value container) {
    if (static_cast<int>(stack_.size()) >= kMaxDepth) return fail("recursion limit exceeded");
    stack_.push_back(std::move(container));
    return true;
  }

  bool close() {
    Value done = std::move(stack_.back());
    stack_.pop_back();
    return put(std::move(done));
  }

  std::vector<Value> stack_;
  std::vector<std::string> pending_keys_;
  std::optional<Value> root_;
  std::optional<std::string> error_;
};

}  // namespace

Value Value::from_nlohmann(const nlohmann::json& j) {
  return from_any(j);
}
Value Value::from_nlohmann(const nlohmann::ordered_json& j) {
  return from_any(j);
}

Result<Value, std::string> parse(std::string_view text) {
  // nlohmann's lexer takes a raw NUL as the end of the input, so "{}\0junk"
  // would read as "{}". A raw NUL is never valid JSON text (inside strings it
  // must be escaped), so refuse it outright.
  if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
    return Err{"invalid character NUL at byte " + std::to_string(nul)};
  }
  TreeBuilder builder;
  nlohmann::json::sax_parse(text.begin(), text.end(), &builder,
                            nlohmann::json::input_format_t::json,
                            /*strict=*/true, /*ignore_comments=*/false);
  return builder.take();
}

}  // namespace curtain_core::util::json
