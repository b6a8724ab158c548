// Shield windows in the headless framework: labels and page addresses, the
// window properties and native settings, passive versus focused, showing
// again, closing, and the bounded wait for a stalled main loop.
#include "core/platform/shield_windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "macsim/displays.h"
#include "macsim/native_window.h"
#include "platform_test_support.h"
#include "support/native_window_calls.h"

namespace curtain_core::shield_windows {
namespace {

using namespace std::chrono_literals;
using models::PhysicalDisplay;

TEST(ShieldLabelTest, LabelsAndPages) {
  struct Case {
    std::string hardware_id;
    std::string label;
    std::string page;
  };
  const std::string long_id = "MON-DELL U2723QE Ultra Sharp-3840x2160-and-more";
  const Case cases[] = {
      {"37D8832A-2D66-02CA-B9F7-8F30A301B230",
       "curtain-shield-37D8832A-2D66-02CA-B9F7-8F30A301B230",
       "index.html?view=shield&hwId=37D8832A-2D66-02CA-B9F7-8F30A301B230"},
      {"CG-4268-41137-0-1", "curtain-shield-CG-4268-41137-0-1",
       "index.html?view=shield&hwId=CG-4268-41137-0-1"},
      {"MON-a_b c&d=e/f%", "curtain-shield-MON-a-b-c-d-e-f-",
       "index.html?view=shield&hwId=MON-a_b%20c%26d%3De%2Ff%25"},
      // 40 characters of the id in the label, the whole id in the page.
      {long_id, "curtain-shield-MON-DELL-U2723QE-Ultra-Sharp-3840x2160-a",
       "index.html?view=shield&hwId=MON-DELL%20U2723QE%20Ultra%20Sharp-3840x2160-and-more"},
      // One non-ASCII character is one "-" in the label, its UTF-8 bytes in the page.
      {"MON-Écran—Büro-😀", "curtain-shield-MON--cran-B-ro--",
       "index.html?view=shield&hwId=MON-%C3%89cran%E2%80%94B%C3%BCro-%F0%9F%98%80"},
      {"", "curtain-shield-", "index.html?view=shield&hwId="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hardware_id);
    EXPECT_EQ(label(c.hardware_id), c.label);
    EXPECT_EQ(page(c.hardware_id), c.page);
  }
  EXPECT_EQ(label(long_id).size(), kLabelPrefix.size() + 40);
}

class ShieldWindowsTest : public platform_test::AppTest {
 protected:
  static PhysicalDisplay display(std::uint32_t id, std::string hw, double x, double y, double w,
                                 double h) {
    return PhysicalDisplay{id, std::move(hw), "Display", x, y, w, h, 2, false, false};
  }

  macsim::NativeWindowHandle native_of(const std::string& window_label) {
    auto window = app_.get_webview_window(window_label);
    EXPECT_TRUE(window.has_value()) << window_label;
    if (!window) return nullptr;
    auto native = window->native_window();
    EXPECT_TRUE(native.ok());
    return native.ok() ? native.value() : nullptr;
  }

  deskapp::Status open_other_window(const std::string& window_label) {
    auto built = app_.run_on_main_thread_and_wait(
        [this, window_label] {
          return deskapp::WebviewWindowBuilder(app_, window_label,
                                               deskapp::WebviewUrl::app("index.html"))
              .build()
              .ok();
        },
        5s);
    if (!built.ok()) return built.error();
    if (!built.value()) return deskapp::make_error(deskapp::ErrorCode::kFailed, "not built");
    return {};
  }

  const Waits short_waits_{200ms, 200ms, 5ms};
};

TEST_F(ShieldWindowsTest, PassiveShieldsCoverEachDisplay) {
  macsim::displays::Screen screen;
  screen.screen_number = 3;
  screen.frame = {1440, -540, 2560, 1440};
  macsim::displays::control::set_screens({screen});
  const auto left = display(1, "LEFT", 0, 0, 1440, 900);
  const auto right = display(3, "RIGHT", 1440, -200, 2560, 1440);

  ASSERT_TRUE(show(app_, {left, right}, true));
  EXPECT_EQ(sim_->window_labels(),
            (std::vector<std::string>{"curtain-shield-LEFT", "curtain-shield-RIGHT"}));

  const auto model = sim_->window("curtain-shield-RIGHT");
  ASSERT_TRUE(model.has_value());
  EXPECT_EQ(model->url, "deskapp://localhost/index.html?view=shield&hwId=RIGHT");
  EXPECT_EQ(model->title, "Curtain Shield");
  EXPECT_EQ(model->position.x, 1440);
  EXPECT_EQ(model->position.y, -200);
  EXPECT_EQ(model->inner_size.width, 2560);
  EXPECT_EQ(model->inner_size.height, 1440);
  EXPECT_FALSE(model->config.resizable);
  EXPECT_TRUE(model->config.transparent);
  EXPECT_FALSE(model->config.decorations);
  EXPECT_TRUE(model->config.always_on_top);
  EXPECT_FALSE(model->config.always_on_bottom);
  EXPECT_FALSE(model->config.focused);
  EXPECT_TRUE(model->visible);
  EXPECT_TRUE(model->content_protected);
  EXPECT_TRUE(model->ignore_cursor_events);
  EXPECT_TRUE(model->always_on_top);

  const auto native = native_of("curtain-shield-RIGHT");
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(sim_world::native_calls(*native),
            sim_world::passive_shield_calls("1440,-540,2560,1440,display"));
  EXPECT_EQ(native->calls_off_main_thread(), 0u);
  // No screen with number 1: the framework's placement stays.
  EXPECT_EQ(native_of("curtain-shield-LEFT")->last("frame"), "");
}

TEST_F(ShieldWindowsTest, ShieldWithoutTapTakesFocusAndMouse) {
  ASSERT_TRUE(show(app_, {display(0, "ONLY", 0, 0, 1920, 1080)}, false));
  const auto model = sim_->window("curtain-shield-ONLY");
  ASSERT_TRUE(model.has_value());
  EXPECT_TRUE(model->config.focused);
  EXPECT_FALSE(model->ignore_cursor_events);
  const auto native = native_of("curtain-shield-ONLY");
  EXPECT_EQ(native->last("ignoresMouseEvents"), "false");
  EXPECT_EQ(native->calls().back().name, "makeKeyAndOrderFront");
  EXPECT_EQ(native->last("frame"), "");  // display id 0: no native frame
}

TEST_F(ShieldWindowsTest, ShowingAgainKeepsTheWindowsAndMovesThem) {
  ASSERT_TRUE(
      show(app_, {display(1, "A", 0, 0, 1440, 900), display(2, "B", 1440, 0, 800, 600)}, true));
  const auto first_a = app_.get_webview_window("curtain-shield-A");
  const auto native_a = native_of("curtain-shield-A");
  const std::size_t calls_before = native_a->calls().size();

  ASSERT_TRUE(
      show(app_, {display(1, "A", -100, 50, 1280, 800), display(2, "B", 1440, 0, 800, 600)}, true));
  EXPECT_EQ(sim_->window_labels(),
            (std::vector<std::string>{"curtain-shield-A", "curtain-shield-B"}));
  EXPECT_TRUE(app_.get_webview_window("curtain-shield-A") == first_a);  // the very same window
  const auto model = sim_->window("curtain-shield-A");
  EXPECT_EQ(model->position.x, -100);
  EXPECT_EQ(model->position.y, 50);
  EXPECT_EQ(model->inner_size.width, 1280);
  EXPECT_EQ(native_a->calls().size(), 2 * calls_before);  // configured again
}

TEST_F(ShieldWindowsTest, ShowingFewerDisplaysClosesTheOthersOnly) {
  ASSERT_TRUE(open_other_window("main").ok());
  ASSERT_TRUE(
      show(app_, {display(1, "A", 0, 0, 100, 100), display(2, "B", 100, 0, 100, 100)}, true));
  ASSERT_TRUE(show(app_, {display(2, "B", 100, 0, 100, 100)}, true));
  EXPECT_EQ(sim_->window_labels(), (std::vector<std::string>{"main", "curtain-shield-B"}));
  EXPECT_EQ(open_shield_labels(app_), (std::vector<std::string>{"curtain-shield-B"}));
}

TEST_F(ShieldWindowsTest, CloseExceptWithAnEmptyListLeavesNoShield) {
  ASSERT_TRUE(open_other_window("tray").ok());
  ASSERT_TRUE(
      show(app_, {display(1, "A", 0, 0, 100, 100), display(2, "B", 100, 0, 100, 100)}, true));
  EXPECT_TRUE(close_except(app_, {"curtain-shield-B"}));
  EXPECT_EQ(open_shield_labels(app_), (std::vector<std::string>{"curtain-shield-B"}));
  EXPECT_TRUE(close_except(app_, {}));
  EXPECT_TRUE(open_shield_labels(app_).empty());
  EXPECT_EQ(sim_->window_labels(), (std::vector<std::string>{"tray"}));
  EXPECT_TRUE(close_except(app_, {}));  // nothing to close
}

TEST_F(ShieldWindowsTest, LongIdsThatShareALabelStillGetTwoShields) {
  const std::string base = "MON-Very Long Monitor Model Name 27 Inch-3840x2160";
  const auto a = display(0, base, 0, 0, 1920, 1080);
  const auto b = display(1, base + "-1", 1920, 0, 1920, 1080);
  ASSERT_EQ(label(a.hardware_id), label(b.hardware_id));
  ASSERT_TRUE(show(app_, {a, b, a}, true));  // a listed twice keeps its one shield
  const auto labels = open_shield_labels(app_);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0], label(base));
  EXPECT_EQ(labels[1], label(base) + "-1");
  EXPECT_EQ(sim_->window(labels[1])->url, "deskapp://localhost/" + page(b.hardware_id));
  EXPECT_EQ(sim_->window(labels[1])->position.x, 1920);
  // Showing them again keeps both.
  ASSERT_TRUE(show(app_, {a, b}, true));
  EXPECT_EQ(open_shield_labels(app_), labels);
}

TEST_F(ShieldWindowsTest, AReusedShieldShowsThePageOfTheDisplayItNowCovers) {
  const std::string base = "MON-Very Long Monitor Model Name 27 Inch-3840x2160";
  const auto a = display(4, base, 0, 0, 1920, 1080);
  const auto b = display(5, base + "-1", 1920, 0, 1920, 1080);
  ASSERT_TRUE(show(app_, {a, b}, true));
  // The other order hands the plain label to b.
  ASSERT_TRUE(show(app_, {b, a}, true));
  const auto labels = open_shield_labels(app_);
  ASSERT_EQ(labels.size(), 2u);
  for (const auto& l : labels) {
    const auto model = sim_->window(l);
    ASSERT_TRUE(model.has_value()) << l;
    const auto& covered = model->position.x == 0 ? a : b;
    EXPECT_EQ(model->url, "deskapp://localhost/" + page(covered.hardware_id)) << l;
  }
  EXPECT_EQ(sim_->window(label(base))->position.x, 1920);
}

TEST_F(ShieldWindowsTest, ShortIdsThatShareALabelDoNotTakeAnotherDisplaysLabel) {
  // "a.b" and "a-b" both read "a-b"; the later one may not take "a-b-1".
  ASSERT_TRUE(show(app_,
                   {display(0, "a-b", 0, 0, 10, 10), display(1, "a.b", 10, 0, 10, 10),
                    display(2, "a-b-1", 20, 0, 10, 10)},
                   true));
  EXPECT_EQ(open_shield_labels(app_),
            (std::vector<std::string>{"curtain-shield-a-b", "curtain-shield-a-b-1-1",
                                      "curtain-shield-a-b-1"}));
}

TEST_F(ShieldWindowsTest, FailedBuildAnswersFalse) {
  sim_->fail_next_window_build("no window today");
  EXPECT_FALSE(
      show(app_, {display(1, "A", 0, 0, 100, 100), display(2, "B", 100, 0, 100, 100)}, true));
  // The other display still got its shield.
  EXPECT_EQ(open_shield_labels(app_), (std::vector<std::string>{"curtain-shield-B"}));
}

TEST_F(ShieldWindowsTest, StalledMainLoopMakesShowAnswerFalseInTime) {
  auto stall = sim_->stall_main_loop();
  ASSERT_TRUE(stall.ok());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(show(app_, {display(1, "A", 0, 0, 100, 100)}, true, short_waits_));
  EXPECT_FALSE(close_except(app_, {}, short_waits_));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, 400ms);
  EXPECT_LT(took, 2s);
  stall.value().release();
  ASSERT_TRUE(sim_->settle().ok());
  EXPECT_TRUE(open_shield_labels(app_).empty());  // the skipped job never ran
}

TEST_F(ShieldWindowsTest, CloseThatIsPreventedRunsIntoTheDeadline) {
  ASSERT_TRUE(show(app_, {display(1, "A", 0, 0, 100, 100)}, true));
  auto window = app_.get_webview_window("curtain-shield-A");
  ASSERT_TRUE(window.has_value());
  window->on_window_event([](const deskapp::WebviewWindow&, const deskapp::WindowEvent& event) {
    if (event.kind() == deskapp::WindowEvent::Kind::kCloseRequested) event.prevent_close();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(close_except(app_, {}, short_waits_));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
  EXPECT_EQ(open_shield_labels(app_), (std::vector<std::string>{"curtain-shield-A"}));
}

TEST_F(ShieldWindowsTest, ShowOneOffTheMainThreadBuildsNothing) {
  EXPECT_FALSE(show_one(app_, display(1, "A", 0, 0, 100, 100), true));
  EXPECT_TRUE(open_shield_labels(app_).empty());
  auto on_main = app_.run_on_main_thread_and_wait(
      [this] { return show_one(app_, display(1, "A", 0, 0, 100, 100), true); }, 5s);
  ASSERT_TRUE(on_main.ok());
  EXPECT_TRUE(on_main.value());
}

}  // namespace
}  // namespace curtain_core::shield_windows
