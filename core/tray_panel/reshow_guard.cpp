#include "core/tray_panel/reshow_guard.h"

namespace curtain_core::tray_panel {

void ReshowGuard::note_hidden(util::MonotonicTime at) {
  hidden_at_.store(at.time_since_epoch().count(), std::memory_order_relaxed);
}

bool ReshowGuard::allows_show(util::MonotonicTime now) const {
  const std::int64_t hidden = hidden_at_.load(std::memory_order_relaxed);
  if (hidden == kNever) return true;
  const util::MonotonicTime at{util::MonotonicTime::duration(hidden)};
  // A time before the hide counts as no time at all.
  const auto elapsed = now > at ? now - at : util::MonotonicTime::duration::zero();
  return elapsed >= kReshowGuard;
}

void ReshowGuard::reset() {
  hidden_at_.store(kNever, std::memory_order_relaxed);
}

ReshowGuard& reshow_guard() {
  static ReshowGuard guard;
  return guard;
}

}  // namespace curtain_core::tray_panel
