// How the bridge answers requests: one at a time, in arrival order. The
// token is checked on the head alone, before any body is read; the server
// reads the body of an authorised request on its I/O thread, so a slow
// client holds up nobody. A request that the engine answers at once
// (/status, /agent, a refusal, an unknown endpoint) is served right there;
// /lock, /unlock, /set-password and /emergency-unlock wait for the engine's
// jobs and run on the bridge thread, and requests that arrive meanwhile
// wait in the server's queue.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/bridge/http_exchange.h"
#include "core/bridge/loopback_http_server.h"
#include "core/engine/shared_curtain_engine.h"
#include "deskapp/app.h"

namespace curtain_core::bridge {

// What every request is answered with.
struct BridgeContext {
  deskapp::App app;
  std::string token;
  engine::SharedCurtainEngine engine;
};

struct LoopState {
  BridgeContext context;
  std::shared_ptr<LoopbackHttpServer> server;
};

// True when the head carries the right token: only then is its body read.
bool admits_body(const BridgeContext& context, const RequestHead& head);

// The reply to a complete request, or none when it has to wait for an
// engine job and so must not hold up the server's I/O thread.
std::optional<HttpReply> answer_at_once(const BridgeContext& context, const RequestHead& head,
                                        const RequestBody& body);

// Server options that read bodies and serve quick requests on the I/O thread.
LoopbackServerOptions serving_options(std::shared_ptr<const BridgeContext> context,
                                      LoopbackServerOptions base = {});

// Serves until the server stops; no request, reply or engine error ends it.
void serve_requests(const LoopState& state);

// Checks, reads, handles and answers one request.
void serve_one(const BridgeContext& context, HttpExchange& exchange);

}  // namespace curtain_core::bridge
