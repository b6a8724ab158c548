// CurtainRuntimeBuilder: the product's identity and extension points, carried
// into the engine and the application. A composition root takes a builder
// with the core defaults, assigns its identity, chains its extensions and
// hands it, with the generated application context, to run:
//
//   runtime::CurtainRuntimeBuilder builder;
//   builder.app_id = "hushcurtain-apex";
//   builder.with_default_extension("apex.hotspot", hotspot_defaults)
//       .with_unlock_strategy(std::make_unique<HotspotUnlockStrategy>());
//   return std::move(builder).run(std::move(context));
//
// run creates the engine, builds the application (the global-shortcut
// plugin; the engine and the extension slot as managed state; the setup
// hook; the IPC dispatcher; the window-event hook) and runs its event loop
// on the calling thread, which becomes the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/commands/registered_extension_rpc.h"
#include "core/engine/shared_curtain_engine.h"
#include "core/engine/traits.h"
#include "core/models/settings.h"
#include "deskapp/app.h"
#include "deskapp/backend.h"
#include "deskapp/context.h"

namespace curtain_core::runtime {

using commands::RegisteredExtensionRpc;

inline constexpr const char* kCoreAppId = "hushcurtain";
inline constexpr const char* kCoreProductName = "HushCurtain";
inline constexpr const char* kCoreConfigFileName = "config.json";
inline constexpr const char* kCoreBridgeFileName = "bridge.json";
inline constexpr std::uint16_t kCorePreferredBridgePort = 47833;

// An application built by CurtainRuntimeBuilder::build, not running yet:
// run its loop with `on_run_event` (App::run or a test's MainThreadRunner).
struct BuiltRuntime {
  deskapp::App app;
  engine::SharedCurtainEngine engine;
  deskapp::RunEventHandler on_run_event;
};

class CurtainRuntimeBuilder {
 public:
  // The core defaults: the identity above, the password unlock strategy, the
  // core content provider, the standard and the clamshell sleep guard (its
  // marker file in the data folder, which this resolves and so creates).
  CurtainRuntimeBuilder();
  CurtainRuntimeBuilder(CurtainRuntimeBuilder&&) noexcept;
  CurtainRuntimeBuilder& operator=(CurtainRuntimeBuilder&&) noexcept;
  ~CurtainRuntimeBuilder();

  // Identity, file names and port: assigned directly.
  std::string app_id = kCoreAppId;
  std::string product_name = kCoreProductName;
  std::string config_file_name = kCoreConfigFileName;
  std::string bridge_file_name = kCoreBridgeFileName;
  std::uint16_t preferred_bridge_port = kCorePreferredBridgePort;

  // Appends behind the strategies already listed.
  CurtainRuntimeBuilder& with_unlock_strategy(std::unique_ptr<traits::UnlockStrategy> strategy);
  // Inserts at the front: consulted before every provider listed so far.
  CurtainRuntimeBuilder& with_priority_curtain_provider(
      std::unique_ptr<traits::CurtainContentProvider> provider);
  // A later value for the same key replaces the earlier one.
  CurtainRuntimeBuilder& with_default_extension(std::string key, nlohmann::json value);
  // Replaces (and releases) any handler set before.
  CurtainRuntimeBuilder& with_extension_rpc(std::unique_ptr<traits::ExtensionRpcHandler> handler);

  const traits::StrategyList& unlock_strategies() const { return strategies_; }
  const traits::ProviderList& content_providers() const { return providers_; }
  const traits::GuardList& sleep_guards() const { return guards_; }
  const models::ExtensionMap& default_extensions() const { return default_extensions_; }
  const std::shared_ptr<traits::ExtensionRpcHandler>& extension_rpc() const { return rpc_; }

  // Creates the engine (the extension lists move into it) and builds the
  // application with `context` on `backend` (none: the framework's default
  // backend). Consumes the builder.
  deskapp::Result<BuiltRuntime> build(deskapp::Context context,
                                      std::shared_ptr<deskapp::Backend> backend = nullptr) &&;

  // build, then the event loop until the application exits; answers the
  // exit code. SIGTERM, SIGINT and SIGHUP quit like the tray's Quit while
  // the loop runs. When another instance already runs (it was asked to show
  // itself) this answers 0 at once; an application that cannot be built
  // otherwise ends the process with a fatal error.
  int run(deskapp::Context context) &&;

 private:
  traits::StrategyList strategies_;
  traits::ProviderList providers_;
  traits::GuardList guards_;
  models::ExtensionMap default_extensions_;
  std::shared_ptr<traits::ExtensionRpcHandler> rpc_;
};

}  // namespace curtain_core::runtime
