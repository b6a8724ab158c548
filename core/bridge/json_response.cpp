#include "core/bridge/json_response.h"

#include <exception>
#include <utility>

namespace curtain_core::bridge {

namespace json = util::json;

namespace {

constexpr const char* kJsonContentType = "application/json";

template <class Value>
HttpReply write_reply(unsigned status, const Value& value) {
  std::string body;
  try {
    body = json::to_text(value);
  } catch (const std::exception&) {
    body = "{}";
  }
  return HttpReply{status, kJsonContentType, std::move(body)};
}

}  // namespace

HttpReply json_response(unsigned status, const json::Out& value) {
  return write_reply(status, value);
}

HttpReply json_response(unsigned status, const bridge_status::BridgeStatus& value) {
  return write_reply(status, value);
}

json::Out reply_object(const std::map<std::string, json::Out>& members) {
  // std::map orders std::string keys byte by byte (as unsigned char).
  json::Out out = json::Out::object();
  for (const auto& [key, value] : members) out[key] = value;
  return out;
}

void write_json(json::Stream& out, const ErrorReply& reply) {
  json::ObjectStream(out).field("error", reply.error).field("ok", false);
}

HttpReply json_response(unsigned status, const ErrorReply& value) {
  return write_reply(status, value);
}

ErrorReply error_reply(const Text& error) {
  return {text::TextOrWords(error)};
}

ErrorReply error_reply(const std::string& words) {
  return {text::TextOrWords::words(words)};
}

}  // namespace curtain_core::bridge
