#include "core/engine/attempt_limiter.h"

#include <array>
#include <limits>

namespace curtain_core::attempts {

namespace {
constexpr std::array<std::chrono::seconds, 5> kWaits{
    std::chrono::seconds(10), std::chrono::seconds(30), std::chrono::seconds(60),
    std::chrono::seconds(120), std::chrono::seconds(300)};
}  // namespace

std::chrono::seconds wait_after_failure(std::uint32_t failures) {
  if (failures <= kFreeFailures) return std::chrono::seconds(0);
  const std::uint32_t index = failures - kFreeFailures - 1;
  return kWaits[index < kWaits.size() ? index : kWaits.size() - 1];
}

void AttemptLimiter::record_failure(util::MonotonicTime now) {
  if (failed_attempts_ < std::numeric_limits<std::uint32_t>::max()) ++failed_attempts_;
  if (failed_attempts_ > kFreeFailures) retry_at_ = now + wait_after_failure(failed_attempts_);
}

void AttemptLimiter::reset() {
  retry_at_.reset();
  failed_attempts_ = 0;
}

bool AttemptLimiter::waiting(util::MonotonicTime now) const {
  return retry_at_ && *retry_at_ > now;
}

std::optional<std::chrono::milliseconds> AttemptLimiter::remaining(util::MonotonicTime now) const {
  if (!waiting(now)) return std::nullopt;
  // Rounded up, so a wait that still runs never shows as 0 seconds.
  return std::chrono::ceil<std::chrono::milliseconds>(*retry_at_ - now);
}

std::optional<Text> AttemptLimiter::wait_message(util::MonotonicTime now) const {
  const auto left = remaining(now);
  if (!left) return std::nullopt;
  const std::int64_t count = (left->count() + 999) / 1000;
  return Text("backend:password.wait").with("count", count);
}

}  // namespace curtain_core::attempts
