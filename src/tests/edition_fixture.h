// The edition's shell as its composition root builds it, on the headless
// backend over macsim's two simulated displays, with helpers to change the
// extension settings and to click and read the lock screen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "commands/shell_world.h"
#include "core/platform/shield_windows.h"
#include "macsim/event_tap.h"
#include "src/lib.h"

namespace apex_test {

using namespace shell_world;

inline deskapp::Context edition_test_context() {
  deskapp::Context context;
  context.package.product_name = "HushCurtain Apex";
  for (const char* label : {"main"}) {
    deskapp::WindowConfig window;
    window.label = label;
    window.visible = false;
    context.windows.push_back(window);
  }
  return context;
}

class EditionTest : public ShellWorld {
 protected:
  void start() {
    auto builder = hushcurtain_apex_lib::make_runtime_builder();
    builder.preferred_bridge_port = 0;  // tests run side by side
    auto built = std::move(builder).build(edition_test_context(), sim_->backend());
    ASSERT_TRUE(built.ok()) << built.error().message;
    engine_.emplace(built.value().engine);
    run_app(built.value().app, built.value().on_run_event);
  }

  // The lock screen's own clicks count only while no input tap runs.
  static void without_input_tap() {
    macsim::accessibility::control::set_trusted(false);
    macsim::event_tap::control::set_hid_stream_available(false);
  }

  void set_extension(const std::string& key, nlohmann::json value) {
    engine_->inner()->lock()->disk.settings.extensions[key] = std::move(value);
  }

  // Sent by the first display's lock screen, as the view sends it.
  Json click(const char* screen, double x, double y, double w = 1440, double h = 900) {
    const Json args = {{"screenHardwareId", screen},
                       {"localXNorm", x},
                       {"localYNorm", y},
                       {"screenW", w},
                       {"screenH", h}};
    return call(curtain_core::shield_windows::label(kDisplayA), "frontend_shield_click_input", args)
        .value();
  }

  // Leaves only the first display connected.
  static void unplug_all_but_first() { sim_world::set_sim_displays(sim_world::one_display()); }

  Json snapshot() { return call_main("get_snapshot").value(); }
};

}  // namespace apex_test
