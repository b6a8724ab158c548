#include "src/extensions/display_gate.h"

#include <algorithm>

#include "src/extensions/ext_settings.h"

namespace hushcurtain_apex_lib::apex_impl {

using curtain_core::traits::RequiredScreen;

namespace {
bool gate_enabled(const DisplayGateExtConfig& gate, const HotspotExtConfig& hotspot) {
  if (!gate.strict_unplug_lockdown) return false;
  if (gate.bound_verification_screen_id) return true;  // the empty id binds too
  return hotspot.enabled && !hotspot.points.empty();
}
}  // namespace

bool DisplayHardwareGate::is_enabled(const curtain_core::models::CurtainSettings& settings) const {
  return gate_enabled(read_ext<DisplayGateExtConfig>(settings),
                      read_ext<HotspotExtConfig>(settings));
}

std::vector<RequiredScreen> DisplayHardwareGate::required_screens(
    const curtain_core::models::CurtainSettings& settings) const {
  const auto gate = read_ext<DisplayGateExtConfig>(settings);
  const auto hotspot = read_ext<HotspotExtConfig>(settings);
  std::vector<RequiredScreen> out;
  if (!gate_enabled(gate, hotspot)) return out;
  if (const auto& bound = gate.bound_verification_screen_id) {
    out.push_back({*bound, gate.bound_verification_screen_name.value_or(*bound)});
  }
  if (hotspot.enabled) {
    for (const auto& point : hotspot.points) {
      const bool listed = std::any_of(out.begin(), out.end(), [&](const RequiredScreen& r) {
        return r.hardware_id == point.screen_hardware_id;
      });
      if (!listed) out.push_back({point.screen_hardware_id, point.screen_name});
    }
  }
  return out;
}

}  // namespace hushcurtain_apex_lib::apex_impl
