// The start-up work of the setup hook, in its fixed order: the extension's
// own set-up (the edition registers its quick-lock shortcut there, so it
// wins a clash with the lock shortcut), the lock shortcut from the settings,
// the tray icon, the hidden tray panel, the engine's background watcher and
// the agent bridge. No step's failure stops the ones after it: the shortcut
// error is kept for the snapshot, the others are dropped or handled inside
// their modules.
#pragma once

#include <memory>
#include <string>

#include "core/bridge/local_agent_bridge.h"
#include "core/engine/shared_curtain_engine.h"
#include "core/engine/traits.h"
#include "deskapp/app.h"

namespace curtain_core::runtime {

class StartupSteps {
 public:
  virtual ~StartupSteps() = default;
  virtual void run_extension_setup() = 0;
  virtual void register_lock_shortcut() = 0;
  virtual void build_tray() = 0;
  virtual void build_tray_panel() = 0;
  virtual void start_background_watcher() = 0;
  virtual void start_agent_bridge() = 0;
};

// Runs the steps once, in the order above. Main thread.
void run_startup(StartupSteps& steps);

// The agent bridge of one run: started by the last start-up step, stopped
// when the event loop has ended (the run-event hook resets it). Main thread.
struct AgentBridgeSlot {
  std::unique_ptr<bridge::LocalAgentBridge> bridge;
};

// The steps as the application runs them.
class CoreStartupSteps : public StartupSteps {
 public:
  CoreStartupSteps(deskapp::App app, engine::SharedCurtainEngine engine, std::string product_name,
                   std::shared_ptr<traits::ExtensionRpcHandler> extension,
                   std::shared_ptr<AgentBridgeSlot> bridge);

  void run_extension_setup() override;
  void register_lock_shortcut() override;
  void build_tray() override;
  void build_tray_panel() override;
  void start_background_watcher() override;
  void start_agent_bridge() override;

 private:
  deskapp::App app_;
  engine::SharedCurtainEngine engine_;
  std::string product_name_;
  std::shared_ptr<traits::ExtensionRpcHandler> extension_;
  std::shared_ptr<AgentBridgeSlot> bridge_;
};

}  // namespace curtain_core::runtime
