// The background watcher: one thread that every 750 ms keeps the engine in
// step with the machine. It follows displays that come and go and reopens
// shields that no longer match them, ends preview locks when their time is
// up, locks after the configured idle time, gives the lock up when the
// system's own lock screen takes over, notices the Accessibility grant,
// retries the clean-up a failed unlock left behind, and refreshes what the
// sleep guards report. It never changes the lock itself: every transition
// it wants is a job on the transition queue.
//
// One cycle is callable on its own, on the engine's clock, so tests drive
// it without a thread:
//   engine::BackgroundWatcher<lock_requests::SystemParts> w(engine.downgrade(), app, parts);
//   w.cycle();
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "core/engine/display_changes.h"
#include "core/engine/extension_walk.h"
#include "core/engine/lock_requests.h"
#include "core/engine/lock_state.h"
#include "core/engine/methods.h"
#include "core/engine/shared_curtain_engine.h"
#include "core/engine/transitions.h"
#include "core/util/clock.h"

namespace curtain_core::engine {

inline constexpr std::chrono::milliseconds kWatcherPeriod{750};
// While idle persists and no full lock covers everything, the idle lock is
// asked for again at most this often.
inline constexpr std::chrono::seconds kIdleLockSpacing{30};

// The idle lock's bookkeeping: fires once the user has been idle for the
// configured time, counted from no earlier than the reference (the
// watcher's start, or the last moment a full lock was seen).
class IdleLockClock {
 public:
  explicit IdleLockClock(util::MonotonicTime reference) : reference_(reference) {}

  // One decision at `now`: whether to submit an idle lock.
  bool decide(util::MonotonicTime now, bool fully_locked, std::optional<std::uint32_t> minutes,
              std::optional<idle_time::IdleDuration> idle) {
    if (fully_locked) {
      reference_ = now;
      last_lock_.reset();
      return false;
    }
    if (!minutes || *minutes == 0 || !idle) return false;
    const auto since_reference = std::max(now - reference_, util::MonotonicTime::duration::zero());
    const auto effective = std::min<util::MonotonicTime::duration>(*idle, since_reference);
    // In whole minutes: the setting in nanoseconds would overflow for
    // settings past about 292 years.
    if (std::chrono::floor<std::chrono::minutes>(effective) < std::chrono::minutes(*minutes)) {
      last_lock_.reset();
      return false;
    }
    if (last_lock_ && now < *last_lock_ + kIdleLockSpacing) return false;
    last_lock_ = now;
    return true;
  }

 private:
  util::MonotonicTime reference_;
  std::optional<util::MonotonicTime> last_lock_;
};

template <lock_requests::WatcherParts P>
class BackgroundWatcher {
 public:
  BackgroundWatcher(WeakCurtainEngine engine, deskapp::App app, std::shared_ptr<P> parts)
      : engine_(std::move(engine)),
        app_(std::move(app)),
        parts_(std::move(parts)),
        idle_(util::monotonic_now()) {
    if (auto alive = engine_.upgrade()) {
      guards_ = walk::all_guards(alive->inner()->lock()->sleep_guards);
    }
  }

  // One cycle, without the wait before it. False (and nothing done) once
  // the engine is gone.
  bool cycle() {
    auto engine = engine_.upgrade();
    if (!engine) return false;
    run(*engine);
    return true;
  }

  // The thread's body: a cycle every `period` (measured from the end of the
  // previous one) until the engine is gone.
  void run_forever(std::chrono::milliseconds period) {
    while (wait_while_alive(period) && cycle()) {
    }
  }

 private:
  // What one look under the mutex found.
  struct Look {
    bool accessibility_changed = false;
    bool locked = false;
    std::uint64_t lock_number = 0;
    bool displays_changed = false;
    bool shields_outdated = false;
    bool preview_due = false;
    bool idle_lock = false;
    bool cleanup_due = false;
    bool tap_lost = false;
  };

  void run(const SharedCurtainEngine& engine) {
    // Reads that may take a while come first, without the mutex.
    const auto displays = parts_->connected_displays(app_);
    const bool trusted = parts_->accessibility_trusted();
    const auto idle = parts_->time_since_last_input();
    const bool tap_lost = lock_requests::input_tap_lost(*parts_);
    bool capabilities_changed = false;
    for (auto* guard : guards_) {
      capabilities_changed =
          guard->refresh_capability(util::monotonic_now()) || capabilities_changed;
    }

    const Look look = look_under_mutex(engine, displays, trusted, idle, tap_lost);
    Transitions<P> jobs(engine, parts_);

    if (look.accessibility_changed) {
      if (trusted) parts_->close_accessibility_guide();
      engine.broadcast_snapshot(app_);
    }
    if (look.locked && parts_->screen_locked()) {
      // The system's own lock screen took over: this lock is not needed.
      (void)lock_requests::wait(
          jobs.request_unlock(app_, look.lock_number, methods::system_lock()));
      return;
    }
    // An absence lock: covers every display, does nothing under the system
    // lock screen, and extends a partial or preview lock.
    if (look.idle_lock) (void)jobs.submit_lock(app_, std::nullopt, std::nullopt, true);
    if (look.preview_due) {
      (void)lock_requests::wait(jobs.end_preview(app_, look.lock_number));
      return;
    }

    // A lock whose tap was taken away goes on with focused shields.
    if (look.tap_lost) {
      (void)jobs.request_tap_fallback(app_, look.lock_number).wait();
      return;
    }
    // At most one shield update of the watcher is outstanding.
    if (pending_shield_update_ &&
        pending_shield_update_->poll() != transition::ReplyStatus::kPending) {
      pending_shield_update_.reset();
    }
    if (!pending_shield_update_ && look.shields_outdated) {
      pending_shield_update_ = jobs.request_shield_update(app_, look.lock_number);
    }
    if (pending_cleanup_ && pending_cleanup_->poll() != transition::ReplyStatus::kPending) {
      pending_cleanup_.reset();
    }
    if (!pending_cleanup_ && look.cleanup_due) pending_cleanup_ = jobs.request_cleanup_retry(app_);

    if ((look.displays_changed || capabilities_changed) && !look.accessibility_changed) {
      engine.broadcast_snapshot(app_);
    }
  }

  Look look_under_mutex(const SharedCurtainEngine& engine,
                        const std::vector<models::PhysicalDisplay>& displays, bool trusted,
                        std::optional<idle_time::IdleDuration> idle, bool tap_lost) {
    Look look;
    auto inner = engine.inner()->lock();
    if (trusted != inner->accessibility_granted) {
      look.accessibility_changed = true;
      inner->accessibility_granted = trusted;
      if (trusted && inner->lock_error &&
          inner->lock_error->key() == "backend:lock.inputUnavailable") {
        inner->lock_error.reset();
      }
    }
    const std::uint64_t now_ms = models::now_ms();
    look.locked = inner->locked;
    look.tap_lost = tap_lost && inner->locked && inner->tap_running;
    look.lock_number = inner->lock_number;
    look.displays_changed = display_changes::update(*inner, *parts_, displays);
    look.shields_outdated = lock_state::shields_outdated(*inner);
    look.preview_due =
        inner->preview_auto_unlock_at_ms && now_ms >= *inner->preview_auto_unlock_at_ms;
    const bool fully_locked =
        inner->locked && !inner->preview_auto_unlock_at_ms &&
        std::all_of(inner->known_displays.begin(), inner->known_displays.end(),
                    [&](const auto& d) { return lock_state::covered(*inner, d); });
    look.idle_lock = idle_.decide(util::monotonic_now(), fully_locked,
                                  inner->settings().idle_lock_minutes, idle);
    look.cleanup_due = !inner->locked && inner->cleanup_pending && !inner->cleanup_retry_running;
    return look;
  }

  // Waits `period` of real time in short slices; false as soon as the
  // engine is gone, so that dropping it never waits a whole period.
  bool wait_while_alive(std::chrono::milliseconds period) const {
    constexpr std::chrono::milliseconds kSlice{20};
    const auto end = std::chrono::steady_clock::now() + period;
    for (;;) {
      if (engine_.expired()) return false;
      const auto now = std::chrono::steady_clock::now();
      if (now >= end) return true;
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kSlice, end - now));
    }
  }

  WeakCurtainEngine engine_;
  deskapp::App app_;
  std::shared_ptr<P> parts_;
  IdleLockClock idle_;
  std::vector<traits::SleepGuard*> guards_;  // live as long as the engine
  std::optional<ShieldUpdateReply> pending_shield_update_;
  std::optional<LockReply> pending_cleanup_;
};

// Starts the watcher thread on the engine's helper threads; it ends once
// the engine is gone.
template <lock_requests::WatcherParts P>
void start_watcher_thread(const SharedCurtainEngine& engine, const deskapp::App& app,
                          std::shared_ptr<P> parts,
                          std::chrono::milliseconds period = kWatcherPeriod) {
  BackgroundWatcher<P> watcher(engine.downgrade(), app, std::move(parts));
  engine.threads()->spawn(
      [watcher = std::move(watcher), period]() mutable { watcher.run_forever(period); });
}

}  // namespace curtain_core::engine
