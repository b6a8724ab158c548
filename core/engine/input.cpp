// Input that reaches the engine while locked: the counters and tamper
// events of the away session, the virtual pointer, and the keys and clicks
// that the unlock strategies judge. Each operation takes the engine mutex
// for its bookkeeping and the strategy walk, and releases it before it
// submits a job or emits a snapshot.
#include <algorithm>
#include <optional>

#include "core/engine/extension_walk.h"
#include "core/engine/methods.h"
#include "core/engine/pointer.h"
#include "core/engine/shared_curtain_engine.h"

namespace curtain_core::engine {
namespace {

using Kind = traits::UnlockOutcome::Kind;

constexpr std::uint64_t kMouseBurstSpacingMs = 8000;
constexpr std::uint64_t kNoPasswordGraceMs = 800;
// Used for a click on a display the engine does not know.
constexpr double kFallbackDisplayWidth = 1440;
constexpr double kFallbackDisplayHeight = 900;
constexpr std::uint64_t kCommandFlag = 0x100000;
constexpr std::uint64_t kControlFlag = 0x40000;

// Moves the virtual pointer by (dx, dy), kept on a display, when the shields
// show it; true when it moved.
bool move_pointer(EngineInner& inner, double dx, double dy) {
  if (!pointer::is_needed(inner)) return false;
  const auto at = pointer::locate(inner.known_displays, inner.cursor_x + dx, inner.cursor_y + dy);
  inner.cursor_x = at.x;
  inner.cursor_y = at.y;
  return true;
}

void count_mouse_move(EngineInner& inner) {
  if (!inner.active_session) return;
  inner.active_session->physical_mouse_moves_blocked += 1;
  const std::uint64_t now = models::now_ms();
  const std::uint64_t since = now > inner.last_mouse_burst_ms ? now - inner.last_mouse_burst_ms : 0;
  if (since > kMouseBurstSpacingMs) {
    inner.last_mouse_burst_ms = now;
    inner.active_session->push_event("physical_mouse_burst", Text("backend:history.mouseMoved"));
  }
}

void count_failed_attempt(EngineInner& inner) {
  if (inner.active_session) inner.active_session->failed_unlock_attempts += 1;
}

// While a display that a strategy requires is missing no input is judged:
// the password box shows what to reconnect. True when that is the case.
bool refuse_for_missing_screen(EngineInner& inner) {
  inner.missing_bound_screens = compute_missing_bound_screens(inner);
  if (inner.missing_bound_screens.empty()) return false;
  inner.pin_modal_visible = true;
  inner.last_auth_error = messages::reconnect(inner.missing_bound_screens);
  count_failed_attempt(inner);
  return true;
}

// What an attempt led to: an unlock to submit for that lock, or nothing
// (then the snapshot shows the outcome).
struct AttemptResult {
  std::uint64_t lock_number = 0;
  std::optional<Text> method;
};

void finish_attempt(const SharedCurtainEngine& engine, const deskapp::App& app,
                    AttemptResult result) {
  if (result.method) {
    // The unlock publishes itself; its answer is not awaited.
    (void)engine.request_unlock(app, result.lock_number, std::move(*result.method));
  } else {
    engine.broadcast_snapshot(app);
  }
}

}  // namespace

bool SharedCurtainEngine::handle_raw_physical_hid(
    const deskapp::App& app, const platform::RawPhysicalHidEvent& event) const {
  using Event = platform::RawPhysicalHidEvent;
  if (const auto* move = event.get_if<Event::MouseMove>()) {
    auto inner = inner_->lock();
    if (!inner->locked) return false;
    count_mouse_move(*inner);
    return move_pointer(*inner, move->dx, move->dy);
  }
  if (const auto* down = event.get_if<Event::MouseDown>()) {
    bool moved = false;
    double x = 0;
    double y = 0;
    {
      auto inner = inner_->lock();
      moved = move_pointer(*inner, down->dx, down->dy);
      x = inner->cursor_x;
      y = inner->cursor_y;
    }
    handle_click(app, down->button, x, y);
    return moved;
  }
  if (const auto* click = event.get_if<Event::ClickAt>()) {
    handle_click(app, click->button, click->x, click->y);
    return false;
  }
  if (event.is<Event::Scroll>()) {
    auto inner = inner_->lock();
    if (inner->active_session) inner->active_session->physical_mouse_moves_blocked += 1;
    return false;
  }
  if (const auto* key = event.get_if<Event::Key>()) {
    const bool command_or_control = (key->flags & (kCommandFlag | kControlFlag)) != 0;
    if (command_or_control && key->code == "KeyT") {
      trigger_biometric_unlock(app);
    } else {
      process_key_attempt(app, key->code, key->text);
    }
    return false;
  }
  // A system key (media, volume, brightness) or anything else.
  auto inner = inner_->lock();
  if (inner->active_session) inner->active_session->physical_key_presses_blocked += 1;
  return false;
}

void SharedCurtainEngine::handle_click(const deskapp::App& app, std::int32_t button, double x,
                                       double y) const {
  std::string hardware_id;
  double fx = 0;
  double fy = 0;
  double width = kFallbackDisplayWidth;
  double height = kFallbackDisplayHeight;
  {
    auto inner = inner_->lock();
    if (!inner->locked) return;
    if (button != 0) {
      // Other buttons never reach the strategies.
      if (inner->active_session) inner->active_session->physical_mouse_clicks_blocked += 1;
      return;
    }
    const auto at = pointer::locate(inner->known_displays, x, y);
    hardware_id = at.screen_hardware_id;
    fx = at.local_x_norm;
    fy = at.local_y_norm;
    const auto& known = inner->known_displays;
    const auto display = std::find_if(known.begin(), known.end(),
                                      [&](const auto& d) { return d.hardware_id == hardware_id; });
    if (display != known.end()) {
      width = display->width;
      height = display->height;
    }
  }
  process_pointer_click_attempt(app, hardware_id, fx, fy, width, height);
}

bool SharedCurtainEngine::unlock_without_password(const deskapp::App& app) const {
  std::uint64_t lock_number = 0;
  {
    auto inner = inner_->lock();
    if (!inner->locked || !inner->disk.pin_hash.empty()) return false;
    const std::uint64_t now = models::now_ms();
    const auto started = inner->locked_at_ms;
    // Input right after the lock start is what locked it (a shortcut's key,
    // a click on the menu): swallowed without effect.
    if (started && now >= *started && now - *started < kNoPasswordGraceMs) return true;
    // A missing required display holds this rule too: the attempt goes on
    // and is refused like any other.
    if (!compute_missing_bound_screens(*inner).empty()) return false;
    lock_number = inner->lock_number;
  }
  (void)request_unlock(app, lock_number, methods::any_key());
  return true;
}

void SharedCurtainEngine::process_key_attempt(const deskapp::App& app, const std::string& code,
                                              const std::string& text) const {
  if (unlock_without_password(app)) return;
  AttemptResult result;
  {
    auto inner = inner_->lock();
    if (!inner->locked) return;
    if (inner->active_session) inner->active_session->physical_key_presses_blocked += 1;
    result.lock_number = inner->lock_number;
    const auto now = util::monotonic_now();

    if (refuse_for_missing_screen(*inner)) {
      // Shown; nothing is judged.
    } else if (inner->limiter.waiting(now)) {
      // Not judged and not counted; Escape hides the box, any other key shows it.
      walk::reset_all(inner->strategies);
      inner->pin_modal_visible = code != "Escape";
      inner->last_auth_error.reset();
    } else {
      EngineInner& state = *inner;
      const traits::UnlockContext context{state.settings(), state.disk.pin_hash};
      result.method = walk::feed_enabled(
          state.strategies, state.settings(),
          [&](traits::UnlockStrategy& s) { return s.on_key_input(code, text, context); },
          [&](const traits::UnlockOutcome& outcome) {
            switch (outcome.kind()) {
              case Kind::kIgnored:
                break;
              case Kind::kProgress:
                state.last_auth_error.reset();
                break;
              case Kind::kPrompt:
                state.pin_modal_visible = outcome.visible();
                if (!outcome.visible()) state.last_auth_error.reset();
                break;
              case Kind::kFailed:
                state.limiter.record_failure(now);
                if (code == "Escape") {
                  state.pin_modal_visible = false;
                  state.last_auth_error.reset();
                } else {
                  state.pin_modal_visible = true;
                  state.last_auth_error = outcome.text();
                }
                count_failed_attempt(state);
                if (state.active_session)
                  state.active_session->push_event("wrong_pin", outcome.text());
                break;
              case Kind::kUnlocked:
                state.limiter.reset();
                break;
            }
          });
    }
  }
  finish_attempt(*this, app, std::move(result));
}

void SharedCurtainEngine::process_pointer_click_attempt(const deskapp::App& app,
                                                        const std::string& hardware_id, double x,
                                                        double y, double width,
                                                        double height) const {
  if (unlock_without_password(app)) return;
  AttemptResult result;
  {
    auto inner = inner_->lock();
    if (!inner->locked) return;
    if (inner->active_session) inner->active_session->physical_mouse_clicks_blocked += 1;
    result.lock_number = inner->lock_number;
    const auto now = util::monotonic_now();

    if (refuse_for_missing_screen(*inner)) {
      // Shown; nothing is judged.
    } else if (inner->limiter.waiting(now)) {
      walk::reset_all(inner->strategies);
      inner->pin_modal_visible = true;
    } else {
      EngineInner& state = *inner;
      const traits::UnlockContext context{state.settings(), state.disk.pin_hash};
      bool handled = false;
      result.method = walk::feed_enabled(
          state.strategies, state.settings(),
          [&](traits::UnlockStrategy& s) {
            return s.on_pointer_click(hardware_id, context, x, y, width, height);
          },
          [&](const traits::UnlockOutcome& outcome) {
            switch (outcome.kind()) {
              case Kind::kIgnored:
              case Kind::kPrompt:  // a click has no password box to show
                break;
              case Kind::kProgress:
                state.last_auth_error.reset();
                handled = true;
                break;
              case Kind::kFailed:
                state.limiter.record_failure(now);
                state.last_auth_error = outcome.text();
                count_failed_attempt(state);
                if (state.active_session) {
                  state.active_session->push_event("wrong_pointer_attempt", outcome.text());
                }
                handled = true;
                break;
              case Kind::kUnlocked:
                state.limiter.reset();
                break;
            }
          });
      if (!result.method && !handled && state.active_session) {
        state.active_session->push_event("physical_click_blocked",
                                         Text("backend:history.clickBlocked"));
      }
    }
  }
  finish_attempt(*this, app, std::move(result));
}

}  // namespace curtain_core::engine
