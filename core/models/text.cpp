#include "core/models/text.h"

namespace curtain_core::text {

namespace json = util::json;

Param::Param(Text v) : kind_(Kind::kText), text_(std::make_unique<Text>(std::move(v))) {}

Param::Param(const Param& other)
    : kind_(other.kind_),
      int_(other.int_),
      str_(other.str_),
      text_(other.text_ ? std::make_unique<Text>(*other.text_) : nullptr) {}

Param::Param(Param&& other) noexcept = default;

Param& Param::operator=(const Param& other) {
  if (this != &other) *this = Param(other);
  return *this;
}

Param& Param::operator=(Param&& other) noexcept = default;

Param::~Param() = default;

bool operator==(const Param& a, const Param& b) {
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case Param::Kind::kInt:
      return a.int_ == b.int_;
    case Param::Kind::kStr:
      return a.str_ == b.str_;
    case Param::Kind::kText:
      return *a.text_ == *b.text_;
  }
  return false;
}

Text Text::with(std::string name, Param value) const& {
  return Text(*this).with(std::move(name), std::move(value));
}

Text Text::with(std::string name, Param value) && {
  params_.insert_or_assign(std::move(name), std::move(value));
  return std::move(*this);
}

const Param* Text::param(std::string_view name) const {
  auto it = params_.find(std::string(name));
  return it == params_.end() ? nullptr : &it->second;
}

void write_json(json::Stream& out, const Param& p) {
  switch (p.kind()) {
    case Param::Kind::kInt:
      out.integer(p.as_int());
      return;
    case Param::Kind::kStr:
      out.string(p.as_str());
      return;
    case Param::Kind::kText:
      write_json(out, p.as_text());
      return;
  }
  out.null();
}

void write_json(json::Stream& out, const Text& t) {
  json::ObjectStream object(out);
  object.field("key", t.key());
  if (!t.params().empty()) object.field("params", t.params());
}

void write_json(json::Stream& out, const TextOrWords& t) {
  if (t.is_text()) {
    write_json(out, t.text());
  } else {
    out.string(t.words());
  }
}

json::ReadResult read_json(const json::Value& v, Text& out) {
  std::string key;
  Params params;
  auto r =
      json::RecordReader("Text").field("key", key, json::kRequired).field("params", params).read(v);
  if (!r) return r;
  out = Text(std::move(key));
  for (auto& [name, value] : params) out = std::move(out).with(name, std::move(value));
  return {};
}

json::ReadResult read_json(const json::Value& v, Param& out) {
  if (v.kind() == json::Value::Kind::kInt) {
    out = Param(v.as_int());
    return {};
  }
  if (v.kind() == json::Value::Kind::kUInt &&
      v.as_uint() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    out = Param(static_cast<std::int64_t>(v.as_uint()));
    return {};
  }
  if (v.is_string()) {
    out = Param(v.as_string());
    return {};
  }
  Text t;
  if (read_json(v, t)) {
    out = Param(std::move(t));
    return {};
  }
  return util::Err{std::string("data did not match any variant of untagged enum Param")};
}

json::ReadResult read_json(const json::Value& v, TextOrWords& out) {
  Text t;
  if (read_json(v, t)) {
    out = TextOrWords(std::move(t));
    return {};
  }
  if (v.is_string()) {
    out = TextOrWords::words(v.as_string());
    return {};
  }
  return util::Err{std::string("data did not match any variant of untagged enum TextOrWords")};
}

nlohmann::json ipc_error(const Text& t) {
  return nlohmann::json(json::write(t));
}

nlohmann::json ipc_error(const TextOrWords& t) {
  return nlohmann::json(json::write(t));
}

std::string to_string(const Text& t) {
  return json::to_text(t);
}

}  // namespace curtain_core::text
