// The simulated world of the shell tests: a fresh HOME, macsim reset with two
// displays and the Accessibility trust, and helpers to call commands as a
// web view and to read what the views received. Shared by the command and
// the runtime tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

namespace shell_world {

using namespace std::chrono_literals;
using curtain_core::Text;
using curtain_core::engine::SharedCurtainEngine;
using deskapp::Json;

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
  const char* uuids[] = {kDisplayA, kDisplayB};
  for (std::uint32_t id = 1; id <= 2; ++id) {
    macsim::displays::control::Display d;
    d.id = id;
    d.bounds = {1440.0 * (id - 1), 0, 1440, 900};
    d.pixels_wide = 2880;
    d.uuid = uuids[id - 1];
    d.vendor = 0x610;
    d.model = 0xA000 + id;
    d.builtin = id == 1;
    d.main = id == 1;
    displays.push_back(d);
    macsim::displays::Screen s;
    s.screen_number = id;
    s.localized_name = "Display " + std::to_string(id);
    s.frame = d.bounds;
    screens.push_back(s);
  }
  macsim::displays::control::set_displays(std::move(displays));
  macsim::displays::control::set_screens(std::move(screens));
}

class ShellWorld : public curtain_core::testing::TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    reset_world();
    macsim::accessibility::control::set_trusted(true);
    set_two_displays();
    sim_ = deskapp::HeadlessBackend::create();
  }

  // Ends any lock, stops the app and waits until nothing holds the engine.
  void TearDown() override {
    if (engine_ && runner_) {
      auto inner = engine_->inner()->lock();
      const bool locked = inner->locked;
      const auto number = inner->lock_number;
      inner.unlock();
      if (locked) (void)engine_->unlock_screens(app_, number, Text("backend:method.test"));
    }
    runner_.reset();
    app_ = deskapp::App();
    if (engine_) {
      std::weak_ptr<curtain_core::engine::EngineMutex> alive = engine_->inner();
      engine_.reset();
      EXPECT_TRUE(eventually([&] { return alive.expired(); }, 15s))
          << "something kept the engine alive";
    }
    sim_.reset();
    reset_world();
    TempHome::TearDown();
  }

  // Runs the app's loop on a thread of its own until the test ends.
  void run_app(deskapp::App app, deskapp::RunEventHandler on_run_event = {}) {
    app_ = std::move(app);
    runner_ = std::make_unique<deskapp::MainThreadRunner>(app_, std::move(on_run_event));
    ASSERT_TRUE(runner_->ready());
  }

  // ---- the pages ----
  deskapp::IpcReply call(const std::string& label, const std::string& command,
                         Json args = Json::object()) {
    auto reply = sim_->invoke_and_wait(label, command, std::move(args), 10s);
    EXPECT_TRUE(reply.ok()) << command << ": " << (reply.ok() ? "" : reply.error().message);
    return reply.ok() ? reply.value() : deskapp::IpcReply{};
  }
  deskapp::IpcReply call_main(const std::string& command, Json args = Json::object()) {
    return call("main", command, std::move(args));
  }
  // The snapshots the main window received so far.
  std::size_t snapshots_received() {
    return sim_->events_named("main", curtain_core::engine::kSnapshotEvent).size();
  }
  Json last_snapshot() {
    auto events = sim_->events_named("main", curtain_core::engine::kSnapshotEvent);
    return events.empty() ? Json() : events.back().payload();
  }

  // ---- the engine ----
  bool locked() const { return engine_->inner()->lock()->locked; }
  void set_password(const std::string& password) {
    auto inner = engine_->inner()->lock();
    inner->disk.pin_hash = curtain_core::models::secrets::hash_secret(password);
    inner->disk.settings.unlock.has_pin_set = true;
  }
  std::string recovery_code() const {
    return engine_->inner()->lock()->disk.emergency_recovery_code;
  }
  curtain_core::Result<void> lock(std::optional<std::uint64_t> preview = std::nullopt) {
    return curtain_core::lock_requests::wait(engine_->request_lock(app_, preview, std::nullopt));
  }

  static bool eventually(const std::function<bool()>& condition,
                         std::chrono::milliseconds limit = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  std::shared_ptr<deskapp::HeadlessBackend> sim_;
  deskapp::App app_;
  std::unique_ptr<deskapp::MainThreadRunner> runner_;
  std::optional<SharedCurtainEngine> engine_;
};

// Holds the transition worker inside one job until destroyed, so that jobs
// submitted meanwhile wait behind it.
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
  ~WorkerGate() {
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      state_->open = true;
    }
    state_->changed.notify_all();
  }
  WorkerGate(const WorkerGate&) = delete;
  WorkerGate& operator=(const WorkerGate&) = delete;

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

// The JSON of a Text, as commands reject with it.
inline Json text_json(const std::string& key, Json params = Json()) {
  Json out = {{"key", key}};
  if (!params.is_null()) out["params"] = std::move(params);
  return out;
}

}  // namespace shell_world
