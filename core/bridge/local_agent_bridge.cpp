#include "core/bridge/local_agent_bridge.h"

#include <unistd.h>

#include <string>
#include <system_error>
#include <utility>

#include "core/bridge/discovery_file.h"
#include "core/bridge/request_loop.h"

namespace curtain_core::bridge {

namespace {

struct BridgeIdentity {
  std::string token;
  std::string app_id;
  std::uint16_t preferred_port = 0;
  std::string bridge_file_name;
};

BridgeIdentity read_identity(const engine::SharedCurtainEngine& engine) {
  auto inner = engine.inner()->lock();
  return {inner->bridge_token, inner->app_id, inner->preferred_bridge_port,
          inner->bridge_file_name};
}

}  // namespace

std::unique_ptr<LocalAgentBridge> LocalAgentBridge::start(const engine::SharedCurtainEngine& engine,
                                                          const deskapp::App& app,
                                                          LoopbackServerOptions options) {
  BridgeIdentity identity = read_identity(engine);

  // The server falls back to a system-chosen port when the preferred one
  // cannot be bound (it is in use, say, by another instance).
  auto context = std::make_shared<const BridgeContext>(BridgeContext{app, identity.token, engine});
  BindResult bound = LoopbackHttpServer::bind(identity.preferred_port,
                                              serving_options(context, std::move(options)));
  if (!bound.server) return nullptr;
  std::shared_ptr<LoopbackHttpServer> server = std::move(bound.server);
  const std::uint16_t port = server->port();

  // The thread comes before the port and the files, so that a bridge that
  // cannot run leaves no trace of itself.
  LoopState state{*context, server};
  std::thread thread;
  try {
    thread = std::thread([state = std::move(state)] { serve_requests(state); });
  } catch (const std::system_error&) {
    server->stop();
    return nullptr;
  }

  engine.inner()->lock()->bridge_port = port;
  write_discovery_files(
      {port, identity.token, static_cast<std::uint32_t>(::getpid()), identity.app_id},
      identity.bridge_file_name);
  return std::unique_ptr<LocalAgentBridge>(new LocalAgentBridge(server, std::move(thread)));
}

LocalAgentBridge::LocalAgentBridge(std::shared_ptr<LoopbackHttpServer> server, std::thread thread)
    : server_(std::move(server)), thread_(std::move(thread)), port_(server_->port()) {}

LocalAgentBridge::~LocalAgentBridge() {
  if (!thread_.joinable()) return;
  server_->stop();
  thread_.join();
}

void LocalAgentBridge::detach() {
  if (thread_.joinable()) thread_.detach();
}

void start_local_agent_bridge(const engine::SharedCurtainEngine& engine, const deskapp::App& app) {
  if (auto bridge = LocalAgentBridge::start(engine, app)) bridge->detach();
}

}  // namespace curtain_core::bridge
