// Opening, replacing and closing the guide: the trust check first, one panel
// at a time, work on the main thread in call order, and the close paths.
#include <gtest/gtest.h>

#include "core/native/services.h"
#include "guide_test_support.h"
#include "macsim/accessibility.h"
#include "macsim/timers.h"

namespace native_test {
namespace {

class GuideLifecycleTest : public GuideTest {};

TEST_F(GuideLifecycleTest, AlreadyTrustedOpensTheSettingsLinkAndShowsNoPanel) {
  macsim::accessibility::control::set_trusted(true);
  open();
  EXPECT_EQ(macsim::workspace::control::opened_urls(),
            (std::vector<std::string>{HUSH_ACCESSIBILITY_SETTINGS_URL}));
  EXPECT_EQ(panel(), nullptr);
  EXPECT_TRUE(appkit::control::windows().empty());
  EXPECT_EQ(macsim::timers::control::scheduled(), 0u);
}

TEST_F(GuideLifecycleTest, TrustArrivingLeavesAnOpenPanelAloneOnTheNextRequest) {
  open();
  auto first = panel();
  ASSERT_NE(first, nullptr);
  macsim::accessibility::control::set_trusted(true);
  open();
  EXPECT_EQ(panel(), first);
  EXPECT_TRUE(first->is_visible());
  ASSERT_NE(first->follow_timer(), nullptr);
  EXPECT_TRUE(first->follow_timer()->is_valid());
  EXPECT_EQ(macsim::workspace::control::opened_urls().size(), 2u);  // opened every time
}

TEST_F(GuideLifecycleTest, WhenTheLinkCannotOpenTheSystemPromptIsShown) {
  macsim::workspace::control::set_open_url_works(false);
  open();
  EXPECT_EQ(macsim::accessibility::control::prompts_shown(), 1u);
  EXPECT_NE(panel(), nullptr);
}

TEST_F(GuideLifecycleTest, AskingAgainReplacesThePanelAndStopsTheOldTimer) {
  open();
  auto first = panel();
  ASSERT_NE(first, nullptr);
  macsim::timers::TimerRef first_timer = first->follow_timer();
  ASSERT_NE(first_timer, nullptr);
  EXPECT_EQ(first_timer->interval_seconds(), 0.5);
  EXPECT_TRUE(first_timer->repeats());

  open();
  auto second = panel();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_FALSE(first->is_visible());
  EXPECT_EQ(first->close_count(), 1u);
  EXPECT_FALSE(first_timer->is_valid());
  EXPECT_EQ(first->follow_timer(), nullptr);
  EXPECT_TRUE(second->is_visible());
  EXPECT_EQ(macsim::timers::control::scheduled(), 1u);

  // Nothing else keeps the old panel: no cycle through its button or timer.
  std::weak_ptr<guide::CurtainAccessPanel> gone = first;
  first.reset();
  EXPECT_TRUE(gone.expired());

  advance(500);
  EXPECT_EQ(first_timer->fire_count(), 0u);
  EXPECT_EQ(second->follow_timer()->fire_count(), 1u);
}

TEST_F(GuideLifecycleTest, TheWatchersCloseCallClosesAndDropsThePanel) {
  close_guide();  // none open: nothing happens
  open();
  auto p = panel();
  ASSERT_NE(p, nullptr);
  auto timer = p->follow_timer();
  close_guide();
  EXPECT_EQ(panel(), nullptr);
  EXPECT_FALSE(p->is_visible());
  EXPECT_FALSE(timer->is_valid());
  EXPECT_EQ(macsim::timers::control::scheduled(), 0u);
  close_guide();
  EXPECT_EQ(p->close_count(), 1u);
}

TEST_F(GuideLifecycleTest, CloseButtonHidesThePanelAndTheCloseCallIsHarmlessAfterIt) {
  open();
  auto p = panel();
  ASSERT_NE(p, nullptr);
  auto timer = p->follow_timer();
  const macsim::Rect b = close_button_of(*p).frame();
  const macsim::Point centre{b.x + b.width / 2, b.y + b.height / 2};
  on_main([&] {
    appkit::control::mouse_down(*p, centre);
    appkit::control::mouse_up(*p, centre);
  });
  EXPECT_FALSE(p->is_visible());
  EXPECT_FALSE(timer->is_valid());
  EXPECT_EQ(p->follow_timer(), nullptr);
  EXPECT_EQ(panel(), p);  // still held until the next open or close

  close_guide();
  EXPECT_EQ(panel(), nullptr);
  EXPECT_FALSE(p->is_visible());
}

TEST_F(GuideLifecycleTest, CallsFromOtherThreadsQueueInOrderAndReturnAtOnce) {
  main_->stall();
  hush_macos_open_accessibility_guide("a", "b", "c", "d", "e");
  hush_macos_close_accessibility_guide();
  hush_macos_open_accessibility_guide("a", "b", "c", "d", "e");
  EXPECT_TRUE(appkit::control::windows().empty());  // nothing ran yet
  EXPECT_TRUE(macsim::workspace::control::opened_urls().empty());
  main_->resume();
  ASSERT_TRUE(main_->drain());
  EXPECT_EQ(appkit::control::windows().size(), 1u);
  auto p = panel();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->is_visible());

  main_->stall();
  hush_macos_close_accessibility_guide();
  main_->resume();
  ASSERT_TRUE(main_->drain());
  EXPECT_EQ(panel(), nullptr);
  EXPECT_EQ(appkit::control::calls_off_main_thread(), 0u);
}

TEST_F(GuideLifecycleTest, WithoutAMainQueueNothingHappens) {
  macsim::install_main_dispatcher(nullptr);
  hush_macos_open_accessibility_guide("a", "b", "c", "d", "e");
  hush_macos_close_accessibility_guide();
  EXPECT_TRUE(appkit::control::windows().empty());
  EXPECT_TRUE(macsim::workspace::control::opened_urls().empty());
  macsim::install_main_dispatcher(main_);
}

}  // namespace
}  // namespace native_test
