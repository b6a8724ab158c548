// A running bridge on a real engine: a fresh HOME, a simulated system with
// two displays, a headless app with its main window, the engine, and the
// bridge on a system-chosen loopback port. Tests talk to it over HTTP.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/raw_http_client.h"
#include "core/bridge/local_agent_bridge.h"
#include "core/bridge/token_check.h"
#include "core/engine/lock_requests.h"
#include "core/engine/shared_curtain_engine.h"
#include "core/models/secrets.h"
#include "core/native/native_testing.h"
#include "core/platform/input_bridge.h"
#include "deskapp/app.h"
#include "deskapp/headless.h"
#include "macsim/accessibility.h"
#include "macsim/displays.h"
#include "macsim/world.h"
#include "models/temp_home.h"

namespace bridge_test {

using namespace std::chrono_literals;
using curtain_core::Text;
using curtain_core::bridge::LocalAgentBridge;
using curtain_core::engine::SharedCurtainEngine;

inline constexpr const char* kDisplayA = "AAAAAAAA-0000-0000-0000-00000000000A";
inline constexpr const char* kDisplayB = "BBBBBBBB-0000-0000-0000-00000000000B";

inline void reset_world() {
  curtain_native::testing::reset_native_state();
  macsim::reset();
  curtain_core::platform::clear_hid_channel();
  curtain_core::platform::reset_agent_passthrough_counter();
}

// Two 1440 x 900 displays side by side; the first is the built-in one.
inline void set_two_displays() {
  std::vector<macsim::displays::control::Display> displays;
  std::vector<macsim::displays::Screen> screens;
  const char* ids[] = {kDisplayA, kDisplayB};
  for (std::uint32_t n = 1; n <= 2; ++n) {
    macsim::displays::control::Display d;
    d.id = n;
    d.bounds = {1440.0 * (n - 1), 0, 1440, 900};
    d.pixels_wide = 2880;
    d.uuid = ids[n - 1];
    d.vendor = 0x610;
    d.model = 0xA000 + n;
    d.builtin = n == 1;
    d.main = n == 1;
    macsim::displays::Screen s;
    s.screen_number = n;
    s.localized_name = "Display " + std::to_string(n);
    s.frame = d.bounds;
    displays.push_back(d);
    screens.push_back(s);
  }
  macsim::displays::control::set_displays(std::move(displays));
  macsim::displays::control::set_screens(std::move(screens));
}

// Holds the transition worker inside one job until opened, so that a test
// can keep a lock or unlock job waiting.
class WorkerGate {
 public:
  explicit WorkerGate(const SharedCurtainEngine& engine) {
    auto state = state_;
    reply_ = engine.queue()->submit<int>([state] {
      std::unique_lock<std::mutex> lock(state->mutex);
      state->entered = true;
      state->changed.notify_all();
      state->changed.wait(lock, [&] { return state->open; });
      return 0;
    });
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->changed.wait(lock, [&] { return state_->entered; });
  }
  ~WorkerGate() { open(); }
  void open() {
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      state_->open = true;
    }
    state_->changed.notify_all();
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
  curtain_core::transition::ReplyReceiver<int> reply_;
};

// A reply with its body parsed (null when it is not JSON).
struct Reply {
  unsigned status = 0;
  std::string body;
  nlohmann::json json;
};

class BridgeTest : public curtain_core::testing::TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    reset_world();
    macsim::accessibility::control::set_trusted(true);
    set_two_displays();
    sim_ = deskapp::HeadlessBackend::create();
    deskapp::Context context;
    context.package.product_name = "HushCurtain";
    deskapp::WindowConfig main;
    main.label = "main";
    main.title = "HushCurtain";
    main.visible = false;
    context.windows.push_back(main);
    auto built = deskapp::Builder().backend(sim_->backend()).build(std::move(context));
    ASSERT_TRUE(built.ok()) << built.error().message;
    app_ = built.value();
    runner_ = std::make_unique<deskapp::MainThreadRunner>(app_);
    ASSERT_TRUE(runner_->ready());
    if (start_in_set_up_) {
      make_engine();
      start_bridge();
    }
  }

  void TearDown() override {
    bridge_.reset();
    if (engine_) {
      auto inner = engine_->inner()->lock();
      const bool locked = inner->locked;
      const auto number = inner->lock_number;
      inner.unlock();
      if (locked) (void)engine_->unlock_screens(app_, number, Text("backend:method.test"));
      drop_engine();
    }
    runner_.reset();
    app_ = deskapp::App();
    sim_.reset();
    reset_world();
    TempHome::TearDown();
  }

  SharedCurtainEngine& make_engine(std::uint16_t preferred_port = 0) {
    curtain_core::engine::EngineConfig config;
    config.app_id = "hushcurtain";
    config.config_file_name = "config.json";
    config.bridge_file_name = "bridge.json";
    config.preferred_bridge_port = preferred_port;
    engine_.emplace(SharedCurtainEngine::create(std::move(config)));
    return *engine_;
  }

  void start_bridge() {
    bridge_ = LocalAgentBridge::start(*engine_, app_);
    ASSERT_TRUE(bridge_);
    token_ = engine_->inner()->lock()->bridge_token;
  }

  void drop_engine() {
    std::weak_ptr<curtain_core::engine::EngineMutex> alive = engine_->inner();
    engine_.reset();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!alive.expired() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(alive.expired()) << "a thread kept the engine alive";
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
  std::string recovery_code() { return engine_->inner()->lock()->disk.emergency_recovery_code; }
  bool locked() { return engine_->inner()->lock()->locked; }
  std::vector<std::string> locked_ids() { return engine_->inner()->lock()->locked_screen_ids; }
  curtain_core::models::AgentLiveStatus agent_card() {
    return engine_->inner()->lock()->agent_status;
  }
  curtain_core::Result<void> lock_now() {
    return curtain_core::lock_requests::wait(
        engine_->request_lock(app_, std::nullopt, std::nullopt));
  }
  void unlock_now() {
    const auto number = engine_->inner()->lock()->lock_number;
    ASSERT_TRUE(engine_->unlock_screens(app_, number, Text("backend:method.test")).ok());
  }

  // Snapshot events the main window received so far.
  std::size_t snapshot_events() {
    EXPECT_TRUE(sim_->settle().ok());
    return sim_->events_named("main", curtain_core::engine::kSnapshotEvent).size();
  }

  static nlohmann::json error_key(std::string_view key) { return {{"key", key}}; }

  bool start_in_set_up_ = true;
  std::shared_ptr<deskapp::HeadlessBackend> sim_;
  deskapp::App app_;
  std::unique_ptr<deskapp::MainThreadRunner> runner_;
  std::optional<SharedCurtainEngine> engine_;
  std::unique_ptr<LocalAgentBridge> bridge_;
  std::string token_;
};

}  // namespace bridge_test
