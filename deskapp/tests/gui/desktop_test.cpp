// The real desktop feeding macsim: monitors as displays and screens, the
// pointer, the Accessibility trust.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <regex>
#include <thread>

#include "desktop_feed.h"
#include "desktop_layout.h"
#include "gui_harness.h"
#include "macsim/accessibility.h"
#include "macsim/displays.h"
#include "macsim/pointer.h"

namespace deskapp::gui_testing {
namespace {

std::vector<std::uint32_t> online_displays() {
  std::uint32_t ids[32];
  std::uint32_t count = 0;
  if (macsim::displays::get_online_display_list(32, ids, &count) != 0) return {};
  return {ids, ids + count};
}

TEST(GuiDesktop, MonitorsBecomeDisplaysAndScreensWithStableIds) {
  GuiSession s(Builder(), fixture_context());
  ASSERT_TRUE(s.built()) << s.build_error.message;
  auto ran = s.run([&] {
    auto geometry = s.on_main([] {
      GdkRectangle r{};
      gdk_monitor_get_geometry(gdk_display_get_monitor(gdk_display_get_default(), 0), &r);
      return r;
    });
    ASSERT_TRUE(geometry.ok());
    const GdkRectangle screen = geometry.value();

    auto monitors = s.app.available_monitors();
    ASSERT_TRUE(monitors.ok());
    ASSERT_EQ(monitors.value().size(), 1u) << "a bare X server has one monitor";
    const Monitor& monitor = monitors.value()[0];
    EXPECT_EQ(monitor.position, (PhysicalPosition{0, 0}));
    EXPECT_EQ(monitor.size, (PhysicalSize{static_cast<std::uint32_t>(screen.width),
                                          static_cast<std::uint32_t>(screen.height)}));
    auto primary = s.app.primary_monitor();
    ASSERT_TRUE(primary.ok());
    EXPECT_EQ(primary.value(), monitor);

    auto ids = online_displays();
    ASSERT_EQ(ids.size(), 1u);
    const std::uint32_t id = ids[0];
    EXPECT_NE(id, 0u);
    macsim::Rect bounds = macsim::displays::bounds(id);
    EXPECT_EQ(bounds.x, 0);
    EXPECT_EQ(bounds.y, 0);
    EXPECT_EQ(bounds.width, screen.width);
    EXPECT_EQ(bounds.height, screen.height);
    EXPECT_EQ(macsim::displays::pixels_wide(id), static_cast<std::size_t>(screen.width));
    EXPECT_TRUE(macsim::displays::is_main(id));
    EXPECT_EQ(macsim::displays::mirrors_display(id), 0u);
    auto uuid = macsim::displays::create_uuid_string(id);
    ASSERT_TRUE(uuid.has_value());
    EXPECT_TRUE(std::regex_match(*uuid, std::regex("[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}")))
        << *uuid;

    auto screens = macsim::displays::screens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0].screen_number, id);
    EXPECT_EQ(screens[0].frame.width, screen.width);
    EXPECT_EQ(screens[0].frame.y, 0) << "the primary's bottom-left corner is the origin";
    EXPECT_EQ(screens[0].localized_name, monitor.name);

    // Reading the monitors again keeps each monitor's id and UUID.
    ASSERT_TRUE(s.on_main([&] { s.backend->desktop_feed()->refresh(); }).ok());
    EXPECT_EQ(online_displays(), ids);
    EXPECT_EQ(macsim::displays::create_uuid_string(id), uuid);

    // X11 has no permission to ask for: the trust is granted.
    EXPECT_TRUE(macsim::accessibility::is_process_trusted());
  });
  ASSERT_TRUE(ran.ok()) << ran.error().message;
}

TEST(GuiDesktop, ThePointerFollowsTheRealOne) {
  GuiSession s(Builder(), fixture_context());
  ASSERT_TRUE(s.built()) << s.build_error.message;
  auto ran = s.run([&] {
    for (auto [x, y] : {std::pair{37, 73}, std::pair{401, 12}}) {
      ASSERT_TRUE(s.on_main([x = x, y = y] {
                     GdkDisplay* display = gdk_display_get_default();
                     GdkDevice* pointer =
                         gdk_seat_get_pointer(gdk_display_get_default_seat(display));
                     gdk_device_warp(pointer, gdk_display_get_default_screen(display), x, y);
                   }).ok());
      auto deadline = std::chrono::steady_clock::now() + 3s;
      std::optional<macsim::Point> at;
      while (std::chrono::steady_clock::now() < deadline) {
        at = macsim::pointer::current_event_location();
        if (at && at->x == x && at->y == y) break;
        std::this_thread::sleep_for(10ms);
      }
      ASSERT_TRUE(at.has_value());
      EXPECT_EQ(at->x, x);
      EXPECT_EQ(at->y, y);
    }
    EXPECT_GE(macsim::pointer::seconds_since_last_input(), 0);
  });
  ASSERT_TRUE(ran.ok()) << ran.error().message;
}

// The layout rules on monitors a bare X server cannot show.
TEST(GuiDesktop, LayoutPutsTheOriginOnThePrimaryAndFlipsScreenFrames) {
  gtk::MonitorFacts left;
  left.id = 7;
  left.model = "Left";
  left.x = 0, left.y = 200, left.width = 1280, left.height = 1024;
  left.work_x = 0, left.work_y = 200, left.work_width = 1280, left.work_height = 1000;
  gtk::MonitorFacts main;
  main.id = 3;
  main.manufacturer = "ACME";
  main.model = "Wide";
  main.x = 1280, main.y = 0, main.width = 1920, main.height = 1080;
  main.work_x = 1280, main.work_y = 30, main.work_width = 1920, main.work_height = 1050;
  main.scale = 2;
  main.primary = true;

  gtk::DesktopLayout layout = gtk::layout_desktop({left, main});
  ASSERT_EQ(layout.primary, 1u);
  EXPECT_EQ(layout.origin_x, 1280);
  EXPECT_EQ(layout.origin_y, 0);
  ASSERT_EQ(layout.displays.size(), 2u);
  EXPECT_EQ(layout.displays[0].id, 7u);
  EXPECT_EQ(layout.displays[0].bounds.x, -1280);
  EXPECT_EQ(layout.displays[0].bounds.y, 200);
  EXPECT_FALSE(layout.displays[0].main);
  EXPECT_TRUE(layout.displays[1].main);
  EXPECT_EQ(layout.displays[1].bounds.x, 0);
  EXPECT_EQ(layout.displays[1].pixels_wide, 3840u);
  EXPECT_NE(layout.displays[0].uuid, layout.displays[1].uuid);

  // Screen frames: origin at the primary's bottom-left corner, y upwards.
  EXPECT_EQ(layout.screens[1].frame.y, 0);
  EXPECT_EQ(layout.screens[1].visible_frame.y, 0);
  EXPECT_EQ(layout.screens[1].visible_frame.height, 1050);
  EXPECT_EQ(layout.screens[0].frame.x, -1280);
  EXPECT_EQ(layout.screens[0].frame.y, 1080 - 200 - 1024);
  EXPECT_EQ(layout.screens[0].screen_number, 7u);
  EXPECT_EQ(layout.screens[1].localized_name, "ACME Wide");

  EXPECT_EQ(layout.monitors[1].position, (PhysicalPosition{0, 0}));
  EXPECT_EQ(layout.monitors[1].size, (PhysicalSize{3840, 2160}));
  EXPECT_EQ(layout.monitors[0].position, (PhysicalPosition{-1280, 200}));
  macsim::Point root = layout.to_root(10, 20);
  EXPECT_EQ(root.x, 1290);
  EXPECT_EQ(root.y, 20);

  // Without a marked primary the first monitor is the primary.
  main.primary = false;
  EXPECT_EQ(gtk::layout_desktop({left, main}).primary, 0u);
  EXPECT_TRUE(gtk::layout_desktop({}).displays.empty());

  // Two identical monitors still get different UUIDs; the same one keeps its own.
  gtk::MonitorFacts twin = left;
  twin.id = 8;
  EXPECT_NE(gtk::monitor_uuid(left), gtk::monitor_uuid(twin));
  EXPECT_EQ(gtk::monitor_uuid(left), gtk::monitor_uuid(left));
  gtk::MonitorFacts nameless;
  EXPECT_FALSE(gtk::monitor_name(nameless).has_value());
}

}  // namespace
}  // namespace deskapp::gui_testing
