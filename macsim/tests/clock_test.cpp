#include "macsim/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "macsim/world.h"

namespace macsim {
namespace {

TEST(ClockTest, ManualClockMovesOnlyWhenAdvanced) {
  reset();
  clock::control::use_manual(5000);
  EXPECT_EQ(clock::uptime_ms(), 5000u);
  clock::control::advance(250);
  EXPECT_EQ(clock::uptime_ms(), 5250u);
  reset();
  EXPECT_FALSE(clock::control::is_manual());
}

TEST(ClockTest, ManualSleepEndsOnceTheClockHasPassedIt) {
  reset();
  clock::control::use_manual();
  const std::uint64_t start = clock::uptime_ms();
  std::atomic<bool> done{false};
  std::thread ticker([&] {
    while (!done) {
      clock::control::advance(1);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  clock::sleep_for(100);
  const std::uint64_t slept = clock::uptime_ms() - start;
  done = true;
  ticker.join();
  EXPECT_GE(slept, 100u);
  reset();
}

TEST(ClockTest, ManualWaitReturnsSoCallersCanRecheck) {
  reset();
  clock::control::use_manual();
  std::mutex m;
  std::condition_variable cv;
  std::unique_lock<std::mutex> lock(m);
  clock::wait_for(lock, cv, 60'000);  // returns after a short real slice
  EXPECT_TRUE(lock.owns_lock());
  reset();
}

}  // namespace
}  // namespace macsim
