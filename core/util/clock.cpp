#include "core/util/clock.h"

namespace curtain_core::util {
namespace {

class SystemClockSource : public ClockSource {
 public:
  WallTime wall_now() const override { return std::chrono::system_clock::now(); }
  MonotonicTime monotonic_now() const override { return std::chrono::steady_clock::now(); }
};

const SystemClockSource kSystemClock;
std::atomic<const ClockSource*> g_source{&kSystemClock};
const WallTime kProcessStart = std::chrono::system_clock::now();

}  // namespace

WallTime process_start_time() {
  return kProcessStart;
}

const ClockSource& system_clock_source() {
  return kSystemClock;
}

const ClockSource& clock_source() {
  return *g_source.load(std::memory_order_acquire);
}

std::uint64_t to_epoch_ms(WallTime t) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

std::uint64_t now_ms() {
  return to_epoch_ms(clock_source().wall_now());
}

MonotonicTime monotonic_now() {
  return clock_source().monotonic_now();
}

FakeClock::FakeClock(std::uint64_t wall_ms)
    : wall_(std::chrono::milliseconds(wall_ms)), mono_(std::chrono::hours(1)) {}

WallTime FakeClock::wall_now() const {
  std::lock_guard lock(mu_);
  return wall_;
}

MonotonicTime FakeClock::monotonic_now() const {
  std::lock_guard lock(mu_);
  return mono_;
}

void FakeClock::set_wall_ms(std::int64_t ms) {
  set_wall(WallTime(std::chrono::milliseconds(ms)));
}

void FakeClock::set_wall(WallTime t) {
  std::lock_guard lock(mu_);
  wall_ = t;
}

void FakeClock::advance(std::chrono::milliseconds d) {
  std::lock_guard lock(mu_);
  wall_ += d;
  mono_ += d;
}

ScopedClockSource::ScopedClockSource(const ClockSource& source)
    : previous_(g_source.exchange(&source, std::memory_order_acq_rel)) {}

ScopedClockSource::~ScopedClockSource() {
  g_source.store(previous_, std::memory_order_release);
}

}  // namespace curtain_core::util
