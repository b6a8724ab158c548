// Wall clock and monotonic clock, both read through one replaceable source
// so that tests can set and advance time instead of sleeping.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace curtain_core::util {

using WallTime = std::chrono::system_clock::time_point;
using MonotonicTime = std::chrono::steady_clock::time_point;

class ClockSource {
 public:
  virtual ~ClockSource() = default;
  virtual WallTime wall_now() const = 0;
  virtual MonotonicTime monotonic_now() const = 0;
};

// The real clocks of the system.
const ClockSource& system_clock_source();

// The source in use now (the system's unless a test replaced it).
const ClockSource& clock_source();

// Wall clock as milliseconds since the Unix epoch; 0 before the epoch.
std::uint64_t now_ms();

// Monotonic time, for time-outs and intervals.
MonotonicTime monotonic_now();

// The wall time at which this process started (its static initialisation):
// files older than it were left by an earlier run.
WallTime process_start_time();

// Converts a wall time into milliseconds since the epoch, 0 before it.
std::uint64_t to_epoch_ms(WallTime t);

// A clock that only moves when told to. Thread-safe.
class FakeClock : public ClockSource {
 public:
  explicit FakeClock(std::uint64_t wall_ms = 1'700'000'000'000);

  WallTime wall_now() const override;
  MonotonicTime monotonic_now() const override;

  void set_wall_ms(std::int64_t ms);  // may lie before the epoch
  void set_wall(WallTime t);
  // Moves both clocks forward.
  void advance(std::chrono::milliseconds d);

 private:
  mutable std::mutex mu_;
  WallTime wall_;
  MonotonicTime mono_;
};

// Installs a clock source for its lifetime and restores the previous one.
// The source must outlive the guard.
class ScopedClockSource {
 public:
  explicit ScopedClockSource(const ClockSource& source);
  ~ScopedClockSource();
  ScopedClockSource(const ScopedClockSource&) = delete;
  ScopedClockSource& operator=(const ScopedClockSource&) = delete;

 private:
  const ClockSource* previous_;
};

}  // namespace curtain_core::util
