// The quit sequence (exits in time even when the unlock hangs) and the
// retry of a lock end whose clean-up failed.
#include <gtest/gtest.h>

#include "core/engine/transitions.h"
#include "engine_fixture.h"
#include "fake_parts.h"

namespace engine_test {
namespace {

using curtain_core::engine::Transitions;
namespace lock_requests = curtain_core::lock_requests;

class QuitAndCleanupTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    make_engine();
  }
};

TEST_F(QuitAndCleanupTest, QuitWhileUnlockedExitsAtOnce) {
  engine_->request_quit(app_);
  EXPECT_TRUE(eventually([&] { return exit_requested_.load(); }));
}

TEST_F(QuitAndCleanupTest, QuitUnlocksTheRunningLock) {
  ASSERT_TRUE(lock().ok());
  engine_->request_quit(app_);
  EXPECT_TRUE(eventually([&] { return exit_requested_.load(); }));
  auto s = engine_->inner()->lock();
  EXPECT_FALSE(s->locked);
  ASSERT_EQ(s->history.sessions.size(), 1u);
  EXPECT_EQ(s->history.sessions[0].events.back().detail.text(),
            Text("backend:history.unlocked").with("method", Text("backend:method.appQuit")));
}

TEST_F(QuitAndCleanupTest, QuitExitsAfterTenSecondsWhenTheUnlockHangs) {
  curtain_core::util::FakeClock clock;
  curtain_core::util::ScopedClockSource scoped(clock);
  auto parts = std::make_shared<HangingParts>();
  Transitions<HangingParts> t(*engine_, parts);
  ASSERT_TRUE(lock_requests::wait(t.submit_lock(app_, std::nullopt, std::nullopt, false)).ok());
  parts->arm();
  t.request_quit(app_);
  parts->wait_until_hanging();
  clock.advance(9900ms);
  std::this_thread::sleep_for(60ms);
  EXPECT_FALSE(exit_requested_.load());
  clock.advance(100ms);
  EXPECT_TRUE(eventually([&] { return exit_requested_.load(); }));
  parts->open();  // the hung unlock finishes after all
  EXPECT_TRUE(eventually([&] { return !engine_->inner()->lock()->locked; }));
  // Wait for the last job to finish before the clock goes away.
  (void)engine_->request_shield_update(app_, 0).wait();
}

TEST_F(QuitAndCleanupTest, AFailedCleanupIsRetriedUntilTheLeftoversAreGone) {
  auto parts = std::make_shared<RecordingParts>();
  Transitions<RecordingParts> t(*engine_, parts, 5ms);
  ASSERT_TRUE(lock_requests::wait(t.submit_lock(app_, std::nullopt, std::nullopt, false)).ok());
  const auto n = engine_->inner()->lock()->lock_number;
  parts->failing_stops = 2;
  const int stops_before = parts->stop_calls.load();
  auto r = lock_requests::wait(t.request_unlock(app_, n, Text("backend:method.password")));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), Text("backend:lock.cleanupFailed"));
  {
    auto s = engine_->inner()->lock();
    EXPECT_FALSE(s->locked);                    // the lock ended anyway
    EXPECT_EQ(s->history.sessions.size(), 1u);  // and its session was kept
    EXPECT_EQ(s->lock_error, Text("backend:lock.cleanupFailed"));
  }
  EXPECT_TRUE(eventually([&] { return !engine_->inner()->lock()->cleanup_pending; }));
  EXPECT_EQ(parts->stop_calls.load() - stops_before, 3);  // the unlock and two retries
  EXPECT_TRUE(eventually([&] { return !engine_->inner()->lock()->cleanup_retry_running; }));
  EXPECT_FALSE(engine_->inner()->lock()->lock_error.has_value());
  EXPECT_TRUE(snapshots().back().payload()["lockState"]["lockError"].is_null());
  EXPECT_TRUE(shields().empty());
}

TEST_F(QuitAndCleanupTest, LeftoversThatCannotBeClearedBlockTheNextLock) {
  auto parts = std::make_shared<RecordingParts>();
  Transitions<RecordingParts> t(*engine_, parts, 5ms);
  ASSERT_TRUE(lock_requests::wait(t.submit_lock(app_, std::nullopt, std::nullopt, false)).ok());
  const auto n = engine_->inner()->lock()->lock_number;
  parts->failing_stops = 1000;
  (void)lock_requests::wait(t.request_unlock(app_, n, Text("backend:method.password")));
  auto r = lock_requests::wait(t.submit_lock(app_, std::nullopt, std::nullopt, false));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), Text("backend:lock.notFinished"));
  EXPECT_FALSE(engine_->inner()->lock()->locked);
  parts->failing_stops = 0;
  EXPECT_TRUE(eventually([&] { return !engine_->inner()->lock()->cleanup_retry_running; }));
  ASSERT_TRUE(lock_requests::wait(t.submit_lock(app_, std::nullopt, std::nullopt, false)).ok());
}

}  // namespace
}  // namespace engine_test
