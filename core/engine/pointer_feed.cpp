#include "core/engine/pointer_feed.h"

#include <optional>

#include "core/engine/pointer.h"
#include "core/engine/shared_curtain_engine.h"
#include "core/util/clock.h"
#include "core/util/json.h"

namespace curtain_core::pointer {
namespace {

using util::MonotonicTime;

// The next event before `deadline` of the engine's clock. Waits in real
// slices no longer than what is left, so that a test clock that stands
// still costs at most one throttle interval of real time per look.
util::Result<platform::RawPhysicalHidEvent, platform::RecvError> next_before(
    platform::HidReceiver& receiver, MonotonicTime deadline) {
  for (;;) {
    const auto left = deadline - util::monotonic_now();
    if (left <= MonotonicTime::duration::zero()) {
      return util::Err{platform::RecvError::kTimedOut};
    }
    auto next = receiver.recv_for(left);
    if (next.ok() || next.error() == platform::RecvError::kClosed) return next;
  }
}

void emit_position(const engine::SharedCurtainEngine& engine, const deskapp::App& app) {
  std::optional<PointerPosition> position;
  {
    auto inner = engine.inner()->lock();
    if (is_needed(*inner)) {
      position = locate(inner->known_displays, inner->cursor_x, inner->cursor_y);
    }
  }
  if (position) (void)app.emit(kCursorEvent, deskapp::JsonText{util::json::to_text(*position)});
}

}  // namespace

void feed(platform::HidReceiver receiver, const engine::SharedCurtainEngine& engine,
          const deskapp::App& app, std::chrono::milliseconds throttle) {
  std::optional<MonotonicTime> last_emission;
  for (;;) {
    auto event = receiver.recv();
    if (!event) return;
    const bool moved = engine.handle_raw_physical_hid(app, *event);

    // Within the interval of the last emission, gather what else arrives
    // until the interval is over; the engine keeps the latest position.
    bool closed = false;
    while (moved && last_emission && util::monotonic_now() < *last_emission + throttle) {
      auto next = next_before(receiver, *last_emission + throttle);
      if (!next.ok()) {
        closed = next.error() == platform::RecvError::kClosed;
        break;
      }
      (void)engine.handle_raw_physical_hid(app, next.value());
    }

    if (moved) emit_position(engine, app);
    last_emission = util::monotonic_now();
    if (closed) return;
  }
}

}  // namespace curtain_core::pointer
