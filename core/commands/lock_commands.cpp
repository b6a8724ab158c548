// "get_snapshot", "lock_screens", "dismiss_completed_session",
// "get_away_history" and the unlock input of the lock-screen views.
#include <algorithm>
#include <utility>

#include "core/commands/commands.h"
#include "core/commands/publish.h"
#include "core/engine/lock_requests.h"
#include "core/models/history.h"

namespace curtain_core::commands {

FullAppSnapshot get_snapshot(const deskapp::App& app, const SharedCurtainEngine& engine) {
  return engine.snapshot(app);
}

Result<void> lock_screens(const deskapp::App& app, const SharedCurtainEngine& engine,
                          std::optional<std::uint64_t> preview_seconds,
                          std::optional<std::vector<std::string>> target_screen_ids) {
  return lock_requests::wait(
      engine.request_lock(app, preview_seconds, std::move(target_screen_ids)));
}

FullAppSnapshot dismiss_completed_session(const deskapp::App& app,
                                          const SharedCurtainEngine& engine) {
  engine.inner()->lock()->last_completed_session.reset();
  return publish_and_snapshot(app, engine);
}

std::vector<models::AwaySessionSummary> get_away_history(const SharedCurtainEngine& engine) {
  auto inner = engine.inner()->lock();
  inner->history.prune(models::now_ms());
  const auto& sessions = inner->history.sessions;
  const std::size_t count = std::min(sessions.size(), kMaxHistoryEntries);
  return {sessions.begin(), sessions.begin() + static_cast<std::ptrdiff_t>(count)};
}

namespace {

// While the tap runs it delivers the physical input itself, so the views'
// copies of the same keys and clicks must not count twice.
bool tap_running(const SharedCurtainEngine& engine) {
  return engine.inner()->lock()->tap_running;
}

}  // namespace

void trigger_biometric_unlock(const deskapp::App& app, const SharedCurtainEngine& engine) {
  engine.trigger_biometric_unlock(app);
}

void frontend_shield_key_input(const deskapp::App& app, const SharedCurtainEngine& engine,
                               const std::string& key_code, const std::string& text) {
  if (tap_running(engine)) return;
  engine.process_key_attempt(app, key_code, text);
}

void frontend_shield_click_input(const deskapp::App& app, const SharedCurtainEngine& engine,
                                 const std::string& screen_hardware_id, double local_x_norm,
                                 double local_y_norm, double screen_w, double screen_h) {
  if (tap_running(engine)) return;
  engine.process_pointer_click_attempt(app, screen_hardware_id, local_x_norm, local_y_norm,
                                       screen_w, screen_h);
}

}  // namespace curtain_core::commands
