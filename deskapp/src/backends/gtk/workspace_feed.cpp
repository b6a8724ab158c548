#include "workspace_feed.h"

#include <gtk/gtk.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "gtk_window.h"
#include "macsim/displays.h"
#include "macsim/native_window.h"
#include "macsim/running_apps.h"
#include "macsim/window_list.h"

namespace deskapp::gtk {
namespace {

// Reads this close together are one: a listing asks for the frontmost
// application, the running ones and the windows in a row.
constexpr std::chrono::milliseconds kFresh{100};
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

void feed(const X11Desktop& desktop, const DesktopLayout& layout) {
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
}

}  // namespace

struct WorkspaceFeed::Live {
  std::weak_ptr<GtkShared> shared;
  // One read at a time, on whichever thread asks; guards the reader too.
  std::mutex reading;
  std::unique_ptr<X11DesktopReader> reader;
  std::optional<std::chrono::steady_clock::time_point> read_at;
  std::uint64_t reads = 0;

  mutable std::mutex last_mutex;
  X11Desktop last;  // what the last read found, for activation

  void refresh(bool always) {
    auto owner = shared.lock();
    if (!owner) return;
    std::lock_guard<std::mutex> lock(reading);
    const auto now = std::chrono::steady_clock::now();
    if (!always && read_at && now - *read_at < kFresh) return;
    X11Desktop desktop = reader ? reader->read() : X11Desktop{};
    feed(desktop, owner->layout());
    read_at = std::chrono::steady_clock::now();
    ++reads;
    std::lock_guard<std::mutex> last_lock(last_mutex);
    last = std::move(desktop);
  }

  std::uint32_t front_window_of(std::int32_t pid) const {
    std::lock_guard<std::mutex> lock(last_mutex);
    for (const auto& c : last.front_to_back) {
      if (c.pid == pid && c.viewable) return c.window;
    }
    return 0;
  }
};

WorkspaceFeed::WorkspaceFeed(std::shared_ptr<GtkShared> shared)
    : shared_(std::move(shared)), live_(std::make_shared<Live>()) {
  display_ = gdk_display_get_default();
  if (display_ == nullptr) return;
  live_->shared = shared_;
  live_->reader = X11DesktopReader::open(gdk_display_get_name(display_));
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
          // A cover: over its target's whole frame, directly above it. The
          // peer sizes a window the user cannot resize by its content.
          if (frame) {
            const macsim::Rect g = global_frame(*frame);
            (void)peer->set_position(logical_position(g.x, g.y));
            (void)peer->set_size(logical_size(std::max(1.0, g.width), std::max(1.0, g.height)));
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
        auto state = live.lock();
        if (!shared || !state) return;
        const std::uint32_t target = state->front_window_of(app.pid);
        if (target == 0) return;
        shared->loop.post([display, target] { x11_activate(display, target); });
      });
  auto refresh = [live] {
    if (auto state = live.lock()) state->refresh(false);
  };
  wl::control::set_refresh_hook(refresh);
  apps::control::set_refresh_hook(refresh);
}

WorkspaceFeed::~WorkspaceFeed() {
  wl::control::set_refresh_hook(nullptr);
  apps::control::set_refresh_hook(nullptr);
  wl::control::set_order_hook(nullptr);
  apps::control::set_activation_hook(nullptr);
}

void WorkspaceFeed::poll() {
  live_->refresh(true);
}

std::uint64_t WorkspaceFeed::reads() const {
  std::lock_guard<std::mutex> lock(live_->reading);
  return live_->reads;
}

}  // namespace deskapp::gtk
