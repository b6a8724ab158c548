// Window covers placed over other applications' windows, and activation by
// bundle identifier, on a headless app over macsim's window server.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "macsim/application.h"
#include "macsim/processes.h"
#include "macsim/running_apps.h"
#include "macsim/window_list.h"
#include "src/appwin/apex_macos.h"
#include "src/appwin/cover_placement.h"
#include "support/sim_world.h"

namespace apex_test {
namespace {

namespace platform = hushcurtain_apex_lib::apex_platform;
using macsim::Rect;
using macsim::window_list::WindowInfo;

constexpr const char* kCover = "curtain-appwin-42";

class CoverPlacementTest : public sim_world::SimWorld {
 protected:
  void SetUp() override {
    SimWorld::SetUp();
    deskapp::Context context;
    context.windows.push_back(sim_world::hidden_main_window());
    ASSERT_NO_FATAL_FAILURE(build_and_run(deskapp::Builder(), std::move(context)));
    cover_ = on_main([this] {
      auto built =
          deskapp::WebviewWindowBuilder(app_, kCover, deskapp::WebviewUrl::app("index.html"))
              .transparent(true)
              .decorations(false)
              .build();
      EXPECT_TRUE(built.ok());
      return built.ok() ? std::optional<deskapp::WebviewWindow>(built.value()) : std::nullopt;
    });
    ASSERT_TRUE(cover_);
    native_ = cover_->native_window().value();
    WindowInfo front{41, 10, "Editor", 0, Rect{0, 0, 500, 400}};
    WindowInfo target{42, 10, "Editor", 0, Rect{100, 100, 600, 300}};
    WindowInfo back{43, 11, "Mail", 0, Rect{0, 0, 800, 600}};
    macsim::window_list::control::set_windows({front, target, back});
  }

  void sync(std::uint32_t target, bool ignore_mouse, bool make_key, Rect r) {
    on_main([&] {
      platform::sync_app_curtain_window(*cover_, target, ignore_mouse, make_key, r.x, r.y, r.width,
                                        r.height);
    });
  }

  // The window numbers front to back.
  static std::vector<std::uint32_t> z_order() {
    std::vector<std::uint32_t> out;
    for (const auto& w : macsim::window_list::copy_window_info(macsim::window_list::kOptionAll)) {
      out.push_back(w.number);
    }
    return out;
  }

  std::vector<std::string> setter_names() const {
    std::vector<std::string> names;
    for (const auto& c : native_->calls()) names.push_back(c.name);
    return names;
  }

  std::optional<deskapp::WebviewWindow> cover_;
  macsim::NativeWindowHandle native_;
};

TEST_F(CoverPlacementTest, TheCoverSitsDirectlyAboveItsTargetWithItsSettings) {
  sync(42, false, false, {100, 100, 600, 300});
  EXPECT_EQ(setter_names(), (std::vector<std::string>{
                                "level", "collectionBehavior", "sharingType", "ignoresMouseEvents",
                                "opaque", "backgroundColor", "hasShadow", "movable",
                                "movableByWindowBackground", "frame", "orderWindow"}));
  EXPECT_EQ(native_->last("level"), "0");
  EXPECT_EQ(native_->last("collectionBehavior"), "321");
  EXPECT_EQ(native_->last("sharingType"), "0");
  EXPECT_EQ(native_->last("ignoresMouseEvents"), "false");
  EXPECT_EQ(native_->last("opaque"), "false");
  EXPECT_EQ(native_->last("backgroundColor"), "clear");
  EXPECT_EQ(native_->last("hasShadow"), "false");
  EXPECT_EQ(native_->last("movable"), "false");
  // The first screen is 900 high: y 100 and 300 high lands at 500.
  EXPECT_EQ(native_->last("frame"), "100,500,600,300,display");
  EXPECT_EQ(native_->last("orderWindow"), "1,42");
  EXPECT_EQ(z_order(), (std::vector<std::uint32_t>{41, native_->number(), 42, 43}));
  // The cover is listed where it sits, with the target's frame.
  const auto listed = macsim::window_list::copy_window_info(macsim::window_list::kOptionAll);
  EXPECT_EQ(listed[1].bounds, (Rect{100, 100, 600, 300}));
  EXPECT_EQ(listed[1].owner_pid, macsim::processes::own_pid());
  // The framework's part: out of capture, the mouse as asked.
  auto model = window(kCover);
  ASSERT_TRUE(model);
  EXPECT_TRUE(model->content_protected);
  EXPECT_FALSE(model->ignore_cursor_events);

  // Repeated with the click-through on: the flags follow, the place stays.
  sync(42, true, false, {100, 100, 600, 300});
  EXPECT_TRUE(window(kCover)->ignore_cursor_events);
  EXPECT_EQ(native_->last("ignoresMouseEvents"), "true");
  EXPECT_EQ(z_order(), (std::vector<std::uint32_t>{41, native_->number(), 42, 43}));
  // The target moves behind another window: the cover goes with it.
  macsim::window_list::control::set_windows({{43, 11, "Mail", 0, Rect{0, 0, 800, 600}},
                                             {41, 10, "Editor", 0, Rect{0, 0, 500, 400}},
                                             {42, 10, "Editor", 0, Rect{100, 100, 600, 300}}});
  EXPECT_EQ(z_order(), (std::vector<std::uint32_t>{43, 41, native_->number(), 42}));
}

TEST_F(CoverPlacementTest, FrameConversion) {
  struct Case {
    std::vector<macsim::displays::Screen> screens;
    Rect target;
    std::string frame;
  };
  macsim::displays::Screen tall;
  tall.frame = {0, 0, 1512, 982};
  macsim::displays::Screen left;
  left.frame = {-1920, 0, 1920, 1080};  // only the first screen's height counts
  const std::vector<Case> cases = {
      {{tall}, {10, 100, 400, 300}, "10,582,400,300,display"},
      {{}, {10, 100, 400, 300}, "10,500,400,300,display"},
      {{tall, left}, {-800, 40, 200, 100}, "-800,842,200,100,display"},
  };
  for (const auto& c : cases) {
    macsim::displays::control::set_screens(c.screens);
    sync(42, false, false, c.target);
    EXPECT_EQ(native_->last("frame"), c.frame);
  }
}

TEST_F(CoverPlacementTest, TargetZeroOrdersInFrontAndMakeKeyNeedsTheMouse) {
  sync(0, false, false, {0, 0, 300, 200});
  EXPECT_EQ(native_->last("orderFrontRegardless"), "");
  EXPECT_EQ(native_->last("orderWindow"), "");
  EXPECT_EQ(z_order().front(), native_->number());
  EXPECT_TRUE(macsim::application::control::activations().empty());

  sync(42, true, true, {0, 0, 300, 200});  // click-through: no key window
  EXPECT_TRUE(macsim::application::control::activations().empty());
  EXPECT_EQ(native_->last("makeKeyWindow"), "");

  sync(42, false, true, {0, 0, 300, 200});
  const auto activations = macsim::application::control::activations();
  ASSERT_EQ(activations.size(), 1u);
  EXPECT_TRUE(activations[0].ignoring_other_apps);
  EXPECT_TRUE(activations[0].on_main_thread);
  const auto names = setter_names();
  EXPECT_EQ(names.back(), "makeKeyWindow");
  EXPECT_EQ(names[names.size() - 2], "orderWindow");
}

TEST_F(CoverPlacementTest, FromABackgroundThreadTheWorkRunsOnTheMainQueue) {
  std::thread worker(
      [&] { platform::sync_app_curtain_window(*cover_, 42, true, false, 5, 6, 300, 200); });
  worker.join();
  ASSERT_TRUE(sim_->settle().ok());
  EXPECT_EQ(native_->last("frame"), "5,694,300,200,display");
  EXPECT_EQ(native_->calls_off_main_thread(), 0u);
  EXPECT_TRUE(window(kCover)->ignore_cursor_events);
  EXPECT_TRUE(window(kCover)->content_protected);
  // A null window does nothing at all.
  apex_macos_sync_app_curtain_window(nullptr, 42, false, true, 0, 0, 1, 1);
  ASSERT_TRUE(sim_->settle().ok());
  EXPECT_TRUE(macsim::application::control::activations().empty());
}

TEST_F(CoverPlacementTest, ActivationPicksTheFirstInstanceStillRunning) {
  macsim::running_apps::RunningApplication gone{30, "com.example.editor", "Editor"};
  gone.terminated = true;
  macsim::running_apps::control::set_running({gone,
                                              {31, "com.example.editor", "Editor"},
                                              {32, "com.example.editor", "Editor"},
                                              {33, "com.example.mail", "Mail"}});
  apex_macos_activate_app_by_bundle_id(nullptr);
  apex_macos_activate_app_by_bundle_id("");
  apex_macos_activate_app_by_bundle_id("com.example.absent");
  ASSERT_TRUE(sim_->settle().ok());
  EXPECT_TRUE(macsim::running_apps::control::activations().empty());

  apex_macos_activate_app_by_bundle_id("com.example.editor");
  ASSERT_TRUE(sim_->settle().ok());
  const auto activations = macsim::running_apps::control::activations();
  ASSERT_EQ(activations.size(), 1u);
  EXPECT_EQ(activations[0].pid, 31);
  EXPECT_EQ(activations[0].options, 2u);  // ignoring other apps, not all windows
  EXPECT_TRUE(activations[0].on_main_thread);
  EXPECT_EQ(macsim::running_apps::frontmost_application()->pid, 31);
}

}  // namespace
}  // namespace apex_test
