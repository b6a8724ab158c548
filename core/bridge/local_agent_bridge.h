// Start-up of the local agent bridge: bind 127.0.0.1 on the preferred port
// (else a port the system picks), record the port in the engine (the
// snapshot's bridgePort), publish port and token in the discovery files and
// serve requests on a thread of its own.
//
//   // setup hook, last step: serves for the rest of the run
//   bridge::start_local_agent_bridge(engine, app);
//
//   // tests: a bridge that stops when the handle goes
//   auto bridge = bridge::LocalAgentBridge::start(engine, app);
//   ... bridge->port() ...
#pragma once

#include <cstdint>
#include <memory>
#include <thread>

#include "core/bridge/loopback_http_server.h"
#include "core/engine/shared_curtain_engine.h"
#include "deskapp/app.h"

namespace curtain_core::bridge {

class LocalAgentBridge {
 public:
  // Null when neither port can be bound or the thread cannot start; the
  // engine's bridge port then stays 0 and no file is written. Reads the
  // token, app id, preferred port and bridge file name from the engine.
  static std::unique_ptr<LocalAgentBridge> start(const engine::SharedCurtainEngine& engine,
                                                 const deskapp::App& app,
                                                 LoopbackServerOptions options = {});

  // Stops serving and joins the bridge thread (unless detached).
  ~LocalAgentBridge();
  LocalAgentBridge(const LocalAgentBridge&) = delete;
  LocalAgentBridge& operator=(const LocalAgentBridge&) = delete;

  std::uint16_t port() const { return port_; }

  // Leaves the bridge serving for the rest of the process; the thread owns
  // what it serves with, and nobody waits for it.
  void detach();

 private:
  LocalAgentBridge(std::shared_ptr<LoopbackHttpServer> server, std::thread thread);

  std::shared_ptr<LoopbackHttpServer> server_;
  std::thread thread_;
  std::uint16_t port_;
};

// Starts the bridge for the rest of the run. Reports nothing: without a
// port the run simply has no bridge. Call it once, from the setup hook.
void start_local_agent_bridge(const engine::SharedCurtainEngine& engine, const deskapp::App& app);

}  // namespace curtain_core::bridge
