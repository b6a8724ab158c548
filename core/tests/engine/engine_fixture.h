// Shared fixture of the engine tests: a fresh HOME, a clean simulated
// system with two displays and the Accessibility trust, a running headless
// app with its main window, and an engine built from test extensions.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/engine/lock_requests.h"
#include "core/engine/shared_curtain_engine.h"
#include "core/native/native_testing.h"
#include "core/platform/input_bridge.h"
#include "deskapp/app.h"
#include "deskapp/headless.h"
#include "macsim/accessibility.h"
#include "macsim/application.h"
#include "macsim/displays.h"
#include "macsim/world.h"
#include "models/temp_home.h"
#include "test_extensions.h"

namespace engine_test {

using namespace std::chrono_literals;
using curtain_core::Result;
using curtain_core::Text;
using curtain_core::engine::SharedCurtainEngine;
using curtain_core::models::PhysicalDisplay;

inline constexpr const char* kIdA = "AAAAAAAA-0000-0000-0000-00000000000A";
inline constexpr const char* kIdB = "BBBBBBBB-0000-0000-0000-00000000000B";
inline constexpr const char* kIdC = "CCCCCCCC-0000-0000-0000-00000000000C";

// A simulated display: id n, `width` points wide, placed at x.
inline macsim::displays::control::Display sim_display(std::uint32_t id, const char* uuid, double x,
                                                      double width = 1440, double height = 900) {
  macsim::displays::control::Display d;
  d.id = id;
  d.bounds = {x, 0, width, height};
  d.pixels_wide = static_cast<std::size_t>(width * 2);
  d.uuid = uuid;
  d.vendor = 0x610;
  d.model = 0xA000 + id;
  d.builtin = id == 1;
  d.main = id == 1;
  return d;
}

inline void reset_world() {
  curtain_native::testing::reset_native_state();
  macsim::reset();
  curtain_core::platform::clear_hid_channel();
  curtain_core::platform::reset_agent_passthrough_counter();
}

class EngineTest : public curtain_core::testing::TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    reset_world();
    macsim::accessibility::control::set_trusted(true);
    set_sim_displays({sim_display(1, kIdA, 0), sim_display(2, kIdB, 1440)});

    sim_ = deskapp::HeadlessBackend::create();
    deskapp::Context context;
    deskapp::WindowConfig main;
    main.label = "main";
    main.title = "HushCurtain";
    main.visible = false;
    context.windows.push_back(main);
    auto built = deskapp::Builder().backend(sim_->backend()).build(std::move(context));
    ASSERT_TRUE(built.ok()) << built.error().message;
    app_ = built.value();
    runner_ = std::make_unique<deskapp::MainThreadRunner>(
        app_, [this](const deskapp::App&, const deskapp::RunEvent& e) {
          if (e.kind == deskapp::RunEvent::Kind::kExitRequested) exit_requested_.store(true);
        });
    ASSERT_TRUE(runner_->ready());
  }

  void TearDown() override {
    if (engine_) {
      const auto n = engine_->inner()->lock()->lock_number;
      if (engine_->inner()->lock()->locked) {
        (void)curtain_core::lock_requests::wait(
            engine_->request_unlock(app_, n, Text("backend:method.test")));
      }
      drop_engine();
    }
    runner_.reset();
    app_ = deskapp::App();
    sim_.reset();
    reset_world();
    TempHome::TearDown();
  }

  // Builds the engine; the extensions default to one test provider.
  SharedCurtainEngine& make_engine(curtain_core::engine::EngineConfig config = {}) {
    if (config.app_id.empty()) config.app_id = "com.test.curtain";
    if (config.config_file_name.empty()) config.config_file_name = "config.json";
    if (config.bridge_file_name.empty()) config.bridge_file_name = "bridge.json";
    if (config.content_providers.empty()) {
      config.content_providers.push_back(std::make_unique<TestProvider>("test.provider", true));
    }
    engine_.emplace(SharedCurtainEngine::create(std::move(config)));
    return *engine_;
  }

  // Drops the engine and waits until its last handle (perhaps held by one
  // of its threads) is gone.
  void drop_engine() {
    std::weak_ptr<curtain_core::engine::EngineMutex> alive = engine_->inner();
    engine_.reset();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!alive.expired() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(alive.expired()) << "an engine thread kept the engine alive";
  }

  static void set_sim_displays(std::vector<macsim::displays::control::Display> displays) {
    std::vector<macsim::displays::Screen> screens;
    for (const auto& d : displays) {
      macsim::displays::Screen s;
      s.screen_number = d.id;
      s.localized_name = "Display " + std::to_string(d.id);
      s.frame = d.bounds;
      screens.push_back(s);
    }
    macsim::displays::control::set_displays(std::move(displays));
    macsim::displays::control::set_screens(std::move(screens));
  }

  Result<void> lock(std::optional<std::uint64_t> preview = std::nullopt,
                    std::optional<std::vector<std::string>> ids = std::nullopt) {
    return curtain_core::lock_requests::wait(engine_->request_lock(app_, preview, std::move(ids)));
  }
  Result<void> absence_lock(std::optional<std::vector<std::string>> ids = std::nullopt) {
    return curtain_core::lock_requests::wait(engine_->request_absence_lock(app_, std::move(ids)));
  }
  Result<void> unlock(std::optional<std::uint64_t> number = std::nullopt,
                      Text method = Text("backend:method.password")) {
    const std::uint64_t n = number ? *number : engine_->inner()->lock()->lock_number;
    return engine_->unlock_screens(app_, n, std::move(method));
  }

  // Shield windows open now.
  std::vector<std::string> shields() {
    EXPECT_TRUE(sim_->settle().ok());
    std::vector<std::string> out;
    for (const auto& l : sim_->window_labels()) {
      if (l.starts_with("curtain-shield-")) out.push_back(l);
    }
    return out;
  }

  // Snapshots the main window received.
  std::vector<deskapp::ReceivedEvent> snapshots() {
    EXPECT_TRUE(sim_->settle().ok());
    return sim_->events_named("main", curtain_core::engine::kSnapshotEvent);
  }

  bool main_window_visible() {
    EXPECT_TRUE(sim_->settle().ok());
    auto w = sim_->window("main");
    return w && w->visible;
  }

  static std::uint64_t presentation_options() {
    return macsim::application::presentation_options();
  }

  std::shared_ptr<deskapp::HeadlessBackend> sim_;
  deskapp::App app_;
  std::unique_ptr<deskapp::MainThreadRunner> runner_;
  std::atomic<bool> exit_requested_{false};
  std::optional<SharedCurtainEngine> engine_;
};

inline std::string shield_label(const char* id) {
  return std::string("curtain-shield-") + [&] {
    std::string s(id);
    for (auto& c : s) {
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
    }
    return s.substr(0, 40);
  }();
}

}  // namespace engine_test
