// The transition jobs and transactions of the engine, over any platform
// parts. SharedCurtainEngine uses them with lock_requests::SystemParts;
// tests build them around their own parts to reach failures the real
// platform cannot be made to show.
//
//   engine::Transitions<FakeParts> t(engine, fake);
//   auto reply = t.submit_lock(app, std::nullopt, std::nullopt, false);
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "core/engine/lock_flow.h"
#include "core/engine/lock_requests.h"
#include "core/engine/methods.h"
#include "core/engine/pointer_feed.h"
#include "core/engine/shared_curtain_engine.h"
#include "core/models/history.h"
#include "core/util/clock.h"

namespace curtain_core::engine {

inline constexpr std::chrono::milliseconds kQuitWait{10'000};
inline constexpr std::chrono::milliseconds kCleanupRetryInterval{750};

template <lock_requests::LockParts P>
class Transitions {
 public:
  Transitions(SharedCurtainEngine engine, std::shared_ptr<P> parts,
              std::chrono::milliseconds cleanup_retry_interval = kCleanupRetryInterval)
      : engine_(std::move(engine)),
        parts_(std::move(parts)),
        cleanup_retry_interval_(cleanup_retry_interval) {}

  // ---- transactions ----

  Result<void> lock_now(const deskapp::App& app, std::optional<std::uint64_t> preview_seconds,
                        const std::optional<std::vector<std::string>>& screen_ids) const {
    lock_state::LockRequest request;
    request.preview_seconds = preview_seconds;
    request.displays = parts_->connected_displays(app);
    if (request.displays.empty()) return util::Err{Text("backend:lock.noDisplay")};
    request.targets = lock_requests::choose_targets(request.displays, screen_ids);
    if (request.targets.empty()) return util::Err{Text("backend:lock.targetMissing")};
    const auto cursor = parts_->cursor();
    request.cursor_x = cursor.x;
    request.cursor_y = cursor.y;
    {
      // Settings saved since start-up apply to this lock.
      auto inner = engine_.inner()->lock();
      parts_->sync_agent_whitelist(inner->settings().strict_agent_whitelist,
                                   inner->settings().agent_whitelist);
    }

    auto [sender, receiver] = platform::make_hid_channel();
    auto started = lock_flow::lock(*engine_.inner(), app, *parts_, request, std::move(sender));
    if (!started.ok()) {
      start_cleanup_retrier(app);  // only when the failure left something behind
      return util::Err{std::move(started).error()};
    }
    if (started.value() == lock_state::LockStart::kStartedWithTap) {
      start_input_thread(app, std::move(receiver));
    }
    return {};
  }

  Result<bool> extend_now(const deskapp::App& app,
                          const std::optional<std::vector<std::string>>& screen_ids) const {
    lock_state::LockRequest request;
    request.displays = parts_->connected_displays(app);
    request.targets = lock_requests::choose_targets(request.displays, screen_ids);
    const auto cursor = parts_->cursor();
    request.cursor_x = cursor.x;
    request.cursor_y = cursor.y;
    return lock_flow::extend(*engine_.inner(), app, *parts_, request);
  }

  Result<void> unlock_now(const deskapp::App& app, std::uint64_t lock_number,
                          const Text& method) const {
    auto done = lock_flow::unlock(*engine_.inner(), app, *parts_, lock_number, method);
    if (done.ok() && !done.value()) return {};  // stale number or not locked

    lock_requests::show_main_window(app);
    history::AwayHistory copy;
    {
      auto inner = engine_.inner()->lock();
      copy.path = inner->history.path;
      copy.sessions = inner->history.sessions;
      copy.save_blocked = inner->history.save_blocked;
    }
    bool saved = true;
    if (!copy.path.empty()) saved = history::save(copy).ok();

    std::optional<Text> error;
    if (!done.ok()) error = done.error();
    engine_.publish(app, error);
    if (done.ok() && !saved) {
      engine_.inner()->lock()->lock_error = Text("backend:lock.historyNotSaved");
      engine_.broadcast_snapshot(app);
    }
    if (!done.ok()) {
      start_cleanup_retrier(app);
      return util::Err{std::move(done).error()};
    }
    return {};
  }

  // ---- jobs ----

  LockReply submit_lock(const deskapp::App& app, std::optional<std::uint64_t> preview_seconds,
                        std::optional<std::vector<std::string>> screen_ids, bool absence) const {
    auto self = *this;
    return engine_.queue()->template submit<Result<void>>(
        [self, app, preview_seconds, screen_ids = std::move(screen_ids), absence] {
          return self.run_lock_job(app, preview_seconds, screen_ids, absence);
        });
  }

  LockReply request_unlock(const deskapp::App& app, std::uint64_t lock_number, Text method) const {
    auto self = *this;
    return engine_.queue()->template submit<Result<void>>(
        [self, app, lock_number, method = std::move(method)] {
          return self.unlock_now(app, lock_number, method);
        });
  }

  Result<void> unlock_screens(const deskapp::App& app, std::uint64_t lock_number,
                              Text method) const {
    return lock_requests::wait(request_unlock(app, lock_number, std::move(method)));
  }

  LockReply end_preview(const deskapp::App& app, std::uint64_t lock_number) const {
    auto self = *this;
    return engine_.queue()->template submit<Result<void>>([self, app, lock_number] {
      bool due = false;
      {
        auto inner = self.engine_.inner()->lock();
        due = inner->preview_auto_unlock_at_ms &&
              models::now_ms() >= *inner->preview_auto_unlock_at_ms;
      }
      if (!due) return Result<void>{};
      return self.unlock_now(app, lock_number, methods::preview_ended());
    });
  }

  ShieldUpdateReply request_shield_update(const deskapp::App& app,
                                          std::uint64_t lock_number) const {
    auto self = *this;
    return engine_.queue()->template submit<std::monostate>([self, app, lock_number] {
      self.run_shield_update(app, lock_number);
      return std::monostate{};
    });
  }

  // Lock `lock_number` goes on with focused shields: its tap was taken away.
  ShieldUpdateReply request_tap_fallback(const deskapp::App& app, std::uint64_t lock_number) const {
    auto self = *this;
    return engine_.queue()->template submit<std::monostate>([self, app, lock_number] {
      auto changed =
          lock_flow::go_on_without_tap(*self.engine_.inner(), app, *self.parts_, lock_number);
      if (!changed.ok()) {
        self.engine_.inner()->lock()->lock_error = changed.error();
      }
      if (!changed.ok() || changed.value()) self.engine_.broadcast_snapshot(app);
      return std::monostate{};
    });
  }

  LockReply request_cleanup_retry(const deskapp::App& app) const {
    auto self = *this;
    return engine_.queue()->template submit<Result<void>>([self, app]() -> Result<void> {
      auto r = lock_flow::retry_cleanup(*self.engine_.inner(), app, *self.parts_);
      if (!r.ok()) return util::Err{std::move(r).error()};
      if (r.value()) {
        // The leftovers are gone: the failure shown for them is over.
        bool cleared = false;
        {
          auto inner = self.engine_.inner()->lock();
          if (inner->lock_error && inner->lock_error->key() == "backend:lock.cleanupFailed") {
            inner->lock_error.reset();
            cleared = true;
          }
        }
        if (cleared) self.engine_.broadcast_snapshot(app);
      }
      return {};
    });
  }

  // Unlocks whatever lock runs when the job runs; exits with code 0 once it
  // answered or `wait` has passed on the engine's clock.
  void request_quit(const deskapp::App& app, std::chrono::milliseconds wait = kQuitWait) const {
    auto self = *this;
    auto reply = engine_.queue()->template submit<std::monostate>([self, app] {
      const std::uint64_t n = self.engine_.inner()->lock()->lock_number;
      (void)self.unlock_now(app, n, methods::app_quit());
      return std::monostate{};
    });
    const auto deadline = util::monotonic_now() + wait;
    engine_.threads()->spawn([reply, app, deadline]() mutable {
      (void)reply.wait_until(deadline);
      app.exit(0);
    });
  }

 private:
  Result<void> run_lock_job(const deskapp::App& app, std::optional<std::uint64_t> preview_seconds,
                            const std::optional<std::vector<std::string>>& screen_ids,
                            bool absence) const {
    const bool locked = engine_.inner()->lock()->locked;
    Result<void> result;
    if (locked) {
      if (!absence) return {};  // a second lock request while locked is a no-op
      if (parts_->screen_locked()) return {};
      auto extended = extend_now(app, screen_ids);
      if (extended.ok() && !extended.value()) return {};
      if (!extended.ok()) result = util::Err{std::move(extended).error()};
    } else {
      if (absence && parts_->screen_locked()) return {};
      result = lock_now(app, preview_seconds, screen_ids);
    }

    if (absence && !result.ok()) {
      // A repeating absence lock must not show the main window every time.
      auto inner = engine_.inner()->lock();
      if (inner->lock_error && *inner->lock_error == result.error()) return result;
    }
    engine_.publish(app, result.ok() ? std::nullopt : std::optional<Text>(result.error()));
    return result;
  }

  void run_shield_update(const deskapp::App& app, std::uint64_t lock_number) const {
    static const std::string kIncomplete = "backend:lock.shieldsIncomplete";
    auto updated = lock_flow::update_shields(*engine_.inner(), app, *parts_, lock_number);
    bool broadcast = false;
    {
      auto inner = engine_.inner()->lock();
      const bool incomplete_shown = inner->lock_error && inner->lock_error->key() == kIncomplete;
      if (updated.ok()) {
        if (updated.value()) {
          if (incomplete_shown) inner->lock_error.reset();
          broadcast = true;
        }
      } else if (!incomplete_shown) {
        inner->lock_error = updated.error();
        broadcast = true;
      }
    }
    if (broadcast) engine_.broadcast_snapshot(app);
  }

  // Feeds the lock's input channel into the engine until it closes, which
  // happens once the lock end removed the sender from the platform.
  void start_input_thread(const deskapp::App& app, platform::HidReceiver receiver) const {
    engine_.threads()->spawn([engine = engine_, app, receiver = std::move(receiver)]() mutable {
      pointer::feed(std::move(receiver), engine, app);
    });
  }

  // Retries a failed lock end's clean-up every interval until nothing is
  // left or the application has ended.
  void start_cleanup_retrier(const deskapp::App& app) const {
    {
      auto inner = engine_.inner()->lock();
      if (!inner->cleanup_pending || inner->cleanup_retry_running) return;
      inner->cleanup_retry_running = true;
    }
    auto self = *this;
    engine_.threads()->spawn([self, app] {
      for (;;) {
        const bool app_running = app.run_on_main_thread([] {}).ok();
        if (app_running) {
          std::this_thread::sleep_for(self.cleanup_retry_interval_);
          (void)lock_requests::wait(self.request_cleanup_retry(app));
        }
        // Decide under the mutex, so that a failure recorded meanwhile is
        // either seen here or starts a new retrier.
        auto inner = self.engine_.inner()->lock();
        if (!app_running || !inner->cleanup_pending) {
          inner->cleanup_retry_running = false;
          return;
        }
      }
    });
  }

  SharedCurtainEngine engine_;
  std::shared_ptr<P> parts_;
  std::chrono::milliseconds cleanup_retry_interval_;
};

}  // namespace curtain_core::engine
