#include "core/bridge/request_loop.h"

#include <exception>
#include <utility>

#include "core/bridge/endpoints.h"
#include "core/bridge/json_response.h"
#include "core/bridge/token_check.h"
#include "core/util/unicode.h"

namespace curtain_core::bridge {

namespace {

// The body as the endpoints see it: a body over the size limit, or one that
// is not UTF-8, counts as empty; a read cut short keeps what arrived.
std::string usable_body(const RequestBody& body) {
  if (body.status == BodyReadStatus::too_large) return {};
  if (!util::is_valid_utf8(body.bytes)) return {};
  return body.bytes;
}

HttpReply refusal() {
  HttpReply reply = unauthorised_reply();
  // The body stays unread: closing is the only way never to parse it as
  // the next request.
  reply.close_connection = true;
  return reply;
}

HttpReply handle(const BridgeContext& context, const RequestHead& head, const RequestBody& body) {
  const BridgeRequest request{head.method, head.target, usable_body(body)};
  HttpReply reply;
  try {
    reply = handle_request(context.engine, context.app, request);
  } catch (const std::exception&) {
    // Nothing in the engine should throw; if something does, this request
    // fails and the bridge keeps serving.
    reply = json_response(500, reply_object({{"error", "Internal error"}}));
  }
  if (!body.complete()) reply.close_connection = true;
  return reply;
}

}  // namespace

bool admits_body(const BridgeContext& context, const RequestHead& head) {
  return token_matches(first_header(head, kTokenHeader), context.token);
}

std::optional<HttpReply> answer_at_once(const BridgeContext& context, const RequestHead& head,
                                        const RequestBody& body) {
  if (!admits_body(context, head)) return refusal();
  if (waits_for_engine_job(head.method, head.target)) return std::nullopt;
  return handle(context, head, body);
}

LoopbackServerOptions serving_options(std::shared_ptr<const BridgeContext> context,
                                      LoopbackServerOptions base) {
  base.admit_body = [context](const RequestHead& head) { return admits_body(*context, head); };
  base.serve_inline = [context](const RequestHead& head, const RequestBody& body) {
    return answer_at_once(*context, head, body);
  };
  return base;
}

void serve_one(const BridgeContext& context, HttpExchange& exchange) {
  if (!admits_body(context, exchange.head())) {
    exchange.respond(refusal());
    return;
  }
  const RequestBody body = exchange.read_body();
  exchange.respond(handle(context, exchange.head(), body));
}

void serve_requests(const LoopState& state) {
  while (std::optional<HttpExchange> exchange = state.server->next()) {
    serve_one(state.context, *exchange);
  }
}

}  // namespace curtain_core::bridge
