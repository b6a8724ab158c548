#include <algorithm>
#include <cstdint>
#include <limits>
#include <variant>

#include "core/native/services.h"
#include "macsim/power.h"

namespace {
constexpr std::int32_t kFullCharge = 100;
}

extern "C" int32_t hush_macos_get_battery_percent(bool* on_ac) {
  namespace pw = macsim::power;
  if (on_ac) *on_ac = true;
  const auto info = pw::copy_power_sources_info();
  if (!info) return kFullCharge;
  const auto list = pw::copy_power_sources_list(*info);
  if (!list) return kFullCharge;
  const macsim::Dictionary* description = nullptr;
  for (std::size_t source : *list) {  // the first described source only
    description = pw::get_power_source_description(*info, source);
    if (description) break;
  }
  if (!description) return kFullCharge;

  if (const auto* state = macsim::find_value(*description, "Power Source State"); state && on_ac) {
    // Only the text "AC Power" means on AC; a state of any other kind does not.
    const auto* text = std::get_if<std::string>(state);
    *on_ac = text != nullptr && *text == "AC Power";
  }
  const auto* current_value = macsim::find_value(*description, "Current Capacity");
  const auto* max_value = macsim::find_value(*description, "Max Capacity");
  if (!current_value || !max_value) return kFullCharge;
  std::int32_t current = kFullCharge;
  std::int32_t maximum = kFullCharge;
  macsim::number_as_int32(*current_value, &current);
  macsim::number_as_int32(*max_value, &maximum);
  if (maximum <= 0) return kFullCharge;
  // Not clamped to 100 (a battery may report more), but kept inside 32 bits.
  const std::int64_t percent = std::int64_t{current} * 100 / maximum;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      percent, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}
