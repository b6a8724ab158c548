// The tap thread through the simulated HID stream: start, stop, a second
// start, no trust, failures to create or enable, a late enable, the system
// disabling the tap, and events posted from several threads.
#include <atomic>
#include <chrono>
#include <thread>

#include "macsim/accessibility.h"
#include "macsim/clock.h"
#include "macsim/pointer.h"
#include "macsim/processes.h"
#include "native_test_support.h"

namespace native_test {
namespace {

namespace ev = macsim::events;
namespace tap = macsim::event_tap;

class TapLifecycleTest : public NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    macsim::accessibility::control::set_trusted(true);
    macsim::processes::control::set_path(500, "/usr/local/bin/claude");
  }

  static bool start_a() {
    return hush_macos_start_hid_tap(RecorderA::on_physical, RecorderA::on_agent);
  }

  static ev::Event agent_move(macsim::Point to) {
    auto e = event_of(ev::kMouseMoved, 500);
    e.location = to;
    return e;
  }
};

TEST_F(TapLifecycleTest, StopWhileIdleAnswersTrueAtOnce) {
  EXPECT_TRUE(hush_macos_stop_hid_tap(0));
}

TEST_F(TapLifecycleTest, RunningTapSwallowsPhysicalInputAndPassesAgents) {
  ASSERT_TRUE(start_a());
  const auto taps = tap::control::taps();
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps[0].location, tap::kHidEventTap);
  EXPECT_EQ(taps[0].placement, tap::kHeadInsertEventTap);
  EXPECT_EQ(taps[0].options, tap::kOptionDefault);
  EXPECT_EQ(taps[0].mask, 0x0E405CFEu);
  EXPECT_TRUE(taps[0].enabled);
  EXPECT_TRUE(taps[0].in_run_loop);

  macsim::pointer::control::set_location(macsim::Point{100, 100});
  auto physical_move = event_of(ev::kMouseMoved);
  physical_move.location = {300, 300};
  physical_move.delta_x = 200;
  EXPECT_FALSE(tap::control::post(physical_move).passed);
  EXPECT_FALSE(tap::control::post(key_down(0, u"a")).passed);
  EXPECT_EQ(macsim::pointer::control::location()->x, 100);  // a dropped move moves nothing

  EXPECT_TRUE(tap::control::post(agent_move({400, 200})).passed);
  EXPECT_EQ(macsim::pointer::control::location()->x, 400);
  ASSERT_EQ(tap::control::desktop_log().size(), 1u);
  EXPECT_EQ(tap::control::desktop_log()[0].source_pid, 500);

  EXPECT_EQ(RecorderA::physical(),
            (std::vector<PhysicalReport>{{HUSH_INPUT_POINTER_MOVED, 0, 0, 0, "", 200, 0},
                                         {HUSH_INPUT_KEY_DOWN, 0, 0, 0, "a", 0, 0}}));
  EXPECT_EQ(RecorderA::agents(), (std::vector<AgentReport>{{ev::kMouseMoved, 500, "claude"}}));

  // Events outside the mask never reach the tap.
  EXPECT_TRUE(tap::control::post(event_of(ev::kNull)).passed);

  EXPECT_TRUE(hush_macos_stop_hid_tap(2000));
  EXPECT_TRUE(tap::control::taps().empty());  // torn down and released
  EXPECT_TRUE(tap::control::post(key_down(0, u"b")).passed);
}

TEST_F(TapLifecycleTest, SecondStartKeepsTheRunningTapAndItsCallbacks) {
  ASSERT_TRUE(start_a());
  EXPECT_FALSE(hush_macos_start_hid_tap(RecorderB::on_physical, RecorderB::on_agent));
  EXPECT_FALSE(tap::control::post(key_down(0, u"x")).passed);
  EXPECT_EQ(RecorderA::physical().size(), 1u);
  EXPECT_TRUE(RecorderB::physical().empty());
  EXPECT_EQ(tap::control::taps_created(), 1u);
}

TEST_F(TapLifecycleTest, WithoutTrustNothingStartsAndNoCallbacksAreStored) {
  ASSERT_TRUE(start_a());
  ASSERT_TRUE(hush_macos_stop_hid_tap(2000));

  macsim::accessibility::control::set_trusted(false);
  EXPECT_FALSE(hush_macos_start_hid_tap(RecorderB::on_physical, RecorderB::on_agent));
  EXPECT_EQ(tap::control::taps_created(), 1u);

  // A plain thread start uses the callbacks stored before: still A's.
  macsim::accessibility::control::set_trusted(true);
  ASSERT_TRUE(hush_tap_thread_start(hid_tap_callback, 0));
  EXPECT_FALSE(tap::control::post(key_down(0, u"y")).passed);
  EXPECT_EQ(RecorderA::physical().size(), 1u);
  EXPECT_TRUE(RecorderB::physical().empty());
}

TEST_F(TapLifecycleTest, TapThatCannotBeCreatedLeavesTheThreadIdle) {
  tap::control::set_creation_fails(true);
  EXPECT_FALSE(start_a());
  EXPECT_TRUE(hush_macos_stop_hid_tap(2000));
  tap::control::set_creation_fails(false);
  EXPECT_TRUE(start_a());  // nothing was left behind
}

TEST_F(TapLifecycleTest, TapThatCannotBeEnabledIsTornDown) {
  tap::control::set_enable_behavior(tap::control::EnableBehavior::kFails);
  EXPECT_FALSE(start_a());
  EXPECT_TRUE(hush_macos_stop_hid_tap(2000));
  EXPECT_TRUE(tap::control::taps().empty());
}

TEST_F(TapLifecycleTest, LateEnableAnswersFalseAfter500MsAndLeavesTheTapIdle) {
  macsim::clock::control::use_manual();
  tap::control::set_enable_behavior(tap::control::EnableBehavior::kLate);
  std::atomic<bool> returned{false};
  bool started = true;
  std::thread starter([&] {
    started = start_a();
    returned = true;
  });
  ASSERT_TRUE(tap::control::wait_for_late_enable(5000));
  macsim::clock::control::advance(499);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(returned.load());  // still inside its 500 ms
  macsim::clock::control::advance(1);
  starter.join();
  EXPECT_FALSE(started);

  // The enable comes after the start gave up: the thread tears itself down.
  tap::control::release_late_enable();
  macsim::clock::control::use_system();
  EXPECT_TRUE(hush_macos_stop_hid_tap(5000));
  EXPECT_TRUE(tap::control::taps().empty());
  EXPECT_TRUE(tap::control::post(key_down(0, u"z")).passed);
  EXPECT_TRUE(RecorderA::physical().empty());
}

TEST_F(TapLifecycleTest, TapDisabledBySystemIsEnabledAgain) {
  ASSERT_TRUE(start_a());
  for (std::uint32_t reason :
       {std::uint32_t{ev::kTapDisabledByTimeout}, std::uint32_t{ev::kTapDisabledByUserInput}}) {
    ASSERT_TRUE(tap::control::disable_taps(reason));
    ASSERT_EQ(tap::control::taps().size(), 1u);
    EXPECT_TRUE(tap::control::taps()[0].enabled);
    EXPECT_FALSE(tap::control::post(key_down(0, u"k")).passed);
  }
  EXPECT_EQ(RecorderA::physical().size(), 2u);
}

TEST_F(TapLifecycleTest, StopWithZeroTimeOutStillEndsTheTap) {
  ASSERT_TRUE(start_a());
  EXPECT_FALSE(hush_macos_stop_hid_tap(0));
  // The stop request and the run-loop stop went out; the thread ends by itself.
  EXPECT_TRUE(hush_macos_stop_hid_tap(2000));
}

TEST_F(TapLifecycleTest, StopWithinItsTimeOutOnTheManualClock) {
  ASSERT_TRUE(start_a());
  macsim::clock::control::use_manual();
  EXPECT_TRUE(hush_macos_stop_hid_tap(2000));  // ends long before the clock moves
}

TEST_F(TapLifecycleTest, EventsFromSeveralThreadsAreEachDecidedOnce) {
  ASSERT_TRUE(start_a());
  constexpr int kPerThread = 50;
  std::atomic<int> passed{0};
  auto poster = [&](bool agent) {
    for (int i = 0; i < kPerThread; ++i) {
      auto e = agent ? agent_move({static_cast<double>(i), 0}) : key_down(0, u"p");
      if (tap::control::post(e).passed) ++passed;
    }
  };
  std::thread agent_thread(poster, true);
  std::thread physical_thread(poster, false);
  agent_thread.join();
  physical_thread.join();
  EXPECT_EQ(passed.load(), kPerThread);
  EXPECT_EQ(RecorderA::agents().size(), static_cast<std::size_t>(kPerThread));
  EXPECT_EQ(RecorderA::physical().size(), static_cast<std::size_t>(kPerThread));
  EXPECT_TRUE(hush_macos_stop_hid_tap(2000));
}

}  // namespace
}  // namespace native_test
