#include "core/engine/lock_state.h"

namespace curtain_core::lock_state {

std::uint64_t preview_deadline(std::uint64_t now_ms, std::uint64_t preview_seconds) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  if (preview_seconds > kMax / 1000) return kMax;
  const std::uint64_t span = preview_seconds * 1000;
  return span > kMax - now_ms ? kMax : now_ms + span;
}

bool covered(const engine::EngineInner& inner, const models::PhysicalDisplay& display) {
  if (inner.all_displays_locked) return true;
  return std::find(inner.locked_screen_ids.begin(), inner.locked_screen_ids.end(),
                   display.hardware_id) != inner.locked_screen_ids.end();
}

std::vector<models::PhysicalDisplay> covered_displays(
    const engine::EngineInner& inner, const std::vector<models::PhysicalDisplay>& displays) {
  std::vector<models::PhysicalDisplay> out;
  for (const auto& d : displays) {
    if (covered(inner, d)) out.push_back(d);
  }
  return out;
}

void add_locked(engine::EngineInner& inner, const std::vector<models::PhysicalDisplay>& displays) {
  for (const auto& d : displays) {
    if (std::find(inner.locked_screen_ids.begin(), inner.locked_screen_ids.end(), d.hardware_id) ==
        inner.locked_screen_ids.end()) {
      inner.locked_screen_ids.push_back(d.hardware_id);
    }
  }
}

bool shields_outdated(const engine::EngineInner& inner) {
  if (!inner.locked || inner.known_displays.empty()) return false;
  const auto want = covered_displays(inner, inner.known_displays);
  if (want.size() != inner.locked_displays.size()) return true;
  for (const auto& d : want) {
    if (std::find(inner.locked_displays.begin(), inner.locked_displays.end(), d) ==
        inner.locked_displays.end()) {
      return true;
    }
  }
  return false;
}

models::AwaySessionSummary new_session(std::uint64_t now_ms) {
  models::AwaySessionSummary s;
  s.started_at_ms = now_ms;
  return s;
}

}  // namespace curtain_core::lock_state
