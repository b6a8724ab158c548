// Routing and the work of each bridge endpoint, once the token has been
// checked and the body read:
//
//   GET  /status            the status record
//   POST /lock              LockReq          -> {"locked":true,"ok":true}
//   POST /agent             AgentReq         -> {"ok":true}
//   POST /unlock            PasswordUnlockReq -> {"ok":true,"unlocked":true}
//   POST /set-password      SetPasswordReq   -> {"ok":true}
//   POST /emergency-unlock  RecoveryReq      -> {"ok":true,"unlocked":true}
//
// Method and path are compared exactly (letter case included; a query or a
// trailing slash makes another path); everything else is 404. Each call
// blocks until the engine has answered (a lock or unlock job included).
#pragma once

#include <string>

#include "core/bridge/http_exchange.h"
#include "core/engine/shared_curtain_engine.h"
#include "deskapp/app.h"

namespace curtain_core::bridge {

struct BridgeRequest {
  std::string method;
  std::string target;  // as sent
  std::string body;    // valid UTF-8, or empty
};

// Answers one authorised request. Never call it on the main thread: the
// lock and unlock jobs need the main thread for their windows.
HttpReply handle_request(const engine::SharedCurtainEngine& engine, const deskapp::App& app,
                         const BridgeRequest& request);

// True for the endpoints that wait for an engine job (lock, unlock) or
// write the config: they must not run on the server's I/O thread.
bool waits_for_engine_job(const std::string& method, const std::string& target);

// The reply to a request without the right token.
HttpReply unauthorised_reply();

}  // namespace curtain_core::bridge
