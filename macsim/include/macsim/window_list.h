// The window server: one front-to-back z-order of every window on the
// desktop, other applications' (set by control, or fed from the real desktop)
// and the application's own native windows (placed there when ordered in).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "macsim/geometry.h"

namespace macsim {
class NativeWindow;
}

namespace macsim::window_list {

enum Option : std::uint32_t {
  kOptionAll = 0,
  kOptionOnScreenOnly = 1 << 0,
  kExcludeDesktopElements = 1 << 4,
};

struct WindowInfo {
  std::uint32_t number = 0;
  std::int32_t owner_pid = 0;
  std::string owner_name;
  std::int32_t layer = 0;  // 0: ordinary application windows
  // Global points, origin at the top left of the primary screen, y downward;
  // none when the entry's bounds cannot be read.
  std::optional<Rect> bounds;
  bool on_screen = true;
  bool desktop_element = false;   // desktop icons, wallpaper
  std::string name{};             // the window's title; empty when it has none
  std::optional<double> alpha{};  // none when the entry has no alpha value
};

// How an own window is ordered relative to another window.
enum class OrderingMode : std::int32_t { kBelow = -1, kOut = 0, kAbove = 1 };

// System face: the windows in front-to-back order, less those that the
// options leave out (off-screen windows, desktop elements). The own windows
// are listed with the own pid, their number, their frame turned into these
// coordinates and layer 0. Each call counts as one read.
std::vector<WindowInfo> copy_window_info(std::uint32_t options);
// The same, or none when the window server cannot hand out its list.
std::optional<std::vector<WindowInfo>> copy_window_list(std::uint32_t options);

namespace control {

// Other applications' windows, in front-to-back order. Own windows keep
// their place: directly above the window they were ordered above (while it
// is listed), else in front.
void set_windows(std::vector<WindowInfo> windows);
// Number of list reads since the last reset.
std::uint64_t reads();
// Whether the window server hands out its list (true after a reset).
void set_list_available(bool available);

// Called after an own window was ordered (NativeWindow::order_window and the
// ordering setters), outside macsim's lock. The real desktop applies the
// window's frame and stacking through it.
using OrderHook =
    std::function<void(const NativeWindow& window, OrderingMode mode, std::uint32_t relative_to)>;
void set_order_hook(OrderHook hook);

// Called at the start of every list read (copy_window_list and
// copy_window_info), outside macsim's lock and on the reader's thread. The
// real desktop reads itself through it only while someone asks.
using RefreshHook = std::function<void()>;
void set_refresh_hook(RefreshHook hook);

}  // namespace control

namespace detail {
// From NativeWindow: the window was ordered (relative_to 0 and kAbove: in
// front of every window).
void ordered(const std::shared_ptr<NativeWindow>& window, OrderingMode mode,
             std::uint32_t relative_to);
}  // namespace detail

}  // namespace macsim::window_list
