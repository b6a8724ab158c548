#include "core/platform/idle_time.h"

#include "core/native/services.h"

namespace curtain_core::idle_time {

std::optional<IdleDuration> from_seconds(double seconds) {
  // Also refuses not-a-number, which compares false.
  if (!(seconds >= 0)) return std::nullopt;
  const double nanos = seconds * 1e9;
  // 2^63 nanoseconds (about 292 years) no longer fit the duration.
  if (!(nanos < 9223372036854775808.0)) return std::nullopt;
  return IdleDuration(static_cast<IdleDuration::rep>(nanos));
}

namespace host {

std::optional<IdleDuration> current() {
  return from_seconds(hush_macos_seconds_since_last_input());
}

}  // namespace host
}  // namespace curtain_core::idle_time
