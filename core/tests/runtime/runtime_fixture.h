// Fixture of the runtime tests: the whole shell as CurtainRuntimeBuilder
// builds it, on the headless backend, with a small context (a visible
// "main" window and a default icon) and an extension handler that records
// what the application looked like when its set-up ran.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands/shell_world.h"
#include "core/engine/traits.h"
#include "core/models/disk.h"
#include "core/runtime/curtain_runtime_builder.h"
#include "core/shortcuts/accelerator.h"
#include "core/tray/tray.h"
#include "core/tray_panel/tray_panel.h"

namespace runtime_test {

using namespace shell_world;
using curtain_core::TextOrWords;
using curtain_core::runtime::CurtainRuntimeBuilder;
namespace traits = curtain_core::traits;

inline deskapp::Shortcut combination(std::string_view accelerator) {
  auto parsed = curtain_core::shortcuts::parse(accelerator);
  return parsed.ok() && parsed.value() ? *parsed.value() : deskapp::Shortcut{};
}

// What an extension saw when its on_setup ran.
struct SetupView {
  int calls = 0;
  bool lock_shortcut_registered = false;
  bool tray_built = false;
  bool panel_built = false;
  std::uint16_t bridge_port = 0;
};

class RecordingExtension final : public traits::ExtensionRpcHandler {
 public:
  // Runs inside on_setup, after the view is recorded.
  std::function<void(const deskapp::App&)> during_setup;
  std::atomic<bool>* destroyed = nullptr;

  ~RecordingExtension() override {
    if (destroyed) destroyed->store(true);
  }
  void on_setup(const deskapp::App& app, const SharedCurtainEngine& engine) override {
    std::lock_guard<std::mutex> lock(mutex_);
    view_.calls++;
    const std::string shortcut = engine.inner()->lock()->settings().global_shortcut;
    view_.lock_shortcut_registered = app.global_shortcut().is_registered(combination(shortcut));
    view_.tray_built = app.tray_by_id(curtain_core::tray::kTrayId).has_value();
    view_.panel_built = app.get_webview_window(curtain_core::tray_panel::kPanelLabel).has_value();
    view_.bridge_port = engine.inner()->lock()->bridge_port;
    if (during_setup) during_setup(app);
  }
  curtain_core::util::Result<nlohmann::json, TextOrWords> handle_rpc(
      const deskapp::App&, const SharedCurtainEngine&, const std::string& method,
      const nlohmann::json&) override {
    return nlohmann::json{{"handled", method}};
  }
  SetupView view() {
    std::lock_guard<std::mutex> lock(mutex_);
    return view_;
  }

 private:
  std::mutex mutex_;
  SetupView view_;
};

inline const deskapp::Image kIcon{{0x89, 'P', 'N', 'G', 1}, "image/png"};

inline deskapp::Context test_context() {
  deskapp::Context context;
  context.package.product_name = "HushCurtain Test";
  deskapp::WindowConfig main;
  main.label = "main";
  main.title = "HushCurtain Test";
  context.windows.push_back(main);
  context.default_window_icon = kIcon;
  return context;
}

class RuntimeTest : public ShellWorld {
 protected:
  // Builds and runs the shell from `builder`.
  void start(CurtainRuntimeBuilder builder) {
    auto built = std::move(builder).build(test_context(), sim_->backend());
    ASSERT_TRUE(built.ok()) << built.error().message;
    engine_.emplace(built.value().engine);
    run_app(built.value().app, built.value().on_run_event);
  }

  // A builder with the test identity and, unless told otherwise, a
  // recording extension.
  CurtainRuntimeBuilder test_builder(bool with_extension = true) {
    CurtainRuntimeBuilder builder;
    builder.app_id = "com.test.runtime";
    builder.product_name = "HushCurtain Test";
    builder.config_file_name = "config-test.json";
    builder.bridge_file_name = "bridge-test.json";
    builder.preferred_bridge_port = 0;  // any free port
    if (with_extension) {
      auto extension = std::make_unique<RecordingExtension>();
      extension_ = extension.get();
      builder.with_extension_rpc(std::move(extension));
    }
    return builder;
  }

  // Writes the config file the engine will load, with this lock shortcut.
  void store_lock_shortcut(const std::string& accelerator) {
    auto disk = curtain_core::models::PersistedDiskData::default_for_file("config-test.json", {});
    disk.settings.global_shortcut = accelerator;
    ASSERT_TRUE(disk.save().ok());
  }

  RecordingExtension* extension_ = nullptr;  // owned by the application
};

}  // namespace runtime_test
