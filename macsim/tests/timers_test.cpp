#include "macsim/timers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "macsim/clock.h"
#include "macsim/dispatch.h"
#include "macsim/main_queue_thread.h"
#include "macsim/world.h"

namespace macsim {
namespace {

class TimersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset();
    main_ = std::make_shared<MainQueueThread>();
    install_main_dispatcher(main_);
    clock::control::use_manual();
  }
  void TearDown() override {
    install_main_dispatcher(nullptr);
    main_.reset();
    reset();
  }
  std::shared_ptr<MainQueueThread> main_;
};

TEST_F(TimersTest, AdvancingTheManualClockRunsDueFiresOnTheMainThread) {
  int fired = 0;
  bool on_main = false;
  auto timer = timers::schedule(0.5, true, [&] {
    ++fired;
    on_main = is_main_thread();
  });
  clock::control::advance(499);
  ASSERT_TRUE(main_->drain());
  EXPECT_EQ(fired, 0);
  clock::control::advance(1);
  ASSERT_TRUE(main_->drain());
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(on_main);
  // Far behind: one fire, the missed ones are skipped, the grid is kept.
  clock::control::advance(1700);  // now 2200 ms after scheduling
  ASSERT_TRUE(main_->drain());
  EXPECT_EQ(fired, 2);
  clock::control::advance(299);
  ASSERT_TRUE(main_->drain());
  EXPECT_EQ(fired, 2);
  clock::control::advance(1);  // 2500
  ASSERT_TRUE(main_->drain());
  EXPECT_EQ(timer->fire_count(), 3u);
  EXPECT_EQ(timers::control::fires(), 3u);
}

TEST_F(TimersTest, InvalidatedTimerDoesNotRunAQueuedFire) {
  int fired = 0;
  auto timer = timers::schedule(0.5, true, [&] { ++fired; });
  main_->stall();
  clock::control::advance(500);  // fire queued, not run
  timer->invalidate();
  timer->invalidate();
  main_->resume();
  ASSERT_TRUE(main_->drain());
  EXPECT_EQ(fired, 0);
  EXPECT_FALSE(timer->is_valid());
  EXPECT_EQ(timers::control::scheduled(), 0u);
}

TEST_F(TimersTest, OneShotTimerFiresOnceAndLeavesTheRunLoop) {
  int fired = 0;
  auto timer = timers::schedule(0.1, false, [&] { ++fired; });
  clock::control::advance(100);
  ASSERT_TRUE(main_->drain());
  clock::control::advance(100);
  ASSERT_TRUE(main_->drain());
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(timer->is_valid());
  EXPECT_EQ(timers::control::scheduled(), 0u);
}

TEST_F(TimersTest, OneFireQueuedAtATimeAndNoneWithoutADispatcher) {
  int fired = 0;
  auto timer = timers::schedule(0.01, true, [&] { ++fired; });
  main_->stall();
  clock::control::advance(10);
  clock::control::advance(10);
  EXPECT_EQ(timers::control::fire_due(), 0u);
  main_->resume();
  ASSERT_TRUE(main_->drain());
  EXPECT_EQ(fired, 1);

  install_main_dispatcher(nullptr);
  clock::control::advance(10);  // dropped: no main queue
  install_main_dispatcher(main_);
  ASSERT_TRUE(main_->drain());
  EXPECT_EQ(fired, 1);
  clock::control::advance(10);
  ASSERT_TRUE(main_->drain());
  EXPECT_EQ(fired, 2);
}

TEST_F(TimersTest, ResetInvalidatesEveryTimer) {
  auto timer = timers::schedule(0.5, true, [] {});
  reset();
  EXPECT_FALSE(timer->is_valid());
  EXPECT_EQ(timers::control::scheduled(), 0u);
}

TEST_F(TimersTest, SystemClockDriverFiresWithoutHelp) {
  clock::control::use_system();
  std::atomic<int> fired{0};
  auto timer = timers::schedule(0.005, true, [&] { ++fired; });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (fired.load() < 2 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  timer->invalidate();
  EXPECT_GE(fired.load(), 2);
}

}  // namespace
}  // namespace macsim
