// Shared fixture of the tray, tray panel and shortcut tests: a fresh HOME, a
// simulated system with one display, a running headless app with a hidden
// main window and the global-shortcut plugin, and (optionally) an engine in
// the app's managed state.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

#include "core/engine/shared_curtain_engine.h"
#include "support/sim_world.h"

namespace shell_test {

using namespace std::chrono_literals;
using curtain_core::Text;
using curtain_core::engine::SharedCurtainEngine;
using sim_world::WorkerGate;

class ShellTest : public sim_world::SimWorld {
 protected:
  ShellTest() : SimWorld(sim_world::one_display()) {}

  // Starts the app; `with_engine` puts an engine into its managed state.
  // `extra` may add to the builder (hooks, more state).
  void start_app(bool with_engine = true,
                 const std::function<void(deskapp::Builder&)>& extra = {}) {
    deskapp::Context context;
    context.package.product_name = "HushCurtain";
    context.default_window_icon = icon_;
    context.windows.push_back(sim_world::hidden_main_window());

    deskapp::Builder builder;
    builder.plugin_global_shortcut();
    if (with_engine) {
      engine_.emplace(SharedCurtainEngine::create(sim_world::engine_config()));
      builder.manage(*engine_);
    }
    if (extra) extra(builder);
    build_and_run(
        builder, std::move(context),
        [this, record_exit = exit_recorder()](const deskapp::App& app, const deskapp::RunEvent& e) {
          if (run_hook_) run_hook_(app, e);
          record_exit(app, e);
        });
  }

  // Sets the engine's locked flag without a lock: for checks that something
  // does nothing while locked.
  void set_locked_flag(bool on) { engine_->inner()->lock()->locked = on; }

  // Waits until every job queued so far has run.
  void flush_jobs() {
    auto reply = engine_->queue()->submit<int>([] { return 0; });
    ASSERT_TRUE(reply.wait().has_value());
    ASSERT_TRUE(sim_->settle().ok());
  }

  std::optional<deskapp::Image> icon_ = deskapp::Image{{0x89, 'P', 'N', 'G'}, "image/png"};
  deskapp::RunEventHandler run_hook_;  // set before start_app
};

}  // namespace shell_test
