#include "core/runtime/startup.h"

#include <utility>

#include "core/shortcuts/lock_shortcut.h"
#include "core/tray/tray.h"
#include "core/tray_panel/tray_panel.h"

namespace curtain_core::runtime {

void run_startup(StartupSteps& steps) {
  steps.run_extension_setup();
  steps.register_lock_shortcut();
  steps.build_tray();
  steps.build_tray_panel();
  steps.start_background_watcher();
  steps.start_agent_bridge();
}

CoreStartupSteps::CoreStartupSteps(deskapp::App app, engine::SharedCurtainEngine engine,
                                   std::string product_name,
                                   std::shared_ptr<traits::ExtensionRpcHandler> extension,
                                   std::shared_ptr<AgentBridgeSlot> bridge)
    : app_(std::move(app)),
      engine_(std::move(engine)),
      product_name_(std::move(product_name)),
      extension_(std::move(extension)),
      bridge_(std::move(bridge)) {}

void CoreStartupSteps::run_extension_setup() {
  if (extension_) extension_->on_setup(app_, engine_);
}

void CoreStartupSteps::register_lock_shortcut() {
  // Reads the stored shortcut and keeps the outcome as the shortcut error;
  // the engine lock is released around the registration.
  shortcuts::register_stored_lock_shortcut(app_, engine_);
}

void CoreStartupSteps::build_tray() {
  (void)tray::build(app_, product_name_, &tray_panel::toggle);
}

void CoreStartupSteps::build_tray_panel() {
  (void)tray_panel::build(app_);
}

void CoreStartupSteps::start_background_watcher() {
  engine_.start_background_watcher(app_);
}

void CoreStartupSteps::start_agent_bridge() {
  // Without a port the run simply has no bridge.
  if (bridge_) bridge_->bridge = bridge::LocalAgentBridge::start(engine_, app_);
}

}  // namespace curtain_core::runtime
