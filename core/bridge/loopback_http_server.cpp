#include "core/bridge/loopback_http_server.h"

#include <system_error>
#include <utility>

#include "core/bridge/detail/server_core.h"

namespace curtain_core::bridge {

BindResult LoopbackHttpServer::bind(std::uint16_t preferred_port, LoopbackServerOptions options) {
  auto core = std::make_shared<detail::ServerCore>(std::move(options));
  std::string error = core->listen(preferred_port);
  if (!error.empty() && preferred_port != 0) error = core->listen(0);
  if (!error.empty()) return {nullptr, "cannot listen on 127.0.0.1: " + error};

  std::thread io_thread;
  try {
    io_thread = std::thread([core] { core->run(); });
  } catch (const std::system_error& e) {
    return {nullptr, std::string("cannot start the HTTP thread: ") + e.what()};
  }
  std::unique_ptr<LoopbackHttpServer> server(new LoopbackHttpServer(core, core->bound_port()));
  server->io_thread_ = std::move(io_thread);
  return {std::move(server), {}};
}

LoopbackHttpServer::LoopbackHttpServer(std::shared_ptr<detail::ServerCore> core, std::uint16_t port)
    : core_(std::move(core)), port_(port) {}

LoopbackHttpServer::~LoopbackHttpServer() {
  stop();
  if (io_thread_.joinable()) {
    if (io_thread_.get_id() == std::this_thread::get_id()) {
      io_thread_.detach();
    } else {
      io_thread_.join();
    }
  }
}

std::optional<HttpExchange> LoopbackHttpServer::next() {
  return core_->take(std::nullopt);
}

std::optional<HttpExchange> LoopbackHttpServer::next_for(std::chrono::milliseconds timeout) {
  return core_->take(timeout);
}

void LoopbackHttpServer::stop() {
  core_->stop();
}

}  // namespace curtain_core::bridge
