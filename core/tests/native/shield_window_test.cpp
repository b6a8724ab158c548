// Native shield settings (values and order, passive versus focused, frame
// rules, main-thread dispatch) and the fallback kiosk presentation.
#include <memory>

#include "core/native/shield_window.h"
#include "macsim/application.h"
#include "macsim/displays.h"
#include "macsim/main_queue_thread.h"
#include "macsim/native_window.h"
#include "native_test_support.h"
#include "support/native_window_calls.h"

namespace native_test {
namespace {

using sim_world::native_calls;

class ShieldWindowTest : public MainQueueTest {
 protected:
  void SetUp() override {
    MainQueueTest::SetUp();
    macsim::displays::Screen screen;
    screen.screen_number = 7;
    screen.frame = {1440, 0, 2560, 1440};
    macsim::displays::control::set_screens({screen});
  }

  void configure(const macsim::NativeWindowHandle& w, std::uint32_t display_id, bool passive) {
    hush_macos_configure_shield_window(w.get(), display_id, passive);
    ASSERT_TRUE(main_->drain());
  }
};

TEST_F(ShieldWindowTest, PassiveShieldGetsTheSettingsInOrder) {
  auto w = std::make_shared<macsim::NativeWindow>("curtain-shield-a");
  configure(w, 7, true);
  EXPECT_EQ(native_calls(*w), sim_world::passive_shield_calls("1440,0,2560,1440,display"));
  EXPECT_EQ(w->calls_off_main_thread(), 0u);
}

TEST_F(ShieldWindowTest, FocusedShieldTakesTheMouseAndBecomesKey) {
  auto w = std::make_shared<macsim::NativeWindow>("curtain-shield-b");
  configure(w, 7, false);
  EXPECT_EQ(w->last("ignoresMouseEvents"), "false");
  EXPECT_EQ(w->calls().back().name, "makeKeyAndOrderFront");
  EXPECT_EQ(w->last("orderFrontRegardless"), "");
  for (const auto& c : w->calls()) EXPECT_NE(c.name, "orderFrontRegardless");
}

TEST_F(ShieldWindowTest, FrameOnlyForAKnownNonZeroDisplay) {
  macsim::displays::Screen zero;
  zero.screen_number = 0;
  zero.frame = {0, 0, 10, 10};
  macsim::displays::Screen seven;
  seven.screen_number = 7;
  macsim::displays::control::set_screens({zero, seven});
  for (std::uint32_t id : {0u, 8u}) {
    auto w = std::make_shared<macsim::NativeWindow>("w");
    configure(w, id, true);
    EXPECT_EQ(w->calls().size(), 10u) << "display " << id;
    EXPECT_EQ(w->last("frame"), "") << "display " << id;
  }
}

TEST_F(ShieldWindowTest, OffTheMainThreadTheWorkIsQueuedWithoutWaiting) {
  auto w = std::make_shared<macsim::NativeWindow>("curtain-shield-c");
  std::weak_ptr<macsim::NativeWindow> watch = w;
  main_->stall();
  hush_macos_configure_shield_window(w.get(), 7, true);  // returns although main is stalled
  EXPECT_TRUE(w->calls().empty());
  w.reset();  // the queued work keeps the window alive
  EXPECT_FALSE(watch.expired());
  main_->resume();
  ASSERT_TRUE(main_->drain());
  EXPECT_TRUE(watch.expired());
}

TEST_F(ShieldWindowTest, OnTheMainThreadTheSettingsApplyAtOnce) {
  auto w = std::make_shared<macsim::NativeWindow>("curtain-shield-d");
  std::size_t seen_inside = 0;
  main_->post([&] {
    hush_macos_configure_shield_window(w.get(), 7, true);
    seen_inside = w->calls().size();
  });
  ASSERT_TRUE(main_->drain());
  EXPECT_EQ(seen_inside, 11u);
}

TEST_F(ShieldWindowTest, NullWindowDoesNothing) {
  hush_macos_configure_shield_window(nullptr, 7, true);
  EXPECT_TRUE(main_->drain());
}

TEST_F(ShieldWindowTest, KioskModeOnAndOff) {
  namespace app = macsim::application;
  hush_macos_set_fallback_kiosk_mode(true);
  ASSERT_TRUE(main_->drain());
  EXPECT_EQ(app::presentation_options(), 490u);
  ASSERT_EQ(app::control::activations().size(), 1u);
  EXPECT_TRUE(app::control::activations()[0].ignoring_other_apps);
  EXPECT_TRUE(app::control::activations()[0].on_main_thread);

  hush_macos_set_fallback_kiosk_mode(false);
  ASSERT_TRUE(main_->drain());
  EXPECT_EQ(app::presentation_options(), 0u);
  ASSERT_EQ(app::control::presentation_history().size(), 2u);
  for (const auto& change : app::control::presentation_history()) {
    EXPECT_TRUE(change.on_main_thread);
  }
  EXPECT_EQ(app::control::activations().size(), 1u);  // switching off activates nothing
}

TEST(ShieldWindowWithoutMainQueueTest, WorkIsDroppedWithoutAMainQueue) {
  macsim::reset();
  macsim::install_main_dispatcher(nullptr);
  auto w = std::make_shared<macsim::NativeWindow>("w");
  hush_macos_configure_shield_window(w.get(), 0, true);
  hush_macos_set_fallback_kiosk_mode(true);
  EXPECT_TRUE(w->calls().empty());
  EXPECT_EQ(macsim::application::presentation_options(), 0u);
}

}  // namespace
}  // namespace native_test
