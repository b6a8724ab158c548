#include "macsim/window_list.h"

#include <algorithm>
#include <mutex>

#include "internal.h"
#include "macsim/displays.h"
#include "macsim/native_window.h"
#include "macsim/processes.h"

namespace macsim::window_list {
namespace {
struct OwnEntry {
  std::weak_ptr<NativeWindow> window;
  std::uint32_t above = 0;  // the window it sits directly above; 0: in front
};
struct State {
  std::mutex mutex;
  std::vector<WindowInfo> windows;
  std::vector<OwnEntry> own;  // in the order they were last ordered
  std::uint64_t reads = 0;
  bool available = true;
  control::OrderHook hook;
  control::RefreshHook refresh;
};
State& state() {
  static State s;
  return s;
}

void refresh() {
  macsim::detail::run_refresh_hook(state());
}

// An own window as the server lists it: its frame (origin at the bottom left
// of the first screen, y upward) in top-left coordinates.
WindowInfo own_info(const NativeWindow& window, std::int32_t pid, double first_screen_height) {
  WindowInfo info;
  info.number = window.number();
  info.owner_pid = pid;
  info.name = window.label();
  if (auto frame = window.frame()) {
    info.bounds =
        Rect{frame->x, first_screen_height - frame->y - frame->height, frame->width, frame->height};
  }
  return info;
}

double first_screen_height() {
  const auto screens = displays::screens();
  return screens.empty() ? 900 : screens.front().frame.height;
}
}  // namespace

std::vector<WindowInfo> copy_window_info(std::uint32_t options) {
  auto list = copy_window_list(options);
  return list ? std::move(*list) : std::vector<WindowInfo>{};
}

std::optional<std::vector<WindowInfo>> copy_window_list(std::uint32_t options) {
  refresh();
  const double height = first_screen_height();
  const std::int32_t pid = processes::own_pid();
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  ++s.reads;
  if (!s.available) return std::nullopt;
  std::erase_if(s.own, [](const OwnEntry& e) { return e.window.expired(); });
  std::vector<WindowInfo> z = s.windows;
  for (const auto& entry : s.own) {
    auto window = entry.window.lock();
    if (!window) continue;
    auto at = std::find_if(z.begin(), z.end(),
                           [&](const WindowInfo& w) { return w.number == entry.above; });
    if (entry.above == 0 || at == z.end()) at = z.begin();
    z.insert(at, own_info(*window, pid, height));
  }
  std::vector<WindowInfo> out;
  for (const auto& w : z) {
    if ((options & kOptionOnScreenOnly) && !w.on_screen) continue;
    if ((options & kExcludeDesktopElements) && w.desktop_element) continue;
    out.push_back(w);
  }
  return out;
}

namespace detail {
void ordered(const std::shared_ptr<NativeWindow>& window, OrderingMode mode,
             std::uint32_t relative_to) {
  if (!window) return;
  State& s = state();
  std::unique_lock<std::mutex> lock(s.mutex);
  std::erase_if(s.own, [&](const OwnEntry& e) {
    auto w = e.window.lock();
    return !w || w == window;
  });
  if (mode == OrderingMode::kAbove) {
    s.own.push_back({window, relative_to});
  } else if (mode == OrderingMode::kBelow) {
    // Directly below a listed window is directly above the one behind it.
    std::uint32_t behind = relative_to;
    for (std::size_t i = 0; i < s.windows.size(); ++i) {
      if (s.windows[i].number == relative_to) {
        behind = i + 1 < s.windows.size() ? s.windows[i + 1].number : 0;
        break;
      }
    }
    s.own.insert(s.own.begin(), {window, behind});
  }
  const control::OrderHook hook = s.hook;
  lock.unlock();
  if (hook) hook(*window, mode, relative_to);
}
}  // namespace detail

namespace control {
void set_windows(std::vector<WindowInfo> windows) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.windows = std::move(windows);
}
std::uint64_t reads() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.reads;
}
void set_list_available(bool available) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.available = available;
}
void set_order_hook(OrderHook hook) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.hook = std::move(hook);
}
void set_refresh_hook(RefreshHook hook) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.refresh = std::move(hook);
}
}  // namespace control
}  // namespace macsim::window_list

namespace macsim::detail {
void reset_window_list() {
  auto& s = window_list::state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.windows.clear();
  s.own.clear();
  s.reads = 0;
  s.available = true;
  s.hook = nullptr;
  s.refresh = nullptr;
}
}  // namespace macsim::detail
