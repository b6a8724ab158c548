// Shared fixture of the engine tests: a fresh HOME, a clean simulated
// system with two displays and the Accessibility trust, a running headless
// app with its main window, and an engine built from test extensions.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/engine/lock_requests.h"
#include "core/engine/shared_curtain_engine.h"
#include "macsim/application.h"
#include "support/sim_world.h"
#include "test_extensions.h"

namespace engine_test {

using namespace std::chrono_literals;
using curtain_core::Result;
using curtain_core::Text;
using curtain_core::engine::SharedCurtainEngine;
using curtain_core::models::PhysicalDisplay;
using sim_world::reset_world;
using sim_world::set_sim_displays;
using sim_world::sim_display;

inline constexpr const char* kIdA = sim_world::kDisplayA;
inline constexpr const char* kIdB = sim_world::kDisplayB;
inline constexpr const char* kIdC = sim_world::kDisplayC;

class EngineTest : public sim_world::SimWorld {
 protected:
  void SetUp() override {
    SimWorld::SetUp();
    deskapp::Context context;
    context.windows.push_back(sim_world::hidden_main_window());
    ASSERT_NO_FATAL_FAILURE(build_and_run(deskapp::Builder(), std::move(context), exit_recorder()));
  }

  void TearDown() override {
    if (engine_) {
      const auto n = engine_->inner()->lock()->lock_number;
      if (engine_->inner()->lock()->locked) {
        (void)curtain_core::lock_requests::wait(
            engine_->request_unlock(app_, n, Text("backend:method.test")));
      }
      drop_engine(10s);
    }
    stop_app();
    leave_world();
  }

  // Builds the engine; the extensions default to one test provider.
  SharedCurtainEngine& make_engine(curtain_core::engine::EngineConfig config = {}) {
    const auto defaults = sim_world::engine_config();
    if (config.app_id.empty()) config.app_id = defaults.app_id;
    if (config.config_file_name.empty()) config.config_file_name = defaults.config_file_name;
    if (config.bridge_file_name.empty()) config.bridge_file_name = defaults.bridge_file_name;
    if (config.content_providers.empty()) {
      config.content_providers.push_back(std::make_unique<TestProvider>("test.provider", true));
    }
    engine_.emplace(SharedCurtainEngine::create(std::move(config)));
    return *engine_;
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

  bool main_window_visible() {
    auto w = window("main");
    return w && w->visible;
  }

  static std::uint64_t presentation_options() {
    return macsim::application::presentation_options();
  }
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
