// A running bridge on a real engine: a fresh HOME, a simulated system with
// two displays, a headless app with its main window, the engine, and the
// bridge on a system-chosen loopback port. Tests talk to it over HTTP.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/raw_http_client.h"
#include "core/bridge/local_agent_bridge.h"
#include "core/bridge/token_check.h"
#include "core/engine/shared_curtain_engine.h"
#include "core/models/secrets.h"
#include "support/sim_world.h"

namespace bridge_test {

using namespace std::chrono_literals;
using curtain_core::Text;
using curtain_core::bridge::LocalAgentBridge;
using curtain_core::engine::SharedCurtainEngine;
using sim_world::kDisplayA;
using sim_world::kDisplayB;
using sim_world::WorkerGate;

// A reply with its body parsed (null when it is not JSON).
struct Reply {
  unsigned status = 0;
  std::string body;
  nlohmann::json json;
};

class BridgeTest : public sim_world::SimWorld {
 protected:
  void SetUp() override {
    SimWorld::SetUp();
    deskapp::Context context;
    context.package.product_name = "HushCurtain";
    context.windows.push_back(sim_world::hidden_main_window());
    ASSERT_NO_FATAL_FAILURE(build_and_run(deskapp::Builder(), std::move(context)));
    if (start_in_set_up_) {
      make_engine();
      start_bridge();
    }
  }

  void TearDown() override {
    bridge_.reset();
    end_lock();
    if (engine_) drop_engine(10s);
    stop_app();
    leave_world();
  }

  SharedCurtainEngine& make_engine(std::uint16_t preferred_port = 0) {
    auto config = sim_world::engine_config("hushcurtain");
    config.preferred_bridge_port = preferred_port;
    engine_.emplace(SharedCurtainEngine::create(std::move(config)));
    return *engine_;
  }

  void start_bridge() {
    bridge_ = LocalAgentBridge::start(*engine_, app_, bridge_options_);
    ASSERT_TRUE(bridge_);
    token_ = engine_->inner()->lock()->bridge_token;
  }

  std::uint16_t port() const { return bridge_->port(); }
  std::string token_line() const {
    return std::string(curtain_core::bridge::kTokenHeader) + ": " + token_;
  }

  // One request on a connection of its own, with the right token unless
  // `header_lines` is given.
  Reply call(std::string_view method, std::string_view target, std::string_view body = {},
             std::optional<std::vector<std::string>> header_lines = std::nullopt) {
    RawHttpClient client(port());
    EXPECT_TRUE(client.connected());
    std::vector<std::string> lines =
        header_lines ? *header_lines : std::vector<std::string>{token_line()};
    EXPECT_TRUE(client.send(make_request(method, target, std::move(lines), body)));
    return receive(client, method != "HEAD");
  }

  static Reply receive(RawHttpClient& client, bool expect_body = true) {
    auto response = client.read_response(10s, expect_body);
    if (!response) {
      ADD_FAILURE() << "no reply";
      return {};
    }
    Reply reply{response->status, response->body, nullptr};
    reply.json = nlohmann::json::parse(reply.body, nullptr, /*allow_exceptions=*/false);
    return reply;
  }

  Reply post(std::string_view target, std::string_view body) { return call("POST", target, body); }

  // ---- engine state ----
  void set_password(std::string_view password) {
    auto inner = engine_->inner()->lock();
    inner->disk.pin_hash = curtain_core::models::secrets::hash_secret(password);
  }
  std::string pin_hash() { return engine_->inner()->lock()->disk.pin_hash; }
  std::vector<std::string> locked_ids() { return engine_->inner()->lock()->locked_screen_ids; }
  curtain_core::models::AgentLiveStatus agent_card() {
    return engine_->inner()->lock()->agent_status;
  }
  curtain_core::Result<void> lock_now() { return lock(); }
  void unlock_now() {
    const auto number = engine_->inner()->lock()->lock_number;
    ASSERT_TRUE(engine_->unlock_screens(app_, number, Text("backend:method.test")).ok());
  }

  // Snapshot events the main window received so far.
  std::size_t snapshot_events() { return snapshots().size(); }

  static nlohmann::json error_key(std::string_view key) { return {{"key", key}}; }

  bool start_in_set_up_ = true;
  curtain_core::bridge::LoopbackServerOptions bridge_options_;
  std::unique_ptr<LocalAgentBridge> bridge_;
  std::string token_;
};

}  // namespace bridge_test
