#include "src/extensions/differential_provider.h"

#include "src/extensions/ext_settings.h"

namespace hushcurtain_apex_lib::apex_impl {

std::optional<curtain_core::models::ResolvedCurtainContent>
ApexDifferentialCurtainProvider::resolve_for_screen(
    const curtain_core::models::PhysicalDisplay& display,
    const curtain_core::models::CurtainSettings& settings) const {
  const auto config = read_ext<DifferentialCurtainsConfig>(settings);
  curtain_core::models::ResolvedCurtainContent c;
  c.screen_hardware_id = display.hardware_id;
  c.screen_name = display.name;  // the current name, not the one stored with an override
  bool show_hud = config.show_agent_hud_on_default;
  const auto found = config.screen_overrides.find(display.hardware_id);
  if (found != config.screen_overrides.end() && found->second.enabled_custom_appearance) {
    const ScreenConfigOverride& o = found->second;
    c.mode = o.mode;  // passed on unchecked: decoy and other ids reach the view as stored
    c.solid_color_hex = o.solid_color_hex;
    c.custom_image_data_url =
        o.custom_image_data_url ? o.custom_image_data_url : settings.default_custom_image_data_url;
    c.image_fit = o.image_fit;
    show_hud = o.show_agent_hud;
  } else {
    c.mode = settings.default_mode;
    c.solid_color_hex = settings.default_solid_color_hex;
    c.custom_image_data_url = settings.default_custom_image_data_url;
    c.image_fit = settings.default_image_fit;
  }
  c.metadata = nlohmann::json::object(
      {{"showAgentHud", show_hud},
       {"transparentTintPct", static_cast<unsigned>(settings.default_transparent_tint_pct)}});
  c.resolved_by = kApexSource;
  return c;
}

}  // namespace hushcurtain_apex_lib::apex_impl
