// The tray panel hides itself when it loses the focus. A click on the icon
// that itself took the focus away arrives just after that hide and must not
// show the panel again, so a show within 300 ms of such a hide is refused.
// Times are monotonic: a wall clock set back must not lock the panel out.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>

#include "core/util/clock.h"

namespace curtain_core::tray_panel {

inline constexpr std::chrono::milliseconds kReshowGuard{300};

class ReshowGuard {
 public:
  // The panel was hidden by a focus loss at `at`.
  void note_hidden(util::MonotonicTime at);
  // Whether a show at `now` is far enough from the last focus-loss hide
  // (always, when there was none).
  bool allows_show(util::MonotonicTime now) const;
  // Forgets the last hide.
  void reset();

 private:
  static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::min();
  // Ticks of the monotonic clock; written and read on the main thread, atomic
  // so that apps run one after another on different threads stay race-free.
  std::atomic<std::int64_t> hidden_at_{kNever};
};

// The process-wide guard of the one tray panel.
ReshowGuard& reshow_guard();

}  // namespace curtain_core::tray_panel
