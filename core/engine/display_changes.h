// How the engine follows displays that come and go: the known display
// list, the session's plug events, strategy-required screens, and the
// locked rectangles of a running lock. Runs with the engine mutex held.
#pragma once

#include <algorithm>
#include <vector>

#include "core/engine/engine_inner.h"
#include "core/engine/lock_requests.h"
#include "core/engine/lock_state.h"

namespace curtain_core::display_changes {

// Same displays (in any order, all fields equal) as the known ones.
bool same_displays(const std::vector<models::PhysicalDisplay>& known,
                   const std::vector<models::PhysicalDisplay>& connected);

// Records in the active session the displays that left (first) and those
// that joined since `previous`, judged by hardware id.
void record(engine::EngineInner& inner, const std::vector<models::PhysicalDisplay>& previous);

// Takes `connected` as the known displays, whether or not they changed.
template <lock_requests::LockParts P>
void apply(engine::EngineInner& inner, P& parts,
           const std::vector<models::PhysicalDisplay>& connected) {
  std::vector<models::PhysicalDisplay> previous = std::move(inner.known_displays);
  inner.known_displays = connected;
  if (inner.locked) {
    record(inner, previous);
    if (inner.all_displays_locked) lock_state::add_locked(inner, connected);
  }
  const bool had_missing = !inner.missing_bound_screens.empty();
  inner.missing_bound_screens = engine::compute_missing_bound_screens(inner);
  if (had_missing && inner.missing_bound_screens.empty()) inner.last_auth_error.reset();
  if (!connected.empty() && inner.locked) {
    const auto covered = lock_state::covered_displays(inner, connected);
    parts.sync_locked_display_rects(covered.size() < connected.size(), covered);
  }
}

// Follows the connected displays; false (and nothing changes) when they
// are the known ones.
template <lock_requests::LockParts P>
bool update(engine::EngineInner& inner, P& parts,
            const std::vector<models::PhysicalDisplay>& connected) {
  if (same_displays(inner.known_displays, connected)) return false;
  apply(inner, parts, connected);
  return true;
}

}  // namespace curtain_core::display_changes
