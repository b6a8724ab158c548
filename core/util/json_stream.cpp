#include "core/util/json_stream.h"

#include <charconv>

#include "core/util/unicode.h"

namespace curtain_core::util::json {

namespace {

constexpr std::size_t kIndentStep = 2;

template <class Json>
void dump_tree(std::string& out, const Json& value, bool indented, std::size_t depth) {
  nlohmann::detail::serializer<Json> serializer(
      nlohmann::detail::output_adapter<char, std::string>(out), ' ',
      nlohmann::detail::error_handler_t::replace);
  serializer.dump(value, indented, /*ensure_ascii=*/false, static_cast<unsigned>(kIndentStep),
                  static_cast<unsigned>(depth * kIndentStep));
}

bool needs_escape(unsigned char c) {
  return c < 0x20 || c == '"' || c == '\\';
}

}  // namespace

void TextStream::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  if (!level.empty) out_.push_back(',');
  level.empty = false;
  if (indented_) newline_and_indent(levels_.size());
}

void TextStream::newline_and_indent(std::size_t depth) {
  out_.push_back('\n');
  out_.append(depth * kIndentStep, ' ');
}

void TextStream::close(char bracket) {
  const bool empty = levels_.back().empty;
  levels_.pop_back();
  if (indented_ && !empty) newline_and_indent(levels_.size());
  out_.push_back(bracket);
}

void TextStream::null() {
  before_value();
  out_.append("null");
}

void TextStream::boolean(bool b) {
  before_value();
  out_.append(b ? "true" : "false");
}

void TextStream::integer(std::int64_t i) {
  before_value();
  char buffer[24];
  out_.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, i).ptr);
}

void TextStream::unsigned_integer(std::uint64_t u) {
  before_value();
  char buffer[24];
  out_.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, u).ptr);
}

void TextStream::number(double d) {
  before_value();
  if (!std::isfinite(d)) {
    out_.append("null");
    return;
  }
  // The library's own shortest form, so numbers read as they always did.
  char buffer[64];
  out_.append(buffer, nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, d));
}

void TextStream::quoted(std::string_view s) {
  // One branch-free pass (it vectorises) decides; most texts need no escape.
  unsigned char high = 0;
  unsigned char escapes = 0;
  for (unsigned char c : s) {
    high |= c;
    escapes |= static_cast<unsigned char>((c < 0x20) | (c == '"') | (c == '\\'));
  }
  const bool plain = escapes == 0;
  const bool ascii = high < 0x80;
  if (!ascii && !is_valid_utf8(s)) {
    // Replacement of broken sequences exactly as the library does it.
    dump_tree(out_, nlohmann::json(std::string(s)), false, 0);
    return;
  }
  out_.push_back('"');
  if (plain) {
    out_.append(s);
    out_.push_back('"');
    return;
  }
  // Runs that need no escape go in whole.
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (!needs_escape(c)) continue;
    out_.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '\b':
        out_.append("\\b");
        break;
      case '\t':
        out_.append("\\t");
        break;
      case '\n':
        out_.append("\\n");
        break;
      case '\f':
        out_.append("\\f");
        break;
      case '\r':
        out_.append("\\r");
        break;
      case '"':
        out_.append("\\\"");
        break;
      case '\\':
        out_.append("\\\\");
        break;
      default: {
        static constexpr char kHex[] = "0123456789abcdef";
        out_.append("\\u00");
        out_.push_back(kHex[c >> 4]);
        out_.push_back(kHex[c & 0xf]);
      }
    }
  }
  out_.append(s.data() + run, s.size() - run);
  out_.push_back('"');
}

void TextStream::string(std::string_view s) {
  before_value();
  quoted(s);
}

void TextStream::begin_object() {
  before_value();
  out_.push_back('{');
  levels_.push_back({true, true});
}

void TextStream::key(std::string_view k) {
  Level& level = levels_.back();
  if (!level.empty) out_.push_back(',');
  level.empty = false;
  if (indented_) newline_and_indent(levels_.size());
  quoted(k);
  out_.append(indented_ ? ": " : ":");
  after_key_ = true;
}

void TextStream::end_object() {
  close('}');
}

void TextStream::begin_array() {
  before_value();
  out_.push_back('[');
  levels_.push_back({false, true});
}

void TextStream::end_array() {
  close(']');
}

void TextStream::tree(const Out& value) {
  before_value();
  dump_tree(out_, value, indented_, levels_.size());
}

void TextStream::tree(const nlohmann::json& value) {
  before_value();
  dump_tree(out_, value, indented_, levels_.size());
}

void TreeStream::number(double d) {
  if (std::isfinite(d)) {
    put(d);
  } else {
    put(nullptr);
  }
}

void TreeStream::begin_object() {
  stack_.push_back(put(Out::object()));
}

void TreeStream::begin_array() {
  stack_.push_back(put(Out::array()));
}

Out* TreeStream::put(Out value) {
  if (stack_.empty()) {
    root_ = std::move(value);
    return &root_;
  }
  Out& top = *stack_.back();
  if (top.is_array()) {
    top.push_back(std::move(value));
    return &top.back();
  }
  Out& slot = top[key_];
  slot = std::move(value);
  return &slot;
}

}  // namespace curtain_core::util::json
