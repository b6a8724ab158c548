// ApexRpc: the edition's extension RPC handler; it hands both entry points
// to the services.
#pragma once

#include <string>

#include "core/engine/traits.h"
#include "src/services/services_manager.h"

namespace hushcurtain_apex_lib {

class ApexRpc final : public curtain_core::traits::ExtensionRpcHandler {
 public:
  explicit ApexRpc(apex_services::ApexServicesManager services) : services_(std::move(services)) {}

  void on_setup(const deskapp::App& app,
                const curtain_core::engine::SharedCurtainEngine& engine) override {
    services_.on_setup(app, engine);
  }
  curtain_core::util::Result<nlohmann::json, curtain_core::TextOrWords> handle_rpc(
      const deskapp::App& app, const curtain_core::engine::SharedCurtainEngine& engine,
      const std::string& method, const nlohmann::json& params) override {
    return services_.handle_rpc(app, engine, method, params);
  }

  const apex_services::ApexServicesManager& services() const { return services_; }

 private:
  apex_services::ApexServicesManager services_;
};

}  // namespace hushcurtain_apex_lib
