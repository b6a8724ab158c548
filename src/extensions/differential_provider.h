// Gives every display its own cover: a display with an enabled override in
// "apex.differential_curtains" shows that override (a different cover, or a
// decoy), every other display the global cover of the settings. Always
// active and answering for every display, so the core provider behind it is
// never asked.
#pragma once

#include <optional>
#include <string>

#include "core/engine/traits.h"

namespace hushcurtain_apex_lib::apex_impl {

inline constexpr const char* kApexSource = "apex";
inline constexpr const char* kDifferentialProviderId = "apex.differential_and_decoy_curtains";
inline constexpr const char* kDifferentialProviderNameKey = "apexBackend:plugin.displayCurtains";

// Stateless; called with the engine mutex held.
class ApexDifferentialCurtainProvider final : public curtain_core::traits::CurtainContentProvider {
 public:
  std::string id() const override { return kDifferentialProviderId; }
  curtain_core::Text display_name() const override {
    return curtain_core::Text(kDifferentialProviderNameKey);
  }
  std::string source() const override { return kApexSource; }
  bool is_active(const curtain_core::models::CurtainSettings&) const override { return true; }
  std::optional<curtain_core::models::ResolvedCurtainContent> resolve_for_screen(
      const curtain_core::models::PhysicalDisplay& display,
      const curtain_core::models::CurtainSettings& settings) const override;
};

}  // namespace hushcurtain_apex_lib::apex_impl
