#include "core/core_impl/curtain_provider.h"

namespace curtain_core::core_impl::curtain_provider {

std::optional<models::ResolvedCurtainContent> CoreUnifiedCurtainProvider::resolve_for_screen(
    const models::PhysicalDisplay& display, const models::CurtainSettings& settings) const {
  models::ResolvedCurtainContent c;
  c.screen_hardware_id = display.hardware_id;
  c.screen_name = display.name;
  c.mode = models::settings::core_modes::is_core_mode(settings.default_mode) ? settings.default_mode
                                                                             : kFallbackMode;
  c.solid_color_hex = settings.default_solid_color_hex;
  c.custom_image_data_url = settings.default_custom_image_data_url;
  c.image_fit = settings.default_image_fit;
  c.metadata = nlohmann::json::object(
      {{"transparentTintPct", static_cast<int>(settings.default_transparent_tint_pct)}});
  c.resolved_by = "core";
  return c;
}

}  // namespace curtain_core::core_impl::curtain_provider
