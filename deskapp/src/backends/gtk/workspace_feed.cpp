#include "workspace_feed.h"

#include <gtk/gtk.h>

#include <map>
#include <string>
#include <vector>

#include "gtk_window.h"
#include "macsim/displays.h"
#include "macsim/native_window.h"
#include "macsim/running_apps.h"
#include "macsim/window_list.h"

namespace deskapp::gtk {
namespace {

constexpr guint kPollMs = 250;
// Docks and desktops are not ordinary application windows.
constexpr std::int32_t kDockLayer = 20;

namespace apps = macsim::running_apps;
namespace wl = macsim::window_list;

// A frame set on a native window (origin at the bottom left of the first
// screen, y upward) in global points, top-left origin.
macsim::Rect global_frame(const macsim::Rect& frame) {
  const auto screens = macsim::displays::screens();
  const double height = screens.empty() ? 900 : screens.front().frame.height;
  return {frame.x, height - frame.y - frame.height, frame.width, frame.height};
}

}  // namespace

struct WorkspaceFeed::Live {
  X11Desktop last;  // main thread
};

WorkspaceFeed::WorkspaceFeed(std::shared_ptr<GtkShared> shared)
    : shared_(std::move(shared)), live_(std::make_shared<Live>()) {
  display_ = gdk_display_get_default();
  if (display_ == nullptr) return;
  std::weak_ptr<GtkShared> weak = shared_;
  wl::control::set_order_hook(
      [weak](const macsim::NativeWindow& window, wl::OrderingMode mode, std::uint32_t relative) {
        auto shared = weak.lock();
        if (!shared || mode != wl::OrderingMode::kAbove) return;
        auto apply = [weak, label = window.label(), frame = window.frame(), relative] {
          auto shared = weak.lock();
          auto peer = shared ? shared->peer_labelled(label) : nullptr;
          if (!peer || peer->window() == nullptr) return;
          GdkWindow* own = gtk_widget_get_window(GTK_WIDGET(peer->window()));
          if (relative == 0) {
            x11_raise(own);
            return;
          }
          // A cover: over its target's frame, directly above it.
          if (frame) {
            const macsim::Rect g = global_frame(*frame);
            const macsim::Point root = shared->layout().to_root(g.x, g.y);
            gtk_window_move(peer->window(), static_cast<int>(root.x), static_cast<int>(root.y));
            gtk_window_resize(peer->window(), std::max(1, static_cast<int>(g.width)),
                              std::max(1, static_cast<int>(g.height)));
          }
          x11_stack_above(own, relative);
        };
        if (shared->loop.is_main_thread()) {
          apply();
        } else {
          shared->loop.post(std::move(apply));
        }
      });
  std::weak_ptr<Live> live = live_;
  GdkDisplay* display = display_;
  apps::control::set_activation_hook(
      [weak, live, display](const apps::RunningApplication& app, std::uint64_t) {
        auto shared = weak.lock();
        if (!shared) return;
        shared->loop.post([live, display, pid = app.pid] {
          auto state = live.lock();
          if (!state) return;
          for (const auto& c : state->last.front_to_back) {
            if (c.pid == pid && c.viewable) {
              x11_activate(display, c.window);
              return;
            }
          }
        });
      });
  poll();
  tick_ = g_timeout_add(kPollMs, &WorkspaceFeed::on_tick, this);
}

WorkspaceFeed::~WorkspaceFeed() {
  if (tick_ != 0) g_source_remove(tick_);
  wl::control::set_order_hook(nullptr);
  apps::control::set_activation_hook(nullptr);
}

void WorkspaceFeed::poll() {
  X11Desktop desktop = read_x11_desktop(display_);
  const DesktopLayout layout = shared_->layout();
  std::vector<wl::WindowInfo> windows;
  std::map<std::int32_t, apps::RunningApplication> by_pid;  // pids rise with launch order
  std::map<std::int32_t, bool> all_minimized;
  for (const auto& c : desktop.front_to_back) {
    wl::WindowInfo w;
    w.number = c.window;
    w.owner_pid = c.pid;
    w.owner_name = c.class_name;
    w.layer = c.desktop_or_dock ? kDockLayer : 0;
    const macsim::Point at = layout.from_root(c.x, c.y);
    w.bounds =
        macsim::Rect{at.x, at.y, static_cast<double>(c.width), static_cast<double>(c.height)};
    w.on_screen = c.viewable && !c.minimized;
    w.name = c.title;
    w.alpha = c.opacity;
    windows.push_back(std::move(w));
    if (c.pid <= 0) continue;
    auto [app, added] = by_pid.try_emplace(c.pid);
    if (added) {
      app->second.pid = c.pid;
      app->second.bundle_identifier = c.class_name;
      app->second.localized_name = c.class_name;
    }
    auto [minimized, first] = all_minimized.try_emplace(c.pid, c.minimized);
    if (!first) minimized->second = minimized->second && c.minimized;
  }
  std::vector<apps::RunningApplication> running;
  for (auto& [pid, app] : by_pid) {
    app.hidden = all_minimized[pid];
    running.push_back(std::move(app));
  }
  std::optional<std::int32_t> frontmost;
  for (const auto& c : desktop.front_to_back) {
    if (c.window == desktop.active && c.pid > 0) frontmost = c.pid;
  }
  apps::control::set_running(std::move(running));
  apps::control::set_frontmost(frontmost);
  wl::control::set_windows(std::move(windows));
  live_->last = std::move(desktop);
}

gboolean WorkspaceFeed::on_tick(gpointer self) {
  static_cast<WorkspaceFeed*>(self)->poll();
  return G_SOURCE_CONTINUE;
}

}  // namespace deskapp::gtk
