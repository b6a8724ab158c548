#include "macsim/window_list.h"

#include <mutex>

#include "internal.h"

namespace macsim::window_list {
namespace {
struct State {
  std::mutex mutex;
  std::vector<WindowInfo> windows;
  std::uint64_t reads = 0;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

std::vector<WindowInfo> copy_window_info(std::uint32_t options) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  ++s.reads;
  std::vector<WindowInfo> out;
  for (const auto& w : s.windows) {
    if ((options & kOptionOnScreenOnly) && !w.on_screen) continue;
    if ((options & kExcludeDesktopElements) && w.desktop_element) continue;
    out.push_back(w);
  }
  return out;
}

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
}  // namespace control
}  // namespace macsim::window_list

namespace macsim::detail {
void reset_window_list() {
  auto& s = window_list::state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.windows.clear();
  s.reads = 0;
}
}  // namespace macsim::detail
