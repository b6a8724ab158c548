// The attempt limiter: two free failures, then waits of 10, 30, 60, 120 and
// 300 s; the wait answer with its seconds rounded up; only a success resets.
#include "core/engine/attempt_limiter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <vector>

namespace curtain_core::attempts {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const util::MonotonicTime kStart{std::chrono::hours(1)};

Text wrong() {
  return Text("backend:password.wrong");
}
Text wait(std::int64_t count) {
  return Text("backend:password.wait").with("count", count);
}

struct WaitCase {
  std::uint32_t failures;
  std::int64_t wait_seconds;
};

TEST(AttemptLimiterTest, WaitTableByFailureCount) {
  const std::vector<WaitCase> cases = {
      {0, 0},  {1, 0},   {2, 0},   {3, 10},  {4, 30},
      {5, 60}, {6, 120}, {7, 300}, {8, 300}, {std::numeric_limits<std::uint32_t>::max(), 300},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wait_after_failure(c.failures), seconds(c.wait_seconds)) << c.failures;
  }
}

// Each wrong attempt is made as soon as the previous wait has run out.
TEST(AttemptLimiterTest, WrongAttemptsInARowAnswerGrowingWaits) {
  struct Step {
    Text answer;
    std::int64_t wait_seconds;  // imposed by this failure
  };
  const std::vector<Step> steps = {
      {wrong(), 0},   {wrong(), 0},     {wait(10), 10},   {wait(30), 30},
      {wait(60), 60}, {wait(120), 120}, {wait(300), 300}, {wait(300), 300},
  };
  AttemptLimiter limiter;
  util::MonotonicTime now = kStart;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    auto r = limiter.verify(now, [] { return false; });
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), steps[i].answer) << "failure " << i + 1;
    EXPECT_EQ(limiter.failed_attempts(), i + 1);
    if (steps[i].wait_seconds == 0) {
      EXPECT_FALSE(limiter.waiting(now));
    } else {
      ASSERT_TRUE(limiter.retry_at());
      EXPECT_EQ(*limiter.retry_at(), now + seconds(steps[i].wait_seconds));
      now = *limiter.retry_at();
    }
  }
}

TEST(AttemptLimiterTest, DuringAWaitNothingIsJudgedOrCounted) {
  AttemptLimiter limiter;
  for (int i = 0; i < 3; ++i) (void)limiter.verify(kStart, [] { return false; });
  ASSERT_EQ(limiter.failed_attempts(), 3u);

  bool checked = false;
  auto r = limiter.verify(kStart + seconds(4), [&] {
    checked = true;
    return true;  // even the right password is refused
  });
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), wait(6));
  EXPECT_FALSE(checked);
  EXPECT_EQ(limiter.failed_attempts(), 3u);
  EXPECT_EQ(*limiter.retry_at(), kStart + seconds(10));  // not prolonged
}

TEST(AttemptLimiterTest, SecondsLeftAreRoundedUp) {
  AttemptLimiter limiter;
  for (int i = 0; i < 3; ++i) limiter.record_failure(kStart);
  const util::MonotonicTime end = kStart + seconds(10);
  struct Case {
    util::MonotonicTime now;
    std::optional<std::int64_t> count;
  };
  const std::vector<Case> cases = {
      {kStart, 10},
      {end - milliseconds(9001), 10},
      {end - milliseconds(9000), 9},
      {end - milliseconds(1), 1},
      {end - std::chrono::microseconds(500), 1},  // never "0 seconds" while waiting
      {end, std::nullopt},                        // the wait is over at its instant
  };
  for (const auto& c : cases) {
    auto message = limiter.wait_message(c.now);
    if (c.count) {
      ASSERT_TRUE(message);
      EXPECT_EQ(*message, wait(*c.count));
    } else {
      EXPECT_FALSE(message);
    }
  }
}

TEST(AttemptLimiterTest, OnlyASuccessResets) {
  AttemptLimiter limiter;
  for (int i = 0; i < 3; ++i) (void)limiter.verify(kStart, [] { return false; });

  // The right password after the wait resets the count ...
  EXPECT_TRUE(limiter.verify(kStart + seconds(10), [] { return true; }).ok());
  EXPECT_EQ(limiter.failed_attempts(), 0u);
  EXPECT_FALSE(limiter.retry_at());
  // ... so the next two wrong ones are free again.
  auto r = limiter.verify(kStart + seconds(11), [] { return false; });
  EXPECT_EQ(r.error(), wrong());
  r = limiter.verify(kStart + seconds(11), [] { return false; });
  EXPECT_EQ(r.error(), wrong());
  r = limiter.verify(kStart + seconds(11), [] { return false; });
  EXPECT_EQ(r.error(), wait(10));
}

TEST(AttemptLimiterTest, TimePassingAloneKeepsTheCount) {
  AttemptLimiter limiter;
  for (int i = 0; i < 3; ++i) (void)limiter.verify(kStart, [] { return false; });
  // A day later the fourth failure still answers the fourth wait.
  auto r = limiter.verify(kStart + std::chrono::hours(24), [] { return false; });
  EXPECT_EQ(r.error(), wait(30));
}

TEST(AttemptLimiterTest, RecordedFailuresShareTheCountAndResetClearsIt) {
  AttemptLimiter limiter;
  limiter.record_failure(kStart);
  limiter.record_failure(kStart);
  EXPECT_FALSE(limiter.waiting(kStart));
  // A third failure through verify is the third of the count.
  EXPECT_EQ(limiter.verify(kStart, [] { return false; }).error(), wait(10));
  limiter.record_failure(kStart + seconds(10));
  EXPECT_EQ(limiter.remaining(kStart + seconds(10)), milliseconds(30'000));

  limiter.reset();
  EXPECT_EQ(limiter.failed_attempts(), 0u);
  EXPECT_FALSE(limiter.waiting(kStart + seconds(10)));
}

// The overloads without a time read the monotonic clock: moving the wall
// clock does not shorten a wait.
TEST(AttemptLimiterTest, WaitsRunOnTheMonotonicClock) {
  util::FakeClock clock;
  util::ScopedClockSource scoped(clock);
  AttemptLimiter limiter;
  for (int i = 0; i < 3; ++i) (void)limiter.verify([] { return false; });

  clock.set_wall_ms(4'000'000'000'000);  // the wall clock jumps years ahead
  EXPECT_EQ(limiter.verify([] { return true; }).error(), wait(10));

  clock.advance(milliseconds(9'999));
  EXPECT_EQ(limiter.verify([] { return true; }).error(), wait(1));
  clock.advance(milliseconds(1));
  EXPECT_TRUE(limiter.verify([] { return true; }).ok());
}

}  // namespace
}  // namespace curtain_core::attempts
