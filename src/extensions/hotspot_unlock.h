// Unlocks when the configured points of "apex.hotspot" are clicked in order
// on the locked displays. A stray first click costs nothing; a wrong click
// in the middle of a sequence is a failed attempt.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/engine/traits.h"
#include "src/extensions/ext_settings.h"

namespace hushcurtain_apex_lib::apex_impl {

inline constexpr const char* kHotspotStrategyId = "apex.hotspot_sequence";
inline constexpr const char* kHotspotNameKey = "apexBackend:plugin.hotspot";
inline constexpr const char* kHotspotWrongKey = "apexBackend:hotspot.wrong";
// A point's hit radius is never smaller than this.
inline constexpr double kMinHitRadius = 24;

// True when a click at (x, y), fractions of a `width` x `height` display,
// lies within the point's radius (at least kMinHitRadius) on its display.
bool hits_point(const HotspotPoint& point, const std::string& hardware_id, double x, double y,
                double width, double height);

// Called with the engine mutex held, which also guards `progress_`.
class HotspotUnlockStrategy final : public curtain_core::traits::UnlockStrategy {
 public:
  std::string id() const override { return kHotspotStrategyId; }
  curtain_core::Text display_name() const override { return curtain_core::Text(kHotspotNameKey); }
  std::string source() const override { return "apex"; }
  bool is_enabled(const curtain_core::models::CurtainSettings& settings) const override;
  void reset() override { progress_ = 0; }
  bool needs_pointer() const override { return true; }
  curtain_core::traits::UnlockOutcome on_pointer_click(
      const std::string& hardware_id, const curtain_core::traits::UnlockContext& context, double x,
      double y, double width, double height) override;
  std::optional<nlohmann::json> state_snapshot(
      const curtain_core::models::CurtainSettings& settings) const override;

  std::size_t progress() const { return progress_; }

 private:
  std::size_t progress_ = 0;  // points of the sequence already hit in order
};

}  // namespace hushcurtain_apex_lib::apex_impl
