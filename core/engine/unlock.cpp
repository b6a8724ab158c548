// The unlock paths besides keys and clicks: the password sent from the
// lock screen or an agent, the secret check, the password change, the
// recovery code and Touch ID. All password checks share the engine's
// attempt limiter. The mutex is released before an unlock job is waited
// for, a snapshot is emitted or the Touch ID prompt is started.
#include <optional>
#include <string>

#include "core/engine/extension_walk.h"
#include "core/engine/methods.h"
#include "core/engine/password.h"
#include "core/engine/shared_curtain_engine.h"
#include "core/models/secrets.h"
#include "core/platform/services.h"
#include "core/util/unicode.h"

namespace curtain_core::engine {
namespace {

Text biometric_failed(std::string reason) {
  return Text("backend:unlock.biometricFailed")
      .with("method", methods::kTouchIdName)
      .with("reason", std::move(reason));
}

// The answer of a Touch ID prompt started for lock `lock_number`.
void finish_biometric_unlock(const SharedCurtainEngine& engine, const deskapp::App& app,
                             std::uint64_t lock_number, bool success, std::string error) {
  {
    auto inner = engine.inner()->lock();
    inner->biometric_pending = false;
    if (success) {
      inner->limiter.reset();
    } else if (!error.empty()) {
      inner->last_auth_error = biometric_failed(std::move(error));
    }
  }
  if (success) {
    (void)engine.request_unlock(app, lock_number, methods::biometrics());
  } else {
    engine.broadcast_snapshot(app);
  }
}

}  // namespace

Result<void> SharedCurtainEngine::verify_password_unlock(const deskapp::App& app,
                                                         const std::string& password) const {
  std::uint64_t lock_number = 0;
  Result<void> verdict;
  {
    auto inner = inner_->lock();
    if (!inner->locked) return {};

    // The displays come first, also without a password: an agent must not
    // open what a key on the shield may not.
    inner->missing_bound_screens = compute_missing_bound_screens(*inner);
    if (!inner->missing_bound_screens.empty()) {
      return util::Err{messages::reconnect(inner->missing_bound_screens)};
    }
    if (inner->disk.pin_hash.empty()) {
      lock_number = inner->lock_number;
      inner.unlock();
      return unlock_screens(app, lock_number, methods::no_password());
    }

    const auto now = util::monotonic_now();
    const bool waiting = inner->limiter.waiting(now);
    if (waiting) walk::reset_all(inner->strategies);
    const models::PersistedDiskData& disk = inner->disk;
    verdict = inner->limiter.verify(now, [&] { return password::check_current(password, disk); });
    if (!verdict.ok() && !waiting) {
      inner->last_auth_error = verdict.error();
      if (inner->active_session) {
        inner->active_session->failed_unlock_attempts += 1;
        inner->active_session->push_event("wrong_pin", messages::wrong_password());
      }
    }
    lock_number = inner->lock_number;
  }
  if (verdict.ok()) return unlock_screens(app, lock_number, methods::password());
  broadcast_snapshot(app);
  return verdict;
}

Result<void> SharedCurtainEngine::verify_secret(
    const std::string& secret, const std::optional<std::string>& expected_hash) const {
  auto inner = inner_->lock();
  if (!expected_hash && inner->disk.pin_hash.empty()) return {};
  const std::string& expected = expected_hash ? *expected_hash : inner->disk.pin_hash;
  return inner->limiter.verify(util::monotonic_now(), [&] {
    return models::secrets::secret_matches(util::trim_white_space(secret), expected);
  });
}

Result<void> SharedCurtainEngine::change_password(
    const std::optional<std::string>& current_password, const std::string& new_password,
    bool from_app) const {
  auto inner = inner_->lock();
  if (inner->disk.pin_hash.empty()) {
    // The first password is chosen in the app itself, and not while locked.
    if (!from_app) return util::Err{Text("backend:password.setInApp")};
    if (inner->locked) return util::Err{Text("backend:settings.locked")};
  }
  const std::string previous_hash = inner->disk.pin_hash;
  const bool previous_has_pin_set = inner->disk.settings.unlock.has_pin_set;
  auto changed = password::change(inner->disk, inner->limiter, current_password, new_password,
                                  util::monotonic_now());
  if (!changed.ok()) return changed;
  auto saved = inner->disk.save();
  if (!saved.ok()) {
    // A change that is not on disk would be gone after the next start:
    // keep the password that the file holds.
    inner->disk.pin_hash = previous_hash;
    inner->disk.settings.unlock.has_pin_set = previous_has_pin_set;
    return saved;
  }
  return {};
}

Result<void> SharedCurtainEngine::emergency_unlock(const deskapp::App& app,
                                                   const std::string& recovery_code) const {
  std::uint64_t lock_number = 0;
  {
    auto inner = inner_->lock();
    if (!inner->settings().unlock.allow_emergency_recovery) {
      return util::Err{Text("backend:unlock.recoveryOff")};
    }
    if (!models::secrets::recovery_code_matches(recovery_code,
                                                inner->disk.emergency_recovery_code)) {
      return util::Err{Text("backend:unlock.recoveryWrong")};
    }
    inner->limiter.reset();
    lock_number = inner->lock_number;
  }
  // While unlocked the job finds nothing to end.
  return unlock_screens(app, lock_number, methods::recovery_code());
}

void SharedCurtainEngine::trigger_biometric_unlock(const deskapp::App& app) const {
  if (unlock_without_password(app)) return;
  std::uint64_t lock_number = 0;
  std::string reason;
  {
    auto inner = inner_->lock();
    if (!inner->locked || inner->biometric_pending ||
        !inner->settings().unlock.biometrics_enabled) {
      return;
    }
    inner->missing_bound_screens = compute_missing_bound_screens(*inner);
    if (!inner->missing_bound_screens.empty()) {
      inner->pin_modal_visible = true;
      inner->last_auth_error = messages::reconnect(inner->missing_bound_screens);
      inner.unlock();
      broadcast_snapshot(app);
      return;
    }
    inner->biometric_pending = true;
    lock_number = inner->lock_number;
    reason = inner->native_texts.unlock_screen_prompt;
  }
  // The completion may run right here, before the call returns (Touch ID
  // unavailable), and takes the mutex itself: it must not be held now. It
  // holds the engine weakly so that an unanswered prompt keeps nothing alive.
  platform::authenticate_biometrics_async(
      reason, [engine = downgrade(), app, lock_number](bool success, std::string error) {
        if (auto alive = engine.upgrade()) {
          finish_biometric_unlock(*alive, app, lock_number, success, std::move(error));
        }
      });
}

}  // namespace curtain_core::engine
