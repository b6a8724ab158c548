// The one limiter of password attempts. Two failures are free; from the
// third on each failure imposes a growing wait during which no password is
// judged. Only a success resets it; lock start and lock end leave it alone.
// All times are monotonic, so moving the wall clock cannot shorten a wait.
//
// Not thread-safe: the engine keeps it under its mutex.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/models/text.h"
#include "core/util/clock.h"

namespace curtain_core::attempts {

// Failures answered without a wait.
inline constexpr std::uint32_t kFreeFailures = 2;

// The wait imposed by the failure with this count (1 is the first failure):
// none for the free ones, then 10, 30, 60, 120 and, from the seventh on,
// 300 seconds.
std::chrono::seconds wait_after_failure(std::uint32_t failures);

class AttemptLimiter {
 public:
  // Judges one attempt. While a wait runs the check is not run, nothing is
  // counted and the answer is "backend:password.wait" with `count` (seconds
  // left, rounded up). A right input resets the limiter; a wrong one is
  // counted and answers the wait it imposes, or "backend:password.wrong".
  template <class Check>
  Result<void> verify(util::MonotonicTime now, Check&& check) {
    if (auto wait = wait_message(now)) return util::Err{std::move(*wait)};
    if (std::forward<Check>(check)()) {
      reset();
      return {};
    }
    record_failure(now);
    if (auto wait = wait_message(now)) return util::Err{std::move(*wait)};
    return util::Err{Text("backend:password.wrong")};
  }
  // The same, on the process's monotonic clock.
  template <class Check>
  Result<void> verify(Check&& check) {
    return verify(util::monotonic_now(), std::forward<Check>(check));
  }

  // Counts one failure judged elsewhere (a strategy's wrong attempt) and
  // starts the wait it imposes.
  void record_failure(util::MonotonicTime now);
  void record_failure() { record_failure(util::monotonic_now()); }

  // Forgets every failure and any running wait; only for a success.
  void reset();

  // Whether a wait runs at `now`.
  bool waiting(util::MonotonicTime now) const;
  // The time left of a running wait, rounded up to whole milliseconds.
  std::optional<std::chrono::milliseconds> remaining(util::MonotonicTime now) const;
  // "backend:password.wait" with `count` while a wait runs.
  std::optional<Text> wait_message(util::MonotonicTime now) const;

  // No password is judged before this instant (may lie in the past).
  std::optional<util::MonotonicTime> retry_at() const { return retry_at_; }
  // Failures since the last success, saturating at the type's maximum.
  std::uint32_t failed_attempts() const { return failed_attempts_; }

 private:
  std::optional<util::MonotonicTime> retry_at_;
  std::uint32_t failed_attempts_ = 0;
};

}  // namespace curtain_core::attempts
