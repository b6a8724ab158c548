// Timers of the main run loop, measured with macsim's clock (clock.h). A due
// timer's fire is queued to the main dispatcher and its body runs there, so
// tests move a manual clock instead of sleeping:
// - on the manual clock, clock::control::advance queues the fires that have
//   come due before it returns (drain the main queue to run them);
// - on the system clock, a macsim thread queues each fire when it is due.
// A repeating timer that fell behind fires once and skips what it missed; a
// timer has at most one fire queued at a time. Switching between the manual
// and the system clock starts every timer's interval afresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace macsim::timers {

class Timer {
 public:
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  bool is_valid() const;
  double interval_seconds() const { return interval_seconds_; }
  bool repeats() const { return repeats_; }
  std::uint64_t fire_count() const;
  // Stops the timer and lets go of its body; a fire already queued does not
  // run. Invalidating twice is harmless.
  void invalidate();

 private:
  friend struct TimerAccess;
  Timer(double interval_seconds, bool repeats, std::function<void()> body);

  const double interval_seconds_;
  const bool repeats_;
  const std::uint64_t interval_ms_;
  // Guarded by the timer registry's mutex.
  std::function<void()> body_;
  bool valid_ = true;
  bool queued_ = false;
  std::uint64_t next_fire_ms_ = 0;
  std::uint64_t fire_count_ = 0;
};

using TimerRef = std::shared_ptr<Timer>;

// System face: schedules a timer on the main run loop; its first fire comes
// one interval from now (intervals below 1 ms count as 1 ms). The run loop
// keeps the timer until it is invalidated (or, not repeating, has fired).
TimerRef schedule(double interval_seconds, bool repeats, std::function<void()> body);

namespace control {

// Queues the fire of every timer that is due by the clock now; answers how
// many were queued. Fires that find no main dispatcher are dropped.
std::size_t fire_due();
// Timers that are scheduled and valid.
std::size_t scheduled();
// Timer bodies run since the last reset.
std::uint64_t fires();

}  // namespace control
}  // namespace macsim::timers
