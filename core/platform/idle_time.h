// How long the user has not touched any input device, as the system reports
// it. The idle lock and the snapshot's idleLockAvailable use it.
#pragma once

#include <chrono>
#include <optional>

namespace curtain_core::idle_time {

using IdleDuration = std::chrono::nanoseconds;

// The system's seconds as a duration; none for a negative, not-a-number or
// too large value (one that the duration cannot hold).
std::optional<IdleDuration> from_seconds(double seconds);

namespace host {

// Time since the last input event of any kind; none when the system's answer
// is unusable.
std::optional<IdleDuration> current();

}  // namespace host
}  // namespace curtain_core::idle_time
