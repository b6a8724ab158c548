// The core's content provider: every display gets the same cover, taken
// from the default cover settings. It is the last provider in the list, so
// it answers for every display no earlier provider resolves.
#pragma once

#include <optional>
#include <string>

#include "core/engine/traits.h"

namespace curtain_core::core_impl::curtain_provider {

inline constexpr const char* kProviderId = "core.unified_curtain_content";
inline constexpr const char* kFallbackMode = "shader_aurora";

class CoreUnifiedCurtainProvider final : public traits::CurtainContentProvider {
 public:
  std::string id() const override { return kProviderId; }
  Text display_name() const override { return Text("backend:plugin.curtain"); }
  std::string source() const override { return "core"; }
  bool is_active(const models::CurtainSettings& /*settings*/) const override { return true; }
  // Always content: the default mode when the core draws it, else the
  // fallback mode; colour, image and fit copied unchanged.
  std::optional<models::ResolvedCurtainContent> resolve_for_screen(
      const models::PhysicalDisplay& display,
      const models::CurtainSettings& settings) const override;
};

}  // namespace curtain_core::core_impl::curtain_provider
