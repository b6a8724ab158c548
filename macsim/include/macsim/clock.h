// The system clock stand-in: the raw uptime clock that timeouts are measured
// with, and the waits that go with it. Tests switch to a manual clock and move
// it forward themselves, so bounded waits are checked without real waiting.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace macsim::clock {

// System face.

// Milliseconds of the raw uptime clock.
std::uint64_t uptime_ms();

// Waits on cv for at most ms milliseconds of clock time. It may return early
// (a notification, or a short real slice on the manual clock), so callers
// re-check their condition and their deadline in a loop.
void wait_for(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, std::uint64_t ms);

// Sleeps for ms milliseconds of clock time (on the manual clock: until the
// clock has been moved forward that far).
void sleep_for(std::uint64_t ms);

// The wall clock (the current date) as seconds since the Unix epoch. Unlike
// the uptime clock it can go backwards: a test may set it back.
double wall_time_s();

namespace control {

// Freezes the wall clock at `seconds` since the epoch (earlier or later than
// before); it reads that until set again.
void set_wall_time_s(double seconds);
// Back to the system's wall clock.
void use_system_wall();

// Switches to a manual clock that reads start_ms until advanced.
void use_manual(std::uint64_t start_ms = 1'000'000);
// Back to the system's steady clock.
void use_system();
bool is_manual();
// Moves the manual clock forward (no effect on the system clock).
void advance(std::uint64_t ms);

}  // namespace control
}  // namespace macsim::clock
