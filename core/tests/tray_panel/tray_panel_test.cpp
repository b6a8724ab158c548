#include "core/tray_panel/tray_panel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/tray/tray.h"
#include "core/tray_panel/reshow_guard.h"
#include "core/util/clock.h"
#include "tray/shell_fixture.h"

namespace {

using namespace std::chrono_literals;
namespace tray_panel = curtain_core::tray_panel;
using deskapp::Monitor;
using deskapp::Rect;

const Monitor kRetina{std::nullopt, {0, 0}, {3024, 1964}, 2.0};
// The icon near the right end of the menu bar, in pixels.
const Rect kIcon{deskapp::physical_position(2800, 0), deskapp::physical_size(48, 48)};

class TrayPanelTest : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    tray_panel::reshow_guard().reset();
    sim_->set_monitors({kRetina}, 0);
  }

  // The app with the tray icon wired to the panel, and the hidden panel.
  void start(bool with_engine = true) {
    start_app(with_engine);
    on_main([&] {
      ASSERT_TRUE(curtain_core::tray::build(app_, "HushCurtain", &tray_panel::toggle).ok());
      ASSERT_TRUE(tray_panel::build(app_).ok());
    });
  }

  void click(deskapp::MouseButtonState state = deskapp::MouseButtonState::kUp) {
    ASSERT_TRUE(sim_->click_tray("main", kIcon, deskapp::MouseButton::kLeft, state).ok());
    ASSERT_TRUE(sim_->settle().ok());
  }
  bool panel_visible() {
    auto panel = window("tray");
    return panel && panel->visible;
  }
  curtain_core::util::Result<void, std::string> action(const char* caller, const char* name,
                                                       std::optional<std::string> page = {}) {
    return on_main(
        [&] { return tray_panel::tray_panel_action(app_, caller, *engine_, name, page); });
  }

  curtain_core::util::FakeClock clock_;
  curtain_core::util::ScopedClockSource scoped_clock_{clock_};
};

TEST_F(TrayPanelTest, BuildMakesAHiddenBorderlessPanel) {
  start();
  auto panel = window("tray");
  ASSERT_TRUE(panel.has_value());
  const auto& config = panel->config;
  EXPECT_EQ(config.url.value(), "index.html?view=tray");
  EXPECT_EQ(panel->title, "HushCurtain");
  EXPECT_EQ(panel->inner_size.width, 340);
  EXPECT_EQ(panel->inner_size.height, 528);
  EXPECT_FALSE(config.resizable);
  EXPECT_FALSE(panel->visible);
  EXPECT_TRUE(config.transparent);
  EXPECT_FALSE(config.decorations);
  EXPECT_TRUE(panel->always_on_top);
}

TEST_F(TrayPanelTest, LeftClickShowsThePanelUnderTheIconAndTheNextHidesIt) {
  start();
  click();
  auto panel = window("tray");
  ASSERT_TRUE(panel && panel->visible);
  EXPECT_TRUE(panel->focused);
  EXPECT_DOUBLE_EQ(panel->position.x, 1166);  // kept inside the right edge
  EXPECT_DOUBLE_EQ(panel->position.y, 30);

  click();
  EXPECT_FALSE(panel_visible());
  // Hiding took the focus too, so the re-show guard runs from here.
  clock_.advance(300ms);
  click();
  EXPECT_TRUE(panel_visible());
}

TEST_F(TrayPanelTest, APressWithoutReleaseDoesNothing) {
  start();
  click(deskapp::MouseButtonState::kDown);
  EXPECT_FALSE(panel_visible());
}

TEST_F(TrayPanelTest, WithoutMonitorsThePanelShowsWhereItWas) {
  start();
  click();
  click();
  clock_.advance(300ms);
  const auto before = window("tray")->position;
  sim_->set_monitors({}, 0);
  const Rect elsewhere{deskapp::physical_position(100, 1000), deskapp::physical_size(48, 48)};
  ASSERT_TRUE(sim_->click_tray("main", elsewhere).ok());
  auto panel = window("tray");
  EXPECT_TRUE(panel->visible);
  EXPECT_DOUBLE_EQ(panel->position.x, before.x);
  EXPECT_DOUBLE_EQ(panel->position.y, before.y);

  click();
  clock_.advance(300ms);
  sim_->set_monitors({kRetina}, 0);
  sim_->fail_monitor_queries(true);
  ASSERT_TRUE(sim_->click_tray("main", elsewhere).ok());
  panel = window("tray");
  EXPECT_TRUE(panel->visible);
  EXPECT_DOUBLE_EQ(panel->position.x, before.x);
}

// The click that took the focus from the panel arrives right after the
// hide it caused; only a click 300 ms or more later shows the panel again.
TEST_F(TrayPanelTest, AFocusLossHideHoldsOffAReShowFor300Ms) {
  start();
  click();
  ASSERT_TRUE(sim_->blur("tray").ok());
  EXPECT_FALSE(panel_visible());

  clock_.advance(299ms);
  click();
  EXPECT_FALSE(panel_visible());

  clock_.advance(1ms);
  click();
  EXPECT_TRUE(panel_visible());
}

TEST_F(TrayPanelTest, AWallClockSetBackDoesNotHoldThePanelOff) {
  start();
  click();
  ASSERT_TRUE(sim_->blur("tray").ok());
  clock_.set_wall_ms(1'000'000'000'000);  // years earlier
  clock_.advance(300ms);
  click();
  EXPECT_TRUE(panel_visible());
}

TEST_F(TrayPanelTest, NothingHappensWhileLocked) {
  start();
  set_locked_flag(true);
  click();
  EXPECT_FALSE(panel_visible());
  set_locked_flag(false);
  click();
  EXPECT_TRUE(panel_visible());
}

TEST_F(TrayPanelTest, AMissingPanelIsBuiltAgain) {
  start();
  on_main([&] { ASSERT_TRUE(app_.get_webview_window("tray")->destroy().ok()); });
  ASSERT_FALSE(window("tray").has_value());
  click();
  EXPECT_TRUE(panel_visible());
}

TEST_F(TrayPanelTest, APanelThatCannotBeBuiltMakesTheClickOpenTheMainWindow) {
  start();
  on_main([&] { ASSERT_TRUE(app_.get_webview_window("tray")->destroy().ok()); });
  sim_->fail_next_window_build("no more windows");
  click();
  EXPECT_FALSE(window("tray").has_value());
  auto main = window("main");
  EXPECT_TRUE(main->visible);
  EXPECT_TRUE(main->focused);
}

TEST_F(TrayPanelTest, OpenHidesThePanelAndShowsTheMainWindowOnAPage) {
  start();
  click();
  ASSERT_TRUE(action("tray", "open", "auto-lock").ok());
  EXPECT_FALSE(panel_visible());
  EXPECT_TRUE(window("main")->visible);
  auto pages = sim_->events_named("main", "curtain://open-page");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].payload_text, "\"auto-lock\"");
  EXPECT_TRUE(sim_->events_named("tray", "curtain://open-page").empty());
}

TEST_F(TrayPanelTest, OpenWithoutAPageSendsNoPage) {
  start();
  ASSERT_TRUE(action("tray", "open").ok());
  EXPECT_TRUE(window("main")->visible);
  EXPECT_TRUE(sim_->events_named("main", "curtain://open-page").empty());
}

TEST_F(TrayPanelTest, CloseHidesThePanel) {
  start();
  click();
  ASSERT_TRUE(action("tray", "close").ok());
  EXPECT_FALSE(panel_visible());
  EXPECT_FALSE(window("main")->visible);
}

TEST_F(TrayPanelTest, QuitRunsTheQuitSequence) {
  start();
  // The app may end before the driver sees the loop settle, so no on_main.
  auto answer = app_.run_on_main_thread_and_wait(
      [&] { return tray_panel::tray_panel_action(app_, "tray", *engine_, "quit", std::nullopt); },
      5s);
  ASSERT_TRUE(answer.ok());
  EXPECT_TRUE(answer.value().ok());
  ASSERT_TRUE(eventually([&] { return exit_requested_.load(); }));
  EXPECT_EQ(exit_code_.load(), 0);
}

TEST_F(TrayPanelTest, RefusesOtherWindowsAndUnknownActions) {
  start();
  struct Case {
    const char* caller;
    const char* action;
    const char* error;
  };
  for (const Case& c : {
           Case{"main", "open", "only the tray panel asks for these"},
           Case{"curtain-shield-1", "quit", "only the tray panel asks for these"},
           Case{"tray", "Open", "unknown tray panel action `Open`"},
           Case{"tray", "", "unknown tray panel action ``"},
       }) {
    auto r = action(c.caller, c.action, "general");
    ASSERT_FALSE(r.ok()) << c.caller << " " << c.action;
    EXPECT_EQ(r.error(), c.error);
  }
  EXPECT_FALSE(window("main")->visible);
  EXPECT_TRUE(sim_->events_named("main", "curtain://open-page").empty());
  EXPECT_FALSE(exit_requested_.load());
}

}  // namespace
