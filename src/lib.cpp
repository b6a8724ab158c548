#include "src/lib.h"

#include <utility>

#include "src/app_context.h"

namespace hushcurtain_apex_lib {

curtain_core::runtime::CurtainRuntimeBuilder make_runtime_builder() {
  curtain_core::runtime::CurtainRuntimeBuilder builder;
  builder.app_id = kAppId;
  builder.product_name = kProductName;
  builder.config_file_name = kConfigFileName;
  builder.bridge_file_name = kBridgeFileName;
  builder.preferred_bridge_port = kPreferredBridgePort;

  // The edition's extensions join here, in this order, as they arrive:
  // 1. default extension settings "apex.differential_curtains", "apex.hotspot",
  //    "apex.display_gate" (with_default_extension);
  // 2. unlock strategies DisplayHardwareGate, then HotspotUnlockStrategy
  //    (with_unlock_strategy; the order becomes password, gate, hotspot);
  // 3. ApexDifferentialCurtainProvider (with_priority_curtain_provider; it
  //    then comes before the core provider);
  // 4. ApexServicesManager, wrapped in ApexRpc (with_extension_rpc).
  return builder;
}

int run() {
  curtain_core::runtime::CurtainRuntimeBuilder builder = make_runtime_builder();
  deskapp::Context context = create_context_on_own_thread();
  return std::move(builder).run(std::move(context));
}

}  // namespace hushcurtain_apex_lib
