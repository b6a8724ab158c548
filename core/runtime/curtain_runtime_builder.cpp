#include "core/runtime/curtain_runtime_builder.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "core/commands/dispatcher.h"
#include "core/core_impl/clamshell.h"
#include "core/core_impl/curtain_provider.h"
#include "core/core_impl/password_unlock.h"
#include "core/core_impl/sleep_guard.h"
#include "core/models/disk.h"
#include "core/runtime/startup.h"
#include "core/runtime/termination_signals.h"
#include "core/tray/app_hooks.h"

namespace curtain_core::runtime {

CurtainRuntimeBuilder::CurtainRuntimeBuilder() {
  strategies_.push_back(std::make_unique<core_impl::password_unlock::PasswordUnlockStrategy>());
  providers_.push_back(std::make_unique<core_impl::curtain_provider::CoreUnifiedCurtainProvider>());
  guards_.push_back(std::make_unique<core_impl::sleep_guard::StandardSleepGuard>());
  guards_.push_back(std::make_unique<core_impl::clamshell::ClamshellSleepGuard>(
      core_impl::clamshell::marker_path_in(models::curtain_data_dir())));
}

CurtainRuntimeBuilder::CurtainRuntimeBuilder(CurtainRuntimeBuilder&&) noexcept = default;
CurtainRuntimeBuilder& CurtainRuntimeBuilder::operator=(CurtainRuntimeBuilder&&) noexcept = default;
CurtainRuntimeBuilder::~CurtainRuntimeBuilder() = default;

CurtainRuntimeBuilder& CurtainRuntimeBuilder::with_unlock_strategy(
    std::unique_ptr<traits::UnlockStrategy> strategy) {
  strategies_.push_back(std::move(strategy));
  return *this;
}

CurtainRuntimeBuilder& CurtainRuntimeBuilder::with_priority_curtain_provider(
    std::unique_ptr<traits::CurtainContentProvider> provider) {
  providers_.insert(providers_.begin(), std::move(provider));
  return *this;
}

CurtainRuntimeBuilder& CurtainRuntimeBuilder::with_default_extension(std::string key,
                                                                     nlohmann::json value) {
  default_extensions_.insert_or_assign(std::move(key), std::move(value));
  return *this;
}

CurtainRuntimeBuilder& CurtainRuntimeBuilder::with_extension_rpc(
    std::unique_ptr<traits::ExtensionRpcHandler> handler) {
  rpc_ = std::move(handler);
  return *this;
}

deskapp::Result<BuiltRuntime> CurtainRuntimeBuilder::build(
    deskapp::Context context, std::shared_ptr<deskapp::Backend> backend) && {
  engine::EngineConfig config;
  config.app_id = app_id;
  config.config_file_name = config_file_name;
  config.bridge_file_name = bridge_file_name;
  config.preferred_bridge_port = preferred_bridge_port;
  config.default_extensions = std::move(default_extensions_);
  config.strategies = std::move(strategies_);
  config.content_providers = std::move(providers_);
  config.sleep_guards = std::move(guards_);
  engine::SharedCurtainEngine engine = engine::SharedCurtainEngine::create(std::move(config));

  std::shared_ptr<traits::ExtensionRpcHandler> extension = std::move(rpc_);
  auto bridge = std::make_shared<AgentBridgeSlot>();

  deskapp::Builder app_builder;
  if (backend) app_builder.backend(std::move(backend));
  app_builder.plugin_global_shortcut()
      .manage(engine)
      .manage(RegisteredExtensionRpc{extension})
      .setup([engine, product_name = product_name, extension,
              bridge](const deskapp::App& app) -> deskapp::Status {
        CoreStartupSteps steps(app, engine, product_name, extension, bridge);
        run_startup(steps);
        return {};
      })
      .invoke_handler(&commands::dispatch)
      .on_window_event(&tray::on_window_event);

  auto app = app_builder.build(std::move(context));
  if (!app.ok()) return app.error();

  deskapp::RunEventHandler on_run_event = [bridge](const deskapp::App& running,
                                                   const deskapp::RunEvent& event) {
    tray::on_run_event(running, event);
    // The loop has ended: stop serving agents before the engine goes.
    if (event.kind == deskapp::RunEvent::Kind::kExit) bridge->bridge.reset();
  };
  return BuiltRuntime{std::move(app).value(), std::move(engine), std::move(on_run_event)};
}

int CurtainRuntimeBuilder::run(deskapp::Context context) && {
  auto built = std::move(*this).build(std::move(context));
  if (!built.ok()) {
    // Another instance runs and was asked to show itself: this launch has
    // done its work.
    if (built.error().code == deskapp::ErrorCode::kAlreadyRunning) return 0;
    std::fprintf(stderr, "fatal: the application could not be built: %s\n",
                 built.error().message.c_str());
    std::exit(101);
  }
  BuiltRuntime runtime = std::move(built).value();
  // A termination signal quits the way the tray's Quit does: the lock ends
  // and the shields close before the loop does.
  auto watch = TerminationSignalWatch::install(
      [app = runtime.app, engine = runtime.engine](int) { engine.request_quit(app); });
  if (!watch.ok()) std::fprintf(stderr, "warning: %s\n", watch.error().c_str());
  auto code = runtime.app.run(runtime.on_run_event);
  if (!code.ok()) {
    std::fprintf(stderr, "fatal: the application could not run: %s\n",
                 code.error().message.c_str());
    return 101;
  }
  return code.value();
}

}  // namespace curtain_core::runtime
