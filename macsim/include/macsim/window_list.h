// The window server's list of windows (the stand-in for the on-screen window
// information list): owner process, layer and bounds of every window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "macsim/geometry.h"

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
  bool desktop_element = false;  // desktop icons, wallpaper
};

// System face: the windows in front-to-back order, less those that the
// options leave out (off-screen windows, desktop elements). Each call counts
// as one read.
std::vector<WindowInfo> copy_window_info(std::uint32_t options);

namespace control {

// The windows in front-to-back order.
void set_windows(std::vector<WindowInfo> windows);
// Number of list reads since the last reset.
std::uint64_t reads();

}  // namespace control
}  // namespace macsim::window_list
