// The simulated world of the tests that run the application: a fresh HOME,
// macsim reset with simulated displays and the Accessibility trust, a
// headless deskapp backend whose app runs on a main-thread runner of its
// own, and the engine. Fixtures build their app and engine their own way on
// top of it and compose their tear-down from the steps below.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/engine/lock_requests.h"
#include "core/engine/shared_curtain_engine.h"
#include "deskapp/app.h"
#include "deskapp/headless.h"
#include "macsim/accessibility.h"
#include "models/temp_home.h"
#include "support/reset_world.h"
#include "support/sim_displays.h"

namespace sim_world {

using namespace std::chrono_literals;

// An engine identity with the usual file names.
inline curtain_core::engine::EngineConfig engine_config(std::string app_id = "com.test.curtain") {
  curtain_core::engine::EngineConfig config;
  config.app_id = std::move(app_id);
  config.config_file_name = "config.json";
  config.bridge_file_name = "bridge.json";
  return config;
}

// The hidden "main" window the engine emits to.
inline deskapp::WindowConfig hidden_main_window() {
  deskapp::WindowConfig main;
  main.label = "main";
  main.title = "HushCurtain";
  main.visible = false;
  return main;
}

// Holds the transition worker inside one job until opened (at the latest
// when destroyed), so that jobs submitted meanwhile wait behind it.
class WorkerGate {
 public:
  explicit WorkerGate(const curtain_core::engine::SharedCurtainEngine& engine) {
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
  WorkerGate(const WorkerGate&) = delete;
  WorkerGate& operator=(const WorkerGate&) = delete;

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

class SimWorld : public curtain_core::testing::TempHome {
 protected:
  explicit SimWorld(std::vector<SimDisplay> displays = two_displays())
      : displays_(std::move(displays)) {}

  void SetUp() override {
    TempHome::SetUp();
    reset_world();
    macsim::accessibility::control::set_trusted(true);
    set_sim_displays(displays_);
    sim_ = deskapp::HeadlessBackend::create();
  }

  // Ends any lock, stops the app, and then waits until nothing holds the
  // engine (the app may manage it).
  void TearDown() override {
    end_lock();
    stop_app();
    if (engine_) drop_engine();
    leave_world();
  }

  // ---- the steps of a tear-down ----
  // Ends a lock that is still on, while the app still runs.
  void end_lock() {
    if (!engine_ || !runner_) return;
    auto inner = engine_->inner()->lock();
    const bool locked = inner->locked;
    const auto number = inner->lock_number;
    inner.unlock();
    if (locked) {
      (void)engine_->unlock_screens(app_, number, curtain_core::Text("backend:method.test"));
    }
  }
  void stop_app() {
    runner_.reset();
    app_ = deskapp::App();
  }
  // Drops the engine and waits until its last handle (perhaps held by one
  // of its threads, such as the quit thread) is gone.
  void drop_engine(std::chrono::milliseconds limit = 15s) {
    std::weak_ptr<curtain_core::engine::EngineMutex> alive = engine_->inner();
    engine_.reset();
    EXPECT_TRUE(eventually([&] { return alive.expired(); }, limit))
        << "an engine thread kept the engine alive";
  }
  void leave_world() {
    sim_.reset();
    reset_world();
    TempHome::TearDown();
  }

  // ---- the app ----
  // Runs the app's loop on a thread of its own until the test ends.
  void run_app(deskapp::App app, deskapp::RunEventHandler on_run_event = {}) {
    app_ = std::move(app);
    runner_ = std::make_unique<deskapp::MainThreadRunner>(app_, std::move(on_run_event));
    ASSERT_TRUE(runner_->ready());
  }
  // Builds the app on the headless backend and runs it.
  void build_and_run(deskapp::Builder& builder, deskapp::Context context,
                     deskapp::RunEventHandler on_run_event = {}) {
    auto built = builder.backend(sim_->backend()).build(std::move(context));
    ASSERT_TRUE(built.ok()) << built.error().message;
    run_app(built.value(), std::move(on_run_event));
  }
  void build_and_run(deskapp::Builder&& builder, deskapp::Context context,
                     deskapp::RunEventHandler on_run_event = {}) {
    build_and_run(builder, std::move(context), std::move(on_run_event));
  }
  // A run-event handler that notes the app's exit request.
  deskapp::RunEventHandler exit_recorder() {
    return [this](const deskapp::App&, const deskapp::RunEvent& e) {
      if (e.kind == deskapp::RunEvent::Kind::kExitRequested) {
        exit_code_.store(e.exit_code);
        exit_requested_.store(true);
      }
    };
  }

  // Runs `work` on the main thread, waits for it and what it queued, and
  // answers what `work` answered.
  template <class F>
  auto on_main(F work) -> std::invoke_result_t<F> {
    auto result = app_.run_on_main_thread_and_wait(std::move(work), 5s);
    EXPECT_TRUE(result.ok()) << result.error().message;
    EXPECT_TRUE(sim_->settle().ok());
    if constexpr (!std::is_void_v<std::invoke_result_t<F>>) return std::move(result).value();
  }

  // A window as the backend shows it once the queued work is done.
  std::optional<deskapp::HeadlessWindowModel> window(const char* label) {
    EXPECT_TRUE(sim_->settle().ok());
    return sim_->window(label);
  }

  // The snapshots the main window received so far.
  std::vector<deskapp::ReceivedEvent> received_snapshots() {
    return sim_->events_named("main", curtain_core::engine::kSnapshotEvent);
  }
  // The same, once the queued work is done.
  std::vector<deskapp::ReceivedEvent> snapshots() {
    EXPECT_TRUE(sim_->settle().ok());
    return received_snapshots();
  }

  // ---- the engine ----
  bool locked() const { return engine_->inner()->lock()->locked; }
  std::string recovery_code() const {
    return engine_->inner()->lock()->disk.emergency_recovery_code;
  }
  curtain_core::Result<void> lock(std::optional<std::uint64_t> preview = std::nullopt,
                                  std::optional<std::vector<std::string>> ids = std::nullopt) {
    return curtain_core::lock_requests::wait(engine_->request_lock(app_, preview, std::move(ids)));
  }

  // Polls `condition` in real time until it holds; false once `limit`
  // passed.
  static bool eventually(const std::function<bool()>& condition,
                         std::chrono::milliseconds limit = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  std::vector<SimDisplay> displays_;
  std::shared_ptr<deskapp::HeadlessBackend> sim_;
  deskapp::App app_;
  std::unique_ptr<deskapp::MainThreadRunner> runner_;
  std::optional<curtain_core::engine::SharedCurtainEngine> engine_;
  std::atomic<bool> exit_requested_{false};
  std::atomic<int> exit_code_{-1};
};

}  // namespace sim_world
