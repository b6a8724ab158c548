// Shared fixture of the tray, tray panel and shortcut tests: a fresh HOME, a
// simulated system with one display, a running headless app with a hidden
// main window and the global-shortcut plugin, and (optionally) an engine in
// the app's managed state.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/engine/lock_requests.h"
#include "core/engine/shared_curtain_engine.h"
#include "core/native/native_testing.h"
#include "core/platform/input_bridge.h"
#include "deskapp/app.h"
#include "deskapp/headless.h"
#include "macsim/accessibility.h"
#include "macsim/displays.h"
#include "macsim/world.h"
#include "models/temp_home.h"

namespace shell_test {

using namespace std::chrono_literals;
using curtain_core::Text;
using curtain_core::engine::SharedCurtainEngine;

inline void reset_world() {
  curtain_native::testing::reset_native_state();
  macsim::reset();
  curtain_core::platform::clear_hid_channel();
  curtain_core::platform::reset_agent_passthrough_counter();
}

// One simulated 1440 x 900 display.
inline void set_one_display() {
  macsim::displays::control::Display d;
  d.id = 1;
  d.bounds = {0, 0, 1440, 900};
  d.pixels_wide = 2880;
  d.uuid = "AAAAAAAA-0000-0000-0000-00000000000A";
  d.vendor = 0x610;
  d.model = 0xA001;
  d.builtin = true;
  d.main = true;
  macsim::displays::Screen s;
  s.screen_number = d.id;
  s.localized_name = "Display 1";
  s.frame = d.bounds;
  macsim::displays::control::set_displays({d});
  macsim::displays::control::set_screens({s});
}

// Holds the transition worker inside one job until released, so that a test
// can tell whether a job was queued behind it.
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

class ShellTest : public curtain_core::testing::TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    reset_world();
    macsim::accessibility::control::set_trusted(true);
    set_one_display();
    sim_ = deskapp::HeadlessBackend::create();
  }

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
    if (engine_) drop_engine();
    sim_.reset();
    reset_world();
    TempHome::TearDown();
  }

  // Starts the app; `with_engine` puts an engine into its managed state.
  // `extra` may add to the builder (hooks, more state).
  void start_app(bool with_engine = true,
                 const std::function<void(deskapp::Builder&)>& extra = {}) {
    deskapp::Context context;
    context.package.product_name = "HushCurtain";
    context.default_window_icon = icon_;
    deskapp::WindowConfig main;
    main.label = "main";
    main.title = "HushCurtain";
    main.visible = false;
    context.windows.push_back(main);

    deskapp::Builder builder;
    builder.backend(sim_->backend()).plugin_global_shortcut();
    if (with_engine) {
      curtain_core::engine::EngineConfig config;
      config.app_id = "com.test.curtain";
      config.config_file_name = "config.json";
      config.bridge_file_name = "bridge.json";
      engine_.emplace(SharedCurtainEngine::create(std::move(config)));
      builder.manage(*engine_);
    }
    if (extra) extra(builder);
    auto built = builder.build(std::move(context));
    ASSERT_TRUE(built.ok()) << built.error().message;
    app_ = built.value();
    runner_ = std::make_unique<deskapp::MainThreadRunner>(
        app_, [this](const deskapp::App& app, const deskapp::RunEvent& e) {
          if (run_hook_) run_hook_(app, e);
          if (e.kind == deskapp::RunEvent::Kind::kExitRequested) {
            exit_code_.store(e.exit_code);
            exit_requested_.store(true);
          }
        });
    ASSERT_TRUE(runner_->ready());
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

  bool locked() const { return engine_->inner()->lock()->locked; }

  // Sets the engine's locked flag without a lock: for checks that something
  // does nothing while locked.
  void set_locked_flag(bool on) { engine_->inner()->lock()->locked = on; }

  // Waits until every job queued so far has run.
  void flush_jobs() {
    auto reply = engine_->queue()->submit<int>([] { return 0; });
    ASSERT_TRUE(reply.wait().has_value());
    ASSERT_TRUE(sim_->settle().ok());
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

  std::optional<deskapp::HeadlessWindowModel> window(const char* label) {
    EXPECT_TRUE(sim_->settle().ok());
    return sim_->window(label);
  }

  // Drops the engine and waits until its last handle (perhaps held by one
  // of its threads, such as the quit thread) is gone.
  void drop_engine() {
    std::weak_ptr<curtain_core::engine::EngineMutex> alive = engine_->inner();
    engine_.reset();
    EXPECT_TRUE(eventually([&] { return alive.expired(); }, 15s))
        << "an engine thread kept the engine alive";
  }

  std::shared_ptr<deskapp::HeadlessBackend> sim_;
  deskapp::App app_;
  std::unique_ptr<deskapp::MainThreadRunner> runner_;
  std::optional<SharedCurtainEngine> engine_;
  std::optional<deskapp::Image> icon_ = deskapp::Image{{0x89, 'P', 'N', 'G'}, "image/png"};
  deskapp::RunEventHandler run_hook_;  // set before start_app
  std::atomic<bool> exit_requested_{false};
  std::atomic<int> exit_code_{-1};
};

}  // namespace shell_test
