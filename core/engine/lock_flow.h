// The lock transactions the transition worker runs: start a lock, extend it
// to more displays, reopen shields that no longer match the displays, end
// it, and retry the clean-up an end left unfinished. They alternate between
// short stretches under the engine mutex and platform work without it;
// only the worker runs them, so no two transactions interleave.
//
// The platform operations come through the type parameter: the application
// passes lock_requests::SystemParts, tests may pass their own.
#pragma once

#include <optional>
#include <vector>

#include "core/engine/display_changes.h"
#include "core/engine/engine_inner.h"
#include "core/engine/extension_walk.h"
#include "core/engine/lock_requests.h"
#include "core/engine/lock_state.h"
#include "core/platform/input_bridge.h"
#include "deskapp/app.h"

namespace curtain_core::lock_flow {

using lock_state::LockRequest;
using lock_state::LockStart;

// Stops the tap, removes the input channel, switches kiosk mode off and
// closes every shield; true when the tap stopped and the shields closed
// (every step is attempted either way).
template <lock_requests::LockParts P>
bool clear_leftovers(const deskapp::App& app, P& parts) {
  const bool stopped = parts.stop_input_tap();
  parts.set_hid_channel(std::nullopt);
  parts.set_kiosk_mode(false);
  const bool closed = parts.close_all_shields(app);
  return stopped && closed;
}

template <lock_requests::LockParts P>
Result<LockStart> lock(engine::EngineMutex& mutex, const deskapp::App& app, P& parts,
                       const LockRequest& request, platform::HidSender sender) {
  {
    auto inner = mutex.lock();
    if (inner->locked) return LockStart::kSkipped;
  }

  const bool cleared = clear_leftovers(app, parts);
  lock_state::GuardPlan guards;
  {
    auto inner = mutex.lock();
    if (!cleared) {
      inner->cleanup_pending = true;
      return util::Err{Text("backend:lock.notFinished")};
    }
    inner->cleanup_pending = false;
    guards.settings = inner->settings();
    guards.guards = engine::walk::guards_to_activate(inner->sleep_guards, guards.settings);
  }
  // What may wait long (an administrator prompt) happens here: without the
  // mutex, and before the tap starts swallowing the input the prompt needs.
  for (auto* guard : guards.guards) guard->prepare(guards.settings);

  LockStart start;
  {
    auto inner = mutex.lock();
    auto begun = lock_state::begin(*inner, parts, request, std::move(sender), guards);
    if (!begun.ok()) {
      // Nothing is locked (only this worker locks): undo what was prepared.
      engine::walk::deactivate_all(inner->sleep_guards);
      return util::Err{std::move(begun).error()};
    }
    start = begun.value();
  }
  if (start == LockStart::kSkipped) return start;

  const bool tap = start == LockStart::kStartedWithTap;
  if (!tap && request.targets.size() >= request.displays.size()) parts.set_kiosk_mode(true);

  if (!parts.show_shields(app, request.targets, tap)) {
    {
      auto inner = mutex.lock();
      lock_state::end(*inner, parts, std::nullopt);
    }
    const bool undone = clear_leftovers(app, parts);
    if (!undone) mutex.lock()->cleanup_pending = true;
    return util::Err{Text("backend:lock.shieldsFailed")};
  }

  mutex.lock()->locked_displays = request.targets;
  return start;
}

// Covers more displays with the running lock; answers whether anything
// visible changed. An extension turns a preview into an ordinary lock.
template <lock_requests::LockParts P>
Result<bool> extend(engine::EngineMutex& mutex, const deskapp::App& app, P& parts,
                    const LockRequest& request) {
  auto inner = mutex.lock();
  if (!inner->locked) return false;
  if (!inner->tap_running && !lock_requests::locks_without_tap(parts)) {
    return util::Err{Text("backend:lock.inputUnavailable")};
  }

  const bool was_preview = inner->preview_auto_unlock_at_ms.has_value();
  inner->preview_auto_unlock_at_ms.reset();

  if (!display_changes::same_displays(inner->known_displays, request.displays)) {
    display_changes::apply(*inner, parts, request.displays);
  }

  const std::vector<std::string> previous_ids = inner->locked_screen_ids;
  const bool previous_all = inner->all_displays_locked;
  lock_state::add_locked(*inner, request.targets);
  const auto covered = lock_state::covered_displays(*inner, request.displays);
  inner->all_displays_locked = covered.size() == request.displays.size() || previous_all;

  if (inner->locked_screen_ids == previous_ids) {
    return inner->all_displays_locked != previous_all || was_preview;
  }

  parts.sync_locked_display_rects(covered.size() < request.displays.size(), covered);
  const bool tap = inner->tap_running;
  inner.unlock();

  if (!tap) parts.set_kiosk_mode(covered.size() >= request.displays.size());
  if (parts.show_shields(app, covered, tap)) {
    mutex.lock()->locked_displays = covered;
    return true;
  }

  std::vector<models::PhysicalDisplay> restored;
  std::size_t known_count = 0;
  {
    auto again = mutex.lock();
    again->locked_screen_ids = previous_ids;
    again->all_displays_locked = previous_all;
    again->locked_displays.clear();
    restored = lock_state::covered_displays(*again, again->known_displays);
    known_count = again->known_displays.size();
    if (known_count > 0) parts.sync_locked_display_rects(restored.size() < known_count, restored);
  }
  if (!tap) parts.set_kiosk_mode(restored.size() >= known_count);
  (void)parts.show_shields(app, restored, tap);
  return util::Err{Text("backend:lock.extendFailed")};
}

// Reopens the shields of lock `lock_number` when they no longer match the
// covered known displays; answers whether it did.
template <lock_requests::LockParts P>
Result<bool> update_shields(engine::EngineMutex& mutex, const deskapp::App& app, P& parts,
                            std::uint64_t lock_number) {
  std::vector<models::PhysicalDisplay> covered;
  std::size_t known_count = 0;
  bool tap = false;
  {
    auto inner = mutex.lock();
    if (lock_number != inner->lock_number || !lock_state::shields_outdated(*inner)) return false;
    covered = lock_state::covered_displays(*inner, inner->known_displays);
    lock_state::add_locked(*inner, covered);
    known_count = inner->known_displays.size();
    tap = inner->tap_running;
  }
  if (!tap) parts.set_kiosk_mode(covered.size() >= known_count);
  if (parts.show_shields(app, covered, tap)) {
    mutex.lock()->locked_displays = covered;
    return true;
  }
  mutex.lock()->locked_displays.clear();
  return util::Err{Text("backend:lock.shieldsIncomplete")};
}

// Goes on with lock `lock_number` without its input tap, which was taken
// away: the tap stops and focused shields forward keys and clicks, as on a
// system without a tap. Answers whether it changed anything.
template <lock_requests::LockParts P>
Result<bool> go_on_without_tap(engine::EngineMutex& mutex, const deskapp::App& app, P& parts,
                               std::uint64_t lock_number) {
  if (!lock_requests::input_tap_lost(parts)) return false;  // given back meanwhile
  std::vector<models::PhysicalDisplay> covered;
  std::size_t known_count = 0;
  {
    auto inner = mutex.lock();
    if (!inner->locked || lock_number != inner->lock_number || !inner->tap_running) return false;
    inner->tap_running = false;
    covered = lock_state::covered_displays(*inner, inner->known_displays);
    known_count = inner->known_displays.size();
  }
  (void)parts.stop_input_tap();
  parts.set_hid_channel(std::nullopt);
  parts.sync_locked_display_rects(false, {});
  parts.set_kiosk_mode(covered.size() >= known_count);
  if (parts.show_shields(app, covered, false)) {
    mutex.lock()->locked_displays = covered;
    return true;
  }
  mutex.lock()->locked_displays.clear();  // the watcher opens them again
  return util::Err{Text("backend:lock.shieldsIncomplete")};
}

// Ends lock `lock_number` with the method; false when that lock is not the
// running one. The lock state ends even when the clean-up fails; the
// leftovers are then marked for retry_cleanup.
template <lock_requests::LockParts P>
Result<bool> unlock(engine::EngineMutex& mutex, const deskapp::App& app, P& parts,
                    std::uint64_t lock_number, const Text& method) {
  {
    auto inner = mutex.lock();
    if (!inner->locked || lock_number != inner->lock_number) return false;
    lock_state::end(*inner, parts, method);
  }
  if (clear_leftovers(app, parts)) return true;
  mutex.lock()->cleanup_pending = true;
  return util::Err{Text("backend:lock.cleanupFailed")};
}

// Tries again to stop the tap and close the shields that an ended lock
// left behind. Answers true when it cleared them now, false when nothing was
// pending or a lock runs (whose own start cleared them).
template <lock_requests::LockParts P>
Result<bool> retry_cleanup(engine::EngineMutex& mutex, const deskapp::App& app, P& parts) {
  {
    auto inner = mutex.lock();
    if (inner->locked || !inner->cleanup_pending) return false;
  }
  if (!clear_leftovers(app, parts)) return util::Err{Text("backend:lock.cleanupFailed")};
  auto inner = mutex.lock();
  if (inner->locked) return false;
  inner->cleanup_pending = false;
  return true;
}

}  // namespace curtain_core::lock_flow
