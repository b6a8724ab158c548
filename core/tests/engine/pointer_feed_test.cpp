// The pointer feed, the body of a lock's input thread: captured events
// reach the engine, and the virtual pointer goes to the views as
// "curtain://cursor" at most once per 8 ms, with the latest position.
#include "core/engine/pointer_feed.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/native/input_tap.h"
#include "core/platform/input_bridge.h"
#include "unlock_fixture.h"

namespace engine_test {
namespace {

class PointerFeedTest : public UnlockTest {
 protected:
  void SetUp() override {
    UnlockTest::SetUp();
    StrategyShape pointer;
    pointer.needs_pointer = true;
    make({pointer});
  }

  // A move as the tap reports it, through the lock's own input channel.
  static void tap_move(double dx, double dy) {
    curtain_core::platform::macos::on_macos_physical_hid(HUSH_INPUT_POINTER_MOVED, 0, 0, 0, nullptr,
                                                         dx, dy);
  }

  std::vector<deskapp::ReceivedEvent> cursor_events() {
    EXPECT_TRUE(sim_->settle().ok());
    return sim_->events_named("main", curtain_core::pointer::kCursorEvent);
  }

  bool cursor_at(double x) {
    return eventually([&] { return state()->cursor_x == x; });
  }
};

TEST_F(PointerFeedTest, AMoveAfterAPauseIsSentAtOnce) {
  ASSERT_TRUE(lock().ok());
  clock_.advance(1s);
  tap_move(30, 40);
  ASSERT_TRUE(eventually([&] { return cursor_events().size() == 1; }));
  const auto payload = cursor_events()[0].payload();
  EXPECT_EQ(payload.dump(),
            nlohmann::json::parse(R"({"x":30.0,"y":40.0,"screenHardwareId":")" + std::string(kIdA) +
                                  R"(","localXNorm":0.020833333333333332,)" +
                                  R"("localYNorm":0.044444444444444446})")
                .dump());
  EXPECT_EQ(cursor_events()[0].payload_text.find("\"x\""), 1u);  // keys in their order
}

TEST_F(PointerFeedTest, ABurstGivesOneEventWithTheLatestPositionAfter8Ms) {
  ASSERT_TRUE(lock().ok());
  tap_move(10, 0);
  ASSERT_TRUE(eventually([&] { return cursor_events().size() == 1; }));

  // The clock stands still: the moves within 8 ms of that emission wait.
  tap_move(10, 0);
  tap_move(10, 0);
  tap_move(10, 0);
  ASSERT_TRUE(cursor_at(40));
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(cursor_events().size(), 1u);

  clock_.advance(7ms);
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(cursor_events().size(), 1u);
  clock_.advance(1ms);
  ASSERT_TRUE(eventually([&] { return cursor_events().size() == 2; }));
  EXPECT_EQ(cursor_events()[1].payload()["x"], 40.0);

  // After a quiet spell the next move goes out at once again.
  clock_.advance(100ms);
  tap_move(5, 0);
  ASSERT_TRUE(eventually([&] { return cursor_events().size() == 3; }));
  EXPECT_EQ(cursor_events()[2].payload()["x"], 45.0);
}

TEST_F(PointerFeedTest, APartialLockSendsNoCursor) {
  ASSERT_TRUE(lock(std::nullopt, std::vector<std::string>{kIdA}).ok());
  for (int i = 0; i < 5; ++i) tap_move(10, 0);
  ASSERT_TRUE(eventually([&] { return session().physical_mouse_moves_blocked == 5; }));
  clock_.advance(1s);
  tap_move(10, 0);
  ASSERT_TRUE(eventually([&] { return session().physical_mouse_moves_blocked == 6; }));
  EXPECT_TRUE(cursor_events().empty());
  EXPECT_DOUBLE_EQ(state()->cursor_x, 0);
}

TEST_F(PointerFeedTest, AChannelThatClosesDuringTheWaitStillSendsTheLastPosition) {
  ASSERT_TRUE(lock().ok());
  auto [sender, receiver] = curtain_core::platform::make_hid_channel();
  std::thread feed([&, rx = std::move(receiver)]() mutable {
    curtain_core::pointer::feed(std::move(rx), *engine_, app_);
  });
  using Move = curtain_core::platform::RawPhysicalHidEvent::MouseMove;
  sender.send(Move{10, 0});
  ASSERT_TRUE(eventually([&] { return cursor_events().size() == 1; }));
  // The clock stands still: this move waits for the interval to pass...
  sender.send(Move{15, 0});
  ASSERT_TRUE(cursor_at(25));
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(cursor_events().size(), 1u);
  // ...and goes out when the channel closes instead.
  { auto gone = std::move(sender); }
  feed.join();
  ASSERT_EQ(cursor_events().size(), 2u);
  EXPECT_EQ(cursor_events()[1].payload()["x"], 25.0);
}

TEST_F(PointerFeedTest, TheFeedEndsWhenItsChannelCloses) {
  auto [sender, receiver] = curtain_core::platform::make_hid_channel();
  std::thread feed([&, rx = std::move(receiver)]() mutable {
    curtain_core::pointer::feed(std::move(rx), *engine_, app_);
  });
  sender.send(curtain_core::platform::RawPhysicalHidEvent::Other{});
  { auto gone = std::move(sender); }
  feed.join();  // would hang if the feed kept waiting
  EXPECT_TRUE(cursor_events().empty());
}

}  // namespace
}  // namespace engine_test
