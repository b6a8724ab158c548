#include "src/extensions/hotspot_unlock.h"

#include <algorithm>
#include <cmath>

#include "src/extensions/ext_settings.h"

namespace hushcurtain_apex_lib::apex_impl {

using curtain_core::traits::UnlockOutcome;

bool hits_point(const HotspotPoint& point, const std::string& hardware_id, double x, double y,
                double width, double height) {
  if (point.screen_hardware_id != hardware_id) return false;
  const double distance = std::hypot((x - point.x_norm) * width, (y - point.y_norm) * height);
  return std::max(point.radius_px, kMinHitRadius) >= distance;
}

bool HotspotUnlockStrategy::is_enabled(
    const curtain_core::models::CurtainSettings& settings) const {
  const auto config = read_ext<HotspotExtConfig>(settings);
  return config.enabled && !config.points.empty();
}

UnlockOutcome HotspotUnlockStrategy::on_pointer_click(
    const std::string& hardware_id, const curtain_core::traits::UnlockContext& context, double x,
    double y, double width, double height) {
  // The engine asks only while enabled, so the switch is not read again.
  const auto points = read_ext<HotspotExtConfig>(context.settings).points;
  const std::size_t n = points.size();
  if (n == 0) return UnlockOutcome::ignored();
  if (progress_ >= n) progress_ = 0;  // the list shrank since the last click
  const std::size_t next = progress_;
  if (hits_point(points[next], hardware_id, x, y, width, height)) {
    if (next + 1 < n) {
      progress_ = next + 1;
      return UnlockOutcome::progress();
    }
    progress_ = 0;
    return UnlockOutcome::unlocked(curtain_core::Text(kHotspotNameKey));
  }
  if (next == 0) return UnlockOutcome::ignored();  // a stray click before the first point
  if (hits_point(points[0], hardware_id, x, y, width, height)) {
    progress_ = 1;  // starting over from the first point
    return UnlockOutcome::progress();
  }
  progress_ = 0;
  return UnlockOutcome::failed(curtain_core::Text(kHotspotWrongKey));
}

std::optional<nlohmann::json> HotspotUnlockStrategy::state_snapshot(
    const curtain_core::models::CurtainSettings& settings) const {
  const auto config = read_ext<HotspotExtConfig>(settings);
  if (!config.enabled || config.points.empty()) return std::nullopt;
  return nlohmann::json::object({{"progress", progress_}, {"total", config.points.size()}});
}

}  // namespace hushcurtain_apex_lib::apex_impl
