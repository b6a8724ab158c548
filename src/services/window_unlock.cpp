// Window unlock: a cover opens with the main password (quick locks), the
// rule's own password (else the main one), or Touch ID.
#include <algorithm>
#include <string>

#include "core/platform/services.h"
#include "core/util/clock.h"
#include "src/services/services_manager.h"

namespace hushcurtain_apex_lib::apex_services {

namespace util = curtain_core::util;

inline constexpr std::uint64_t kRelockHoldMs = 4000;

namespace {

// Stores the cover's last failure on the quick lock, else on the rule's track.
void store_last_error(ServicesInner& inner, const std::string& key, std::optional<Text> error) {
  if (QuickLockEntry* q = inner.find_quick_lock(key)) {
    q->last_error = std::move(error);
  } else if (RuleRuntimeTrack* track = inner.find_track(key)) {
    track->last_error = std::move(error);
  }
}

}  // namespace

curtain_core::Result<void> ApexServicesManager::unlock_target_with_password(
    const deskapp::App& app, const curtain_core::engine::SharedCurtainEngine& engine,
    const std::string& target_key, const std::string& password) const {
  auto inner = lock();
  std::optional<std::string> expected_hash;
  if (inner->find_quick_lock(target_key) == nullptr) {
    const AutoLockAppRule* rule = inner->find_rule(target_key);
    if (rule == nullptr) return {};
    expected_hash = rule->custom_password_hash;
  }
  inner.unlock();

  auto verified = engine.verify_secret(password, expected_hash);
  if (!verified) {
    inner = lock();
    store_last_error(*inner, target_key, verified.error());
    inner.unlock();
    emit_update(app);
    return verified;
  }
  finish_window_unlock(app, target_key);
  return {};
}

void ApexServicesManager::finish_window_unlock(const deskapp::App& app,
                                               const std::string& target_key) const {
  auto inner = lock();
  std::string bundle_id;
  auto& quick_locks = inner->quick_locks;
  auto it = std::find_if(quick_locks.begin(), quick_locks.end(),
                         [&](const QuickLockEntry& q) { return q.key == target_key; });
  if (it != quick_locks.end()) {
    bundle_id = it->bundle_id;
    quick_locks.erase(it);
  } else if (const AutoLockAppRule* rule = inner->find_rule(target_key)) {
    bundle_id = rule->bundle_id;
    if (RuleRuntimeTrack* track = inner->find_track(target_key)) {
      const std::uint64_t now = util::now_ms();
      track->is_locked = false;
      track->last_active_ms = now;
      track->relock_not_before_ms = now + kRelockHoldMs;
      track->last_error.reset();
      track->front_focus_done = false;
    }
  }
  inner.unlock();
  if (!bundle_id.empty() && bundle_id.find('\0') == std::string::npos) {
    platform().activate_app(bundle_id);
  }
  emit_update(app);
}

void ApexServicesManager::start_biometric_unlock(
    const deskapp::App& app, const curtain_core::engine::SharedCurtainEngine& engine,
    const std::string& target_key) const {
  auto inner = lock();
  const AutoLockAppRule* rule = inner->find_rule(target_key);
  // A rule with its own password opens only with that password.
  if (rule != nullptr && rule->custom_password_hash) return;
  inner.unlock();

  std::string prompt;
  {
    auto engine_state = engine.inner()->lock();
    prompt = engine_state->native_texts.unlock_window_prompt;
  }
  ApexServicesManager self = *this;
  curtain_core::platform::authenticate_biometrics_async(
      prompt, [self, app, target_key](bool success, std::string reason) {
        self.unlock_target_with_biometrics(app, target_key, success, reason);
      });
}

void ApexServicesManager::unlock_target_with_biometrics(const deskapp::App& app,
                                                        const std::string& target_key, bool success,
                                                        const std::string& reason) const {
  if (success) {
    auto inner = lock();
    const AutoLockAppRule* rule =
        inner->find_quick_lock(target_key) == nullptr ? inner->find_rule(target_key) : nullptr;
    // The rule may have got its own password while the prompt was up.
    const bool still_allowed = rule == nullptr || !rule->custom_password_hash;
    inner.unlock();
    if (still_allowed) {
      finish_window_unlock(app, target_key);
    } else {
      emit_update(app);
    }
    return;
  }
  std::optional<Text> error;
  if (!reason.empty()) {
    error =
        Text("backend:unlock.biometricFailed").with("method", "Touch ID").with("reason", reason);
  }
  auto inner = lock();
  store_last_error(*inner, target_key, std::move(error));
  inner.unlock();
  emit_update(app);
}

}  // namespace hushcurtain_apex_lib::apex_services
