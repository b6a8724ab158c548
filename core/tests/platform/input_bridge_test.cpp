// The input event bridge: events built from the tap's reports, the input
// channel slot, the pass-through counter, the pushes to the tap, and a whole
// lock's road through the running tap.
#include "core/platform/input_bridge.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/native/input_tap.h"
#include "core/native/tap_filter.h"
#include "macsim/accessibility.h"
#include "macsim/event_tap.h"
#include "macsim/processes.h"
#include "platform_test_support.h"

namespace curtain_core::platform {
namespace {

using namespace std::chrono_literals;
using E = RawPhysicalHidEvent;
namespace ev = macsim::events;
namespace tap = macsim::event_tap;

models::PhysicalDisplay display_at(double x, double y, double w, double h) {
  models::PhysicalDisplay d;
  d.x = x;
  d.y = y;
  d.width = w;
  d.height = h;
  return d;
}

struct BuildCase {
  std::uint32_t kind;
  std::int32_t button;
  std::int32_t key_code;
  std::uint64_t flags;
  const char* text;
  double x;
  double y;
  RawPhysicalHidEvent expected;
};

TEST(RawEventTest, EachKindBuildsItsEvent) {
  const BuildCase cases[] = {
      {1, 0, 0, 0, "", 3.5, -2, E::MouseMove{3.5, -2}},
      {2, 1, 0, 0, "", 4, 5, E::MouseDown{1, 4, 5}},
      {6, 2, 0, 0, "", 1500, 20, E::ClickAt{2, 1500, 20}},
      {4, 0, 0, 0, "", 0, -12, E::Scroll{0, -12}},
      {3, 0, 0, 0x100000, "a", 0, 0, E::Key{"KeyA", "a", 0x100000}},
      {3, 0, 22, 0, "6", 0, 0, E::Key{"Digit6", "6", 0}},
      {3, 0, 10, 0, "", 0, 0, E::Key{"KeyCode10", "", 0}},  // no characters: empty text
      {3, 0, 36, 0, nullptr, 0, 0, E::Key{"Enter", "", 0}},
      {3, 0, 0, 0, "\xC3(\xE2\x82\xAC", 0, 0, E::Key{"KeyA", "\xEF\xBF\xBD(\xE2\x82\xAC", 0}},
      {5, 0, 0, 0, "", 0, 0, E::Other{}},
      {0, 0, 0, 0, "", 0, 0, E::Other{}},
      {99, 3, 4, 5, "z", 6, 7, E::Other{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " key " << c.key_code);
    EXPECT_EQ(make_raw_physical_hid_event(c.kind, c.button, c.key_code, c.flags, c.text, c.x, c.y),
              c.expected);
  }
}

class HidChannelTest : public platform_test::PlatformTest {};

TEST_F(HidChannelTest, EventsGoToTheInstalledChannelOnly) {
  // Nothing installed: dropped without effect.
  macos::on_macos_physical_hid(3, 0, 0, 0, "a", 0, 0);

  auto [tx, rx] = make_hid_channel();
  set_hid_channel(tx);
  macos::on_macos_physical_hid(1, 0, 0, 0, "", 1, 2);
  EXPECT_EQ(rx.try_recv().value(), RawPhysicalHidEvent(E::MouseMove{1, 2}));

  // A new lock's channel replaces the old one, which then closes.
  auto [tx2, rx2] = make_hid_channel();
  set_hid_channel(tx2);
  { auto gone = std::move(tx); }
  macos::on_macos_physical_hid(4, 0, 0, 0, "", 0, 3);
  EXPECT_EQ(rx.try_recv().error(), RecvError::kClosed);
  EXPECT_EQ(rx2.try_recv().value(), RawPhysicalHidEvent(E::Scroll{0, 3}));

  // The lock ends: the slot is emptied and the engine drops its copy.
  clear_hid_channel();
  { auto gone = std::move(tx2); }
  macos::on_macos_physical_hid(1, 0, 0, 0, "", 1, 1);
  EXPECT_EQ(rx2.recv(), std::nullopt);
}

TEST_F(HidChannelTest, EventAfterTheInputThreadEndedIsDropped) {
  auto [tx, rx] = make_hid_channel();
  set_hid_channel(tx);
  { auto gone = std::move(rx); }
  macos::on_macos_physical_hid(3, 0, 0, 0, "a", 0, 0);
  EXPECT_TRUE(tx.is_closed());
}

TEST_F(HidChannelTest, CounterCountsPassedAgentEvents) {
  macos::on_macos_agent_passthrough(5, 500, "claude");
  macos::on_macos_agent_passthrough(10, 0, nullptr);
  EXPECT_EQ(agent_passthrough_count(), 2u);
  reset_agent_passthrough_counter();
  EXPECT_EQ(AGENT_PASSTHROUGH_COUNTER.load(), 0u);
}

TEST_F(HidChannelTest, LockedRectanglesArePushedInListOrder) {
  sync_locked_display_rects(true,
                            {display_at(0, 0, 1440, 900), display_at(1440, -200, 2560, 1440)});
  namespace tf = curtain_native::tap_filter;
  EXPECT_TRUE(tf::lock_view_at(100, 100).inside_locked);
  EXPECT_TRUE(tf::lock_view_at(2000, -100).inside_locked);
  EXPECT_FALSE(tf::lock_view_at(100, 1000).inside_locked);
  EXPECT_TRUE(tf::lock_view_at(100, 1000).partial);

  sync_locked_display_rects(false, {});
  EXPECT_FALSE(tf::lock_view_at(100, 100).partial);
  EXPECT_FALSE(tf::lock_view_at(100, 100).inside_locked);
}

// A lock's road through the running tap, as the lock flow drives it.
class TapRoadTest : public platform_test::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    macsim::accessibility::control::set_trusted(true);
    macsim::processes::control::set_path(500, "/opt/agents/Claude-2.1");
    macsim::processes::control::set_path(600, "/usr/bin/stranger");
  }
  void TearDown() override {
    EXPECT_TRUE(stop_input_tap());
    PlatformTest::TearDown();
  }

  static ev::Event key(std::int64_t code, std::u16string text, std::int64_t pid = 0) {
    ev::Event e;
    e.type = ev::kKeyDown;
    e.key_code = code;
    e.text = std::move(text);
    e.source_pid = pid;
    return e;
  }
};

TEST_F(TapRoadTest, PhysicalInputReachesTheChannelAndAgentsPass) {
  ASSERT_TRUE(sync_agent_whitelist(true, {" CLAUDE", "node"}));
  sync_locked_display_rects(false, {display_at(0, 0, 1920, 1080)});
  auto [tx, rx] = make_hid_channel();
  set_hid_channel(tx);
  reset_agent_passthrough_counter();
  ASSERT_TRUE(start_input_tap());

  EXPECT_FALSE(tap::control::post(key(0, u"a")).passed);
  EXPECT_TRUE(tap::control::post(key(1, u"s", 500)).passed);
  EXPECT_FALSE(tap::control::post(key(2, u"d", 600)).passed);  // not listed: dropped silently

  EXPECT_EQ(rx.recv_for(1s).value(), RawPhysicalHidEvent(E::Key{"KeyA", "a", 0}));
  EXPECT_EQ(rx.try_recv().error(), RecvError::kTimedOut);
  EXPECT_EQ(agent_passthrough_count(), 1u);

  // A second start fails and leaves the running tap on the bridge.
  EXPECT_FALSE(start_input_tap());
  EXPECT_FALSE(tap::control::post(key(36, u"\r")).passed);
  EXPECT_EQ(rx.recv_for(1s).value(), RawPhysicalHidEvent(E::Key{"Enter", "\r", 0}));

  // Unlock: stop the tap, remove the channel, drop the lock's own sender.
  EXPECT_TRUE(stop_input_tap());
  clear_hid_channel();
  { auto gone = std::move(tx); }
  EXPECT_EQ(rx.recv(), std::nullopt);
  EXPECT_TRUE(tap::control::post(key(0, u"a")).passed);
}

TEST_F(TapRoadTest, WhitelistWithAZeroCharacterKeepsThePreviousList) {
  ASSERT_TRUE(sync_agent_whitelist(true, {"claude"}));
  EXPECT_FALSE(sync_agent_whitelist(true, {std::string("str\0anger", 9)}));
  ASSERT_TRUE(start_input_tap());
  EXPECT_TRUE(tap::control::post(key(1, u"s", 500)).passed);
  EXPECT_FALSE(tap::control::post(key(1, u"s", 600)).passed);

  // A real push of the name does let it through.
  ASSERT_TRUE(sync_agent_whitelist(true, {"stranger"}));
  EXPECT_TRUE(tap::control::post(key(1, u"s", 600)).passed);
}

TEST_F(TapRoadTest, WithoutTrustTheTapDoesNotStart) {
  macsim::accessibility::control::set_trusted(false);
  auto [tx, rx] = make_hid_channel();
  set_hid_channel(tx);
  EXPECT_FALSE(start_input_tap());
  EXPECT_TRUE(tap::control::taps().empty());
  EXPECT_TRUE(tap::control::post(key(0, u"a")).passed);
  EXPECT_EQ(rx.try_recv().error(), RecvError::kTimedOut);
}

TEST_F(TapRoadTest, StopTimeOutOutsideTheNativeRangeIsClamped) {
  ASSERT_TRUE(start_input_tap());
  EXPECT_FALSE(stop_input_tap(std::chrono::milliseconds(-5)));  // read as 0: no waiting
  EXPECT_TRUE(stop_input_tap(std::chrono::hours(24 * 365)));    // not wrapped round to little
}

}  // namespace
}  // namespace curtain_core::platform
