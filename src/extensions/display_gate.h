// Holds every unlock back while a required display is missing: the display
// bound in "apex.display_gate" and, while the hotspot unlock is on, every
// display that carries a hotspot point. It takes no input; the engine refuses
// unlocks through required_screens.
#pragma once

#include <string>
#include <vector>

#include "core/engine/traits.h"

namespace hushcurtain_apex_lib::apex_impl {

inline constexpr const char* kDisplayGateId = "apex.display_hardware_gate";
inline constexpr const char* kDisplayGateNameKey = "apexBackend:plugin.displayGate";

// Stateless; called with the engine mutex held.
class DisplayHardwareGate final : public curtain_core::traits::UnlockStrategy {
 public:
  std::string id() const override { return kDisplayGateId; }
  curtain_core::Text display_name() const override {
    return curtain_core::Text(kDisplayGateNameKey);
  }
  std::string source() const override { return "apex"; }
  bool is_enabled(const curtain_core::models::CurtainSettings& settings) const override;
  // The bound display first, then the hotspot displays, each id once.
  std::vector<curtain_core::traits::RequiredScreen> required_screens(
      const curtain_core::models::CurtainSettings& settings) const override;
  void reset() override {}
  std::optional<nlohmann::json> state_snapshot(
      const curtain_core::models::CurtainSettings&) const override {
    return nlohmann::json::object();
  }
};

}  // namespace hushcurtain_apex_lib::apex_impl
