// The bridge's replies: compact JSON with one header of its own
// ("Content-Type: application/json"); the server adds length and date.
#pragma once

#include <map>
#include <string>

#include "core/bridge/bridge_status.h"
#include "core/bridge/http_exchange.h"
#include "core/models/text.h"
#include "core/util/json.h"

namespace curtain_core::bridge {

// Writes `value` compactly; a value that cannot be written gives the body
// "{}" with the same status.
HttpReply json_response(unsigned status, const util::json::Out& value);
HttpReply json_response(unsigned status, const bridge_status::BridgeStatus& value);

// The small reply objects: members in ascending byte order of their keys
// ("error" before "ok", "locked" before "ok", "ok" before "unlocked").
util::json::Out reply_object(const std::map<std::string, util::json::Out>& members);

// {"error":T,"ok":false}: a Text as its JSON object, words as a string.
struct ErrorReply {
  text::TextOrWords error;
};
void write_json(util::json::Stream& out, const ErrorReply& reply);
HttpReply json_response(unsigned status, const ErrorReply& value);

ErrorReply error_reply(const Text& error);
ErrorReply error_reply(const std::string& words);

}  // namespace curtain_core::bridge
