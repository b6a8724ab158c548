#include "core/bridge/request_loop.h"

#include <exception>
#include <optional>
#include <utility>

#include "core/bridge/endpoints.h"
#include "core/bridge/json_response.h"
#include "core/bridge/token_check.h"
#include "core/util/unicode.h"

namespace curtain_core::bridge {

namespace {

// The body as the endpoints see it: a body over the size limit, or one that
// is not UTF-8, counts as empty; a read cut short keeps what arrived.
std::string usable_body(RequestBody body) {
  if (body.status == BodyReadStatus::too_large) return {};
  if (!util::is_valid_utf8(body.bytes)) return {};
  return std::move(body.bytes);
}

}  // namespace

void serve_one(const LoopState& state, HttpExchange& exchange) {
  if (!token_matches(exchange.first_header(kTokenHeader), state.token)) {
    HttpReply reply = unauthorised_reply();
    // The body stays unread: closing is the only way never to parse it as
    // the next request.
    reply.close_connection = true;
    exchange.respond(std::move(reply));
    return;
  }
  BridgeRequest request{exchange.method(), exchange.target(), {}};
  RequestBody body = exchange.read_body();
  const bool body_complete = body.complete();
  request.body = usable_body(std::move(body));

  HttpReply reply;
  try {
    reply = handle_request(state.engine, state.app, request);
  } catch (const std::exception&) {
    // Nothing in the engine should throw; if something does, this request
    // fails and the bridge keeps serving.
    reply = json_response(500, reply_object({{"error", "Internal error"}}));
  }
  if (!body_complete) reply.close_connection = true;
  exchange.respond(std::move(reply));
}

void serve_requests(const LoopState& state) {
  while (std::optional<HttpExchange> exchange = state.server->next()) {
    serve_one(state, *exchange);
  }
}

}  // namespace curtain_core::bridge
