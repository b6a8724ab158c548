#include "core/bridge/bridge_status.h"

#include <utility>

namespace curtain_core::bridge_status {

namespace json = util::json;

BridgeStatus BridgeStatus::from_snapshot(models::FullAppSnapshot snapshot) {
  models::RuntimeLockState& lock = snapshot.lock_state;
  BridgeStatus status;
  status.displays = std::move(snapshot.displays);
  status.registered_plugins = std::move(snapshot.registered_plugins);
  status.capabilities = std::move(snapshot.capabilities);
  status.lock_state.is_locked = lock.is_locked;
  status.lock_state.lock_error = std::move(lock.lock_error);
  status.lock_state.locked_screen_ids = std::move(lock.locked_screen_ids);
  status.lock_state.locked_at_ms = lock.locked_at_ms;
  status.lock_state.preview_auto_unlock_at_ms = lock.preview_auto_unlock_at_ms;
  status.lock_state.ghost_pass_active = lock.ghost_pass_active;
  status.lock_state.missing_bound_screens = std::move(lock.missing_bound_screens);
  status.lock_state.active_session = std::move(lock.active_session);
  status.lock_state.last_completed_session = std::move(lock.last_completed_session);
  status.agent_status = std::move(snapshot.agent_status);
  return status;
}

void write_json(json::Stream& out, const BridgeLockState& s) {
  json::ObjectStream(out)
      .field("isLocked", s.is_locked)
      .field("lockError", s.lock_error)
      .field("lockedScreenIds", s.locked_screen_ids)
      .field("lockedAtMs", s.locked_at_ms)
      .field("previewAutoUnlockAtMs", s.preview_auto_unlock_at_ms)
      .field("ghostPassActive", s.ghost_pass_active)
      .field("missingBoundScreens", s.missing_bound_screens)
      .field("activeSession", s.active_session)
      .field("lastCompletedSession", s.last_completed_session);
}

void write_json(json::Stream& out, const BridgeStatus& s) {
  json::ObjectStream(out)
      .field("displays", s.displays)
      .field("registeredPlugins", s.registered_plugins)
      .field("capabilities", s.capabilities)
      .field("lockState", s.lock_state)
      .field("agentStatus", s.agent_status);
}

}  // namespace curtain_core::bridge_status
