// The bridge thread's loop: one request at a time, in arrival order. The
// token is checked on the head alone; only an authorised request has its
// body read (after "100 Continue" when the client waits for one), is routed
// and answered. A /lock or /unlock blocks the loop until the engine's job
// answers; requests that arrive meanwhile wait in the server's queue.
#pragma once

#include <memory>
#include <string>

#include "core/bridge/http_exchange.h"
#include "core/bridge/loopback_http_server.h"
#include "core/engine/shared_curtain_engine.h"
#include "deskapp/app.h"

namespace curtain_core::bridge {

struct LoopState {
  deskapp::App app;
  std::string token;
  std::shared_ptr<LoopbackHttpServer> server;
  engine::SharedCurtainEngine engine;
};

// Serves until the server stops; no request, reply or engine error ends it.
void serve_requests(const LoopState& state);

// Checks, reads, handles and answers one request.
void serve_one(const LoopState& state, HttpExchange& exchange);

}  // namespace curtain_core::bridge
