// Placing the guide over the system settings window and following it.
#include <gtest/gtest.h>

#include <vector>

#include "guide_test_support.h"
#include "macsim/timers.h"

namespace native_test {
namespace {

using macsim::Point;
using macsim::Rect;
using macsim::displays::Screen;

// Manual mode keeps the panel at 360 x 54 whatever the texts measure.
class GuideFollowTest : public GuideTest {
 protected:
  void SetUp() override {
    GuideTest::SetUp();
    macsim::bundle::control::set_main_bundle_path("/usr/local/bin");
  }
};

TEST_F(GuideFollowTest, PlacementOverTheSettingsWindow) {
  const Screen wide{2, "Wide", {1440, 0, 1920, 1080}, {1440, 0, 1920, 1055}};
  const Screen tiny{3, "Tiny", {0, 0, 300, 50}, {0, 0, 300, 40}};
  struct Case {
    const char* name;
    std::vector<Screen> screens;
    Rect settings_bounds;  // window server: top-left origin, y downward
    Point expected;
  };
  const Case cases[] = {
      // S = (200, 200, 800, 600): x = 200 + 400 - 180, y = 200 + 96 - 27.
      {"flipped to bottom-left coordinates", {main_screen()}, {200, 100, 800, 600}, {420, 269}},
      {"kept above the Dock", {main_screen()}, {200, 700, 800, 200}, {420, 70}},
      {"kept left of the right edge", {main_screen()}, {1300, 100, 200, 300}, {1080, 521}},
      {"on the screen that shows most of the window",
       {main_screen(), wide},
       {1300, 100, 900, 600},
       {1570, 269}},
      {"off every screen: inside the panel's own screen",
       {main_screen()},
       {3000, 100, 800, 600},
       {1080, 269}},
      {"larger than the screen: left and bottom edges win", {tiny}, {0, 0, 300, 50}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    macsim::displays::control::set_screens(c.screens);
    show_settings_window(c.settings_bounds);
    open();
    auto p = panel();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(origin(*p), c.expected);
  }
}

TEST_F(GuideFollowTest, TheLargestOrdinaryWindowOfTheFirstSettingsAppCounts) {
  using macsim::window_list::WindowInfo;
  macsim::running_apps::control::set_running(
      {{kSettingsPid, guide::kSettingsBundleIdentifier, "System Settings"},
       {777, guide::kSettingsBundleIdentifier, "System Settings"}});
  macsim::window_list::control::set_windows({
      {1, 42, "Other", 0, Rect{0, 0, 1400, 800}},                       // another owner
      {2, kSettingsPid, "System Settings", 25, Rect{0, 0, 1400, 800}},  // not layer 0
      {3, kSettingsPid, "System Settings", 0, std::nullopt},            // unreadable
      {4, kSettingsPid, "System Settings", 0, Rect{10, 20, 400, 300}},
      {5, kSettingsPid, "System Settings", 0, Rect{50, 60, 300, 400}},  // same area: kept first
      {6, 777, "System Settings", 0, Rect{0, 0, 1000, 800}},            // the second app
      {7, kSettingsPid, "System Settings", 0, Rect{0, 0, 1400, 800}, false},  // off screen
  });
  EXPECT_EQ(guide::settings_window_frame(), (Rect{10, 580, 400, 300}));

  macsim::window_list::control::set_windows({{4, kSettingsPid, "", 0, Rect{10, 20, 0, 300}}});
  EXPECT_FALSE(guide::settings_window_frame().has_value());  // empty
  macsim::running_apps::control::set_running({});
  EXPECT_FALSE(guide::settings_window_frame().has_value());

  // Without screens the flip measures from 0.
  macsim::running_apps::control::set_running(
      {{kSettingsPid, guide::kSettingsBundleIdentifier, "System Settings"}});
  macsim::window_list::control::set_windows({{4, kSettingsPid, "", 0, Rect{10, 20, 400, 300}}});
  macsim::displays::control::set_screens({});
  EXPECT_EQ(guide::settings_window_frame(), (Rect{10, -320, 400, 300}));
}

TEST_F(GuideFollowTest, FollowsAMovedWindowWithinHalfASecondAndNothingElse) {
  show_settings_window({200, 100, 800, 600});
  open();
  auto p = panel();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(origin(*p), (Point{420, 269}));
  const std::uint64_t changes = p->frame_changes();  // centring and the first placement
  const std::uint64_t reads = macsim::window_list::control::reads();

  advance(500);  // the window did not move: no placement
  EXPECT_EQ(p->frame_changes(), changes);
  EXPECT_EQ(macsim::window_list::control::reads(), reads + 1);
  EXPECT_EQ(p->last_settings_frame(), (Rect{200, 200, 800, 600}));

  show_settings_window({300, 50, 800, 600});
  advance(499);
  EXPECT_EQ(origin(*p), (Point{420, 269}));
  advance(1);
  EXPECT_EQ(origin(*p), (Point{520, 319}));
  EXPECT_EQ(p->frame_changes(), changes + 1);

  // The settings closed: the panel stays at its last place.
  macsim::running_apps::control::set_running({});
  advance(500);
  EXPECT_EQ(origin(*p), (Point{520, 319}));
  EXPECT_EQ(p->frame_changes(), changes + 1);
}

TEST_F(GuideFollowTest, WithoutASettingsWindowThePanelStaysCentredUntilOneAppears) {
  open();
  auto p = panel();
  ASSERT_NE(p, nullptr);
  const Point centred = origin(*p);
  EXPECT_EQ(centred, (Point{540, 571}));  // 360 x 54 in 0,70 1440 x 805
  advance(1000);
  EXPECT_EQ(origin(*p), centred);
  show_settings_window({200, 100, 800, 600});
  advance(500);
  EXPECT_EQ(origin(*p), (Point{420, 269}));
}

}  // namespace
}  // namespace native_test
