#include "src/lib.h"

#include <memory>
#include <utility>

#include "src/app_context.h"
#include "src/bluetooth/live/live_bluetooth.h"
#include "src/extensions/differential_provider.h"
#include "src/extensions/display_gate.h"
#include "src/extensions/ext_settings.h"
#include "src/extensions/hotspot_unlock.h"
#include "src/services/apex_rpc.h"
#include "src/services/services_manager.h"

namespace hushcurtain_apex_lib {

curtain_core::runtime::CurtainRuntimeBuilder make_runtime_builder() {
  curtain_core::runtime::CurtainRuntimeBuilder builder;
  builder.app_id = kAppId;
  builder.product_name = kProductName;
  builder.config_file_name = kConfigFileName;
  builder.bridge_file_name = kBridgeFileName;
  builder.preferred_bridge_port = kPreferredBridgePort;

  builder.with_default_extension(apex_impl::kDifferentialCurtainsKey,
                                 apex_impl::default_differential_config());
  builder.with_default_extension(apex_impl::kHotspotKey, apex_impl::default_hotspot_config());
  builder.with_default_extension(apex_impl::kDisplayGateKey,
                                 apex_impl::default_display_gate_config());
  // Behind the core password strategy: password, gate, hotspot.
  builder.with_unlock_strategy(std::make_unique<apex_impl::DisplayHardwareGate>());
  builder.with_unlock_strategy(std::make_unique<apex_impl::HotspotUnlockStrategy>());
  // In front of the core provider, which it then always answers for.
  builder.with_priority_curtain_provider(
      std::make_unique<apex_impl::ApexDifferentialCurtainProvider>());
  // The window lock and Bluetooth services answer the "apex.*" methods.
  builder.with_extension_rpc(
      std::make_unique<ApexRpc>(apex_services::ApexServicesManager::create()));
  return builder;
}

int run() {
  // The machine's Bluetooth feeds the away lock for the whole run.
  const auto bluetooth = apex_platform::bluetooth::start_live_bluetooth();
  curtain_core::runtime::CurtainRuntimeBuilder builder = make_runtime_builder();
  deskapp::Context context = create_context_on_own_thread();
  return std::move(builder).run(std::move(context));
}

}  // namespace hushcurtain_apex_lib
