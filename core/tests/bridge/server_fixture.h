// A loopback server on a system-chosen port with short time-outs, driven
// from the test thread as the bridge thread would drive it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

#include "core/bridge/loopback_http_server.h"

namespace bridge_test {

using namespace std::chrono_literals;
using curtain_core::bridge::HttpExchange;
using curtain_core::bridge::LoopbackHttpServer;
using curtain_core::bridge::LoopbackServerOptions;

inline LoopbackServerOptions fast_options() {
  LoopbackServerOptions options;
  options.head_timeout = 5s;
  options.idle_timeout = 5s;
  options.body_timeout = 2s;
  options.write_timeout = 2s;
  options.linger_timeout = 1s;
  return options;
}

class HttpTransportTest : public ::testing::Test {
 protected:
  void SetUp() override { start(fast_options()); }

  void start(LoopbackServerOptions options) {
    server_.reset();
    auto bound = LoopbackHttpServer::bind(0, options);
    ASSERT_TRUE(bound.server) << bound.error;
    server_ = std::move(bound.server);
  }

  std::uint16_t port() const { return server_->port(); }

  // The next queued request, waiting at most a few seconds.
  std::optional<HttpExchange> take() { return server_->next_for(5s); }

  // True when no request reaches the consumer for a while.
  bool nothing_queued(std::chrono::milliseconds wait = 200ms) { return !server_->next_for(wait); }

  std::unique_ptr<LoopbackHttpServer> server_;
};

}  // namespace bridge_test
