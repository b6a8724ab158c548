// The X desktop's other programs feeding macsim's workspace and window
// server: two xterm clients listed with their geometry and order, a cover
// stacked directly above one of them, and activation raising one.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "gui_harness.h"
#include "macsim/displays.h"
#include "macsim/native_window.h"
#include "macsim/running_apps.h"
#include "macsim/window_list.h"
#include "workspace_feed.h"
#include "x11_clients.h"

namespace deskapp::gui_testing {
namespace {

// One xterm at a place of its own; ended with the test.
class XtermClient {
 public:
  XtermClient(const std::string& title, int x, int y) {
    const std::string geometry = "30x6+" + std::to_string(x) + "+" + std::to_string(y);
    pid_ = fork();
    if (pid_ == 0) {
      execlp("xterm", "xterm", "-geometry", geometry.c_str(), "-T", title.c_str(), "-e", "sleep",
             "60", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~XtermClient() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

std::optional<macsim::window_list::WindowInfo> listed(std::int32_t pid) {
  for (const auto& w :
       macsim::window_list::copy_window_info(macsim::window_list::kOptionOnScreenOnly |
                                             macsim::window_list::kExcludeDesktopElements)) {
    if (w.owner_pid == pid) return w;
  }
  return std::nullopt;
}

// Index of the client in the X server's front-to-back order; -1 if absent.
int x_index(const gtk::X11Desktop& desktop, std::uint32_t window) {
  for (std::size_t i = 0; i < desktop.front_to_back.size(); ++i) {
    if (desktop.front_to_back[i].window == window) return static_cast<int>(i);
  }
  return -1;
}

TEST(GuiWorkspace, OtherClientsAreListedAndACoverSitsDirectlyAboveItsTarget) {
  GuiSession s(Builder(), fixture_context());
  ASSERT_TRUE(s.built()) << s.build_error.message;
  XtermClient alpha("alpha", 40, 50);
  usleep(300 * 1000);  // mapped one after the other: beta ends on top
  XtermClient beta("beta", 300, 220);
  auto ran = s.run([&] {
    auto poll = [&] { return s.on_main([&] { s.backend->workspace_feed()->poll(); }).ok(); };
    ASSERT_TRUE(
        eventually([&] { return poll() && listed(alpha.pid()) && listed(beta.pid()); }, 15s))
        << "the two xterms never showed up";
    const auto a = *listed(alpha.pid());
    const auto b = *listed(beta.pid());
    EXPECT_EQ(a.name, "alpha");
    EXPECT_EQ(b.name, "beta");
    EXPECT_EQ(a.owner_name, "XTerm");
    EXPECT_EQ(a.layer, 0);
    ASSERT_TRUE(a.bounds && b.bounds);
    EXPECT_EQ(a.bounds->x, 40);
    EXPECT_EQ(a.bounds->y, 50);
    EXPECT_EQ(b.bounds->x, 300);
    EXPECT_EQ(b.bounds->y, 220);
    EXPECT_GT(a.bounds->width, 0);
    EXPECT_GT(a.bounds->height, 0);
    // Front to back: beta, mapped last, is in front of alpha.
    const auto order = macsim::window_list::copy_window_info(macsim::window_list::kOptionAll);
    auto pos = [&](std::uint32_t n) {
      return std::find_if(order.begin(), order.end(),
                          [&](const auto& w) { return w.number == n; }) -
             order.begin();
    };
    EXPECT_LT(pos(b.number), pos(a.number));
    const auto apps = macsim::running_apps::with_bundle_identifier("XTerm");
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[0].localized_name, "XTerm");

    // A cover over alpha, placed as the cover placement does it.
    ASSERT_TRUE(s.open("cover", "index.html", [](WebviewWindowBuilder& w) {
                   w.title("Cover test").decorations(false);
                 }).ok());
    auto cover = s.app.get_webview_window("cover");
    ASSERT_TRUE(cover);
    auto native = cover->native_window();
    ASSERT_TRUE(native.ok());
    const double screen_height = macsim::displays::screens().front().frame.height;
    const macsim::Rect target = *a.bounds;
    ASSERT_TRUE(s.on_main([&] {
                   native.value()->set_frame({target.x, screen_height - target.y - target.height,
                                              target.width, target.height},
                                             true);
                   native.value()->order_window(1, a.number);
                 }).ok());
    std::uint32_t cover_window = 0;
    gtk::X11Desktop desktop;
    EXPECT_TRUE(eventually(
        [&] {
          if (!s.on_main([&] {
                  desktop = gtk::read_x11_desktop(gdk_display_get_default());
                }).ok()) {
            return false;
          }
          for (const auto& c : desktop.front_to_back) {
            if (c.title == "Cover test") cover_window = c.window;
          }
          const int ci = x_index(desktop, cover_window);
          return cover_window != 0 && ci >= 0 && ci + 1 == x_index(desktop, a.number);
        },
        5s))
        << "the cover is not directly above its target";
    EXPECT_LT(x_index(desktop, b.number), x_index(desktop, cover_window));
    for (const auto& c : desktop.front_to_back) {
      if (c.window != cover_window) continue;
      EXPECT_EQ(c.x, target.x);
      EXPECT_EQ(c.y, target.y);
      EXPECT_EQ(c.pid, getpid());
    }

    // Activating alpha raises its window above everything and focuses it.
    EXPECT_TRUE(macsim::running_apps::activate(alpha.pid(), 2));
    EXPECT_TRUE(eventually(
        [&] {
          return s.on_main([&] {
                    desktop = gtk::read_x11_desktop(gdk_display_get_default());
                  }).ok() &&
                 x_index(desktop, a.number) == 0 && desktop.active == a.number;
        },
        5s))
        << "alpha was not raised";
    EXPECT_TRUE(s.on_main([&] { s.backend->workspace_feed()->poll(); }).ok());
    const auto front = macsim::running_apps::frontmost_application();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->pid, alpha.pid());
  });
  ASSERT_TRUE(ran.ok()) << ran.error().message;
}

}  // namespace
}  // namespace deskapp::gui_testing
