// The bookkeeping of a lock inside EngineInner: starting and ending it, the
// covered rule, and the away session. Every function here runs with the
// engine mutex held.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/engine/engine_inner.h"
#include "core/engine/extension_walk.h"
#include "core/engine/lock_requests.h"
#include "core/models/session.h"
#include "core/platform/input_bridge.h"

namespace curtain_core::lock_state {

// What one lock start asks for.
struct LockRequest {
  std::optional<std::uint64_t> preview_seconds;   // none: an ordinary lock
  std::vector<models::PhysicalDisplay> displays;  // connected when the request was made
  std::vector<models::PhysicalDisplay> targets;   // to cover
  double cursor_x = 0;
  double cursor_y = 0;
};

enum class LockStart {
  kSkipped,           // a lock was already active; nothing done
  kStartedWithTap,    // the input tap runs
  kStartedWithoutTap  // a preview runs without the input tap
};

// The sleep guards a lock start activates: exactly those prepared for it,
// with the settings they were prepared with, even when the settings have
// changed since (a save while the administrator prompt was open).
struct GuardPlan {
  std::vector<traits::SleepGuard*> guards;
  models::CurtainSettings settings;
};

// now + seconds * 1000, saturating at the largest time.
std::uint64_t preview_deadline(std::uint64_t now_ms, std::uint64_t preview_seconds);

// A display is covered when the lock covers every display or lists it.
bool covered(const engine::EngineInner& inner, const models::PhysicalDisplay& display);
std::vector<models::PhysicalDisplay> covered_displays(
    const engine::EngineInner& inner, const std::vector<models::PhysicalDisplay>& displays);

// Appends the hardware ids not yet locked, in the given order.
void add_locked(engine::EngineInner& inner, const std::vector<models::PhysicalDisplay>& displays);

// Locked, displays known, and the covered known displays are not exactly
// the displays whose shields were last opened.
bool shields_outdated(const engine::EngineInner& inner);

// Opens the session that a lock start records into.
models::AwaySessionSummary new_session(std::uint64_t now_ms);

// Starts a lock: pushes the locked rectangles, installs the input channel,
// resets the agent counter and starts the tap (with the mutex held, as the
// tap needs the channel before its first event), then sets the lock state,
// resets the strategies, activates the planned guards and opens the session.
template <lock_requests::LockParts P>
Result<LockStart> begin(engine::EngineInner& inner, P& parts, const LockRequest& request,
                        platform::HidSender sender, const GuardPlan& guards) {
  if (inner.locked) return LockStart::kSkipped;

  const bool partial = request.targets.size() < request.displays.size();
  parts.sync_locked_display_rects(partial, request.targets);
  parts.set_hid_channel(std::move(sender));
  parts.reset_agent_passthrough_counter();
  const bool tap = parts.start_input_tap();
  if (!tap) {
    parts.set_hid_channel(std::nullopt);
    // No tap reads the rectangles now; leave none behind for a later one.
    parts.sync_locked_display_rects(false, {});
    if (!request.preview_seconds && !lock_requests::locks_without_tap(parts)) {
      return util::Err{Text("backend:lock.inputUnavailable")};
    }
  }

  inner.known_displays = request.displays;
  inner.locked = true;
  inner.lock_number += 1;
  inner.locked_screen_ids.clear();
  for (const auto& t : request.targets) {
    if (std::find(inner.locked_screen_ids.begin(), inner.locked_screen_ids.end(), t.hardware_id) ==
        inner.locked_screen_ids.end()) {
      inner.locked_screen_ids.push_back(t.hardware_id);
    }
  }
  inner.all_displays_locked = request.targets.size() >= request.displays.size();
  inner.locked_displays.clear();

  const std::uint64_t now = models::now_ms();
  inner.locked_at_ms = now;
  inner.preview_auto_unlock_at_ms =
      request.preview_seconds ? std::optional(preview_deadline(now, *request.preview_seconds))
                              : std::nullopt;

  inner.tap_running = tap;
  inner.pin_modal_visible = !inner.settings().unlock.stealth_blind_pin;
  inner.last_auth_error.reset();
  inner.cursor_x = request.cursor_x;
  inner.cursor_y = request.cursor_y;

  engine::walk::reset_all(inner.strategies);
  inner.missing_bound_screens = engine::compute_missing_bound_screens(inner);

  auto session = new_session(now);
  auto report = engine::walk::activate_guards(guards.guards, guards.settings);
  for (auto& note : report.notes) session.push_event("sleep_guard_activated", std::move(note));
  if (report.error) inner.last_auth_error = std::move(report.error);

  inner.active_session = std::move(session);
  return tap ? LockStart::kStartedWithTap : LockStart::kStartedWithoutTap;
}

// Ends the lock state. With a method the session gets its end and the
// "unlocked" event and, unless the lock was a preview, enters the history
// and becomes the last completed session; without one it is discarded.
template <lock_requests::LockParts P>
void end(engine::EngineInner& inner, P& parts, const std::optional<Text>& method) {
  inner.locked = false;
  inner.locked_screen_ids.clear();
  inner.locked_displays.clear();
  inner.all_displays_locked = false;
  inner.tap_running = false;
  inner.pin_modal_visible = false;
  inner.locked_at_ms.reset();
  const bool was_preview = inner.preview_auto_unlock_at_ms.has_value();
  inner.preview_auto_unlock_at_ms.reset();
  inner.last_auth_error.reset();

  engine::walk::reset_all(inner.strategies);
  engine::walk::deactivate_all(inner.sleep_guards);

  std::optional<models::AwaySessionSummary> session = std::move(inner.active_session);
  inner.active_session.reset();
  if (!session || !method) return;

  const std::uint64_t now = models::now_ms();
  session->ended_at_ms = now;
  session->agent_synthetic_events_passed = parts.agent_passthrough_count();
  session->push_event("unlocked", Text("backend:history.unlocked").with("method", *method));
  if (was_preview) return;

  inner.history.add(*session, now);
  inner.last_completed_session = std::move(session);
}

}  // namespace curtain_core::lock_state
