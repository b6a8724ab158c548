// The workspace (running applications, frontmost, activation) and the
// window server's one z-order of other windows and the own ones.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "macsim/displays.h"
#include "macsim/native_window.h"
#include "macsim/processes.h"
#include "macsim/running_apps.h"
#include "macsim/window_list.h"
#include "macsim/world.h"

namespace macsim {
namespace {

std::vector<std::uint32_t> z_order() {
  std::vector<std::uint32_t> out;
  for (const auto& w : window_list::copy_window_info(window_list::kOptionAll)) {
    out.push_back(w.number);
  }
  return out;
}

window_list::WindowInfo other(std::uint32_t number) {
  window_list::WindowInfo w;
  w.number = number;
  w.owner_pid = 10;
  w.bounds = Rect{0, 0, 200, 100};
  return w;
}

TEST(WorkspaceTest, ActivationMakesTheApplicationFrontmostAndIsRecorded) {
  reset();
  running_apps::RunningApplication gone{2, "com.example.b", "B"};
  gone.terminated = true;
  running_apps::control::set_running({{1, "com.example.a", "A"}, gone});
  EXPECT_FALSE(running_apps::frontmost_application());
  std::vector<std::int32_t> hooked;
  running_apps::control::set_activation_hook([&](const running_apps::RunningApplication& app,
                                                 std::uint64_t) { hooked.push_back(app.pid); });
  EXPECT_FALSE(running_apps::activate(2, 0));  // terminated
  EXPECT_FALSE(running_apps::activate(3, 0));  // not running
  EXPECT_TRUE(running_apps::activate(1, running_apps::kActivateIgnoringOtherApps));
  EXPECT_EQ(running_apps::frontmost_application()->pid, 1);
  ASSERT_EQ(running_apps::control::activations().size(), 1u);
  EXPECT_EQ(running_apps::control::activations()[0].options, 2u);
  EXPECT_EQ(hooked, std::vector<std::int32_t>{1});
  reset();
  EXPECT_FALSE(running_apps::frontmost_application());
  EXPECT_TRUE(running_apps::control::activations().empty());
}

TEST(WindowServerTest, OwnWindowsTakeTheirPlaceInTheOneZOrder) {
  reset();
  processes::control::set_own_pid(77);
  window_list::control::set_windows({other(1), other(2), other(3)});
  auto cover = std::make_shared<NativeWindow>("cover");
  auto shield = std::make_shared<NativeWindow>("shield");
  EXPECT_NE(cover->number(), shield->number());
  EXPECT_EQ(z_order(), (std::vector<std::uint32_t>{1, 2, 3}));  // not ordered in yet

  cover->set_frame(Rect{10, 700, 200, 100}, true);  // bottom-left origin on a 900 high screen
  cover->order_window(1, 2);
  EXPECT_EQ(z_order(), (std::vector<std::uint32_t>{1, cover->number(), 2, 3}));
  const auto listed = window_list::copy_window_info(window_list::kOptionAll);
  EXPECT_EQ(listed[1].owner_pid, 77);
  EXPECT_EQ(listed[1].bounds, (Rect{10, 100, 200, 100}));

  shield->order_front_regardless();
  EXPECT_EQ(z_order(), (std::vector<std::uint32_t>{shield->number(), 1, cover->number(), 2, 3}));
  // The others change order; the cover stays directly above its window.
  window_list::control::set_windows({other(2), other(3), other(1)});
  EXPECT_EQ(z_order(), (std::vector<std::uint32_t>{shield->number(), cover->number(), 2, 3, 1}));
  // Its window gone: in front.
  window_list::control::set_windows({other(3)});
  EXPECT_EQ(z_order().size(), 3u);
  cover->order_window(0, 0);  // ordered out
  shield.reset();             // released
  EXPECT_EQ(z_order(), (std::vector<std::uint32_t>{3}));
  reset();
}

TEST(WindowServerTest, TheOrderHookSeesEveryOrdering) {
  reset();
  std::vector<std::pair<std::string, std::uint32_t>> seen;
  window_list::control::set_order_hook(
      [&](const NativeWindow& w, window_list::OrderingMode, std::uint32_t relative_to) {
        seen.emplace_back(w.label(), relative_to);
      });
  auto cover = std::make_shared<NativeWindow>("cover");
  cover->order_window(1, 5);
  cover->make_key_and_order_front();
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::uint32_t>>{{"cover", 5}, {"cover", 0}}));
  reset();
}

// The live desktop reads itself when someone reads, on the reader's thread:
// the hook runs before each read of the system faces, outside macsim's
// lock (it feeds the lists it is asked for), and not for the control side.
TEST(WorkspaceTest, ReadsRunTheRefreshHooksFirst) {
  reset();
  int window_reads = 0, app_reads = 0;
  window_list::control::set_refresh_hook([&] {
    ++window_reads;
    window_list::WindowInfo w;
    w.number = static_cast<std::uint32_t>(window_reads);
    window_list::control::set_windows({w});
  });
  running_apps::control::set_refresh_hook([&] {
    ++app_reads;
    running_apps::RunningApplication app;
    app.pid = 40 + app_reads;
    running_apps::control::set_running({app});
    running_apps::control::set_frontmost(app.pid);
  });
  EXPECT_EQ(window_list::copy_window_info(window_list::kOptionAll).front().number, 1u);
  EXPECT_EQ(window_list::copy_window_list(window_list::kOptionAll)->front().number, 2u);
  EXPECT_EQ(running_apps::running_applications().front().pid, 41);
  EXPECT_EQ(running_apps::frontmost_application()->pid, 42);
  EXPECT_EQ(running_apps::with_bundle_identifier("").front().pid, 43);
  window_list::control::set_windows({});
  running_apps::control::set_running({});
  EXPECT_EQ(window_reads, 2);
  EXPECT_EQ(app_reads, 3);
  reset();
  EXPECT_TRUE(window_list::copy_window_info(window_list::kOptionAll).empty());
  EXPECT_EQ(window_reads, 2);
  EXPECT_TRUE(running_apps::running_applications().empty());
  EXPECT_EQ(app_reads, 3);
}

}  // namespace
}  // namespace macsim
