#include "macsim/displays.h"

#include <mutex>

#include "internal.h"

namespace macsim::displays {
namespace {
struct State {
  std::mutex mutex;
  std::vector<control::Display> displays;
  int list_error = 0;
  std::vector<Screen> screens;
};
State& state() {
  static State s;
  return s;
}

// Reads one property of a display under the mutex; fallback for unknown ids.
template <typename T, typename F>
T read(std::uint32_t id, T fallback, F get) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (const auto& d : s.displays) {
    if (d.id == id) return get(d);
  }
  return fallback;
}
}  // namespace

int get_online_display_list(std::uint32_t max, std::uint32_t* ids, std::uint32_t* count) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (count) *count = 0;
  if (s.list_error != 0) return s.list_error;
  std::uint32_t n = 0;
  for (const auto& d : s.displays) {
    if (n >= max) break;
    if (ids) ids[n] = d.id;
    ++n;
  }
  if (count) *count = n;
  return 0;
}

std::uint32_t mirrors_display(std::uint32_t id) {
  return read<std::uint32_t>(id, 0, [](const auto& d) { return d.mirrors; });
}
Rect bounds(std::uint32_t id) {
  return read<Rect>(id, Rect{}, [](const auto& d) { return d.bounds; });
}
std::size_t pixels_wide(std::uint32_t id) {
  return read<std::size_t>(id, 0, [](const auto& d) { return d.pixels_wide; });
}
std::optional<std::string> create_uuid_string(std::uint32_t id) {
  return read<std::optional<std::string>>(id, std::nullopt, [](const auto& d) { return d.uuid; });
}
std::uint32_t vendor_number(std::uint32_t id) {
  return read<std::uint32_t>(id, 0, [](const auto& d) { return d.vendor; });
}
std::uint32_t model_number(std::uint32_t id) {
  return read<std::uint32_t>(id, 0, [](const auto& d) { return d.model; });
}
std::uint32_t serial_number(std::uint32_t id) {
  return read<std::uint32_t>(id, 0, [](const auto& d) { return d.serial; });
}
bool is_builtin(std::uint32_t id) {
  return read<bool>(id, false, [](const auto& d) { return d.builtin; });
}
bool is_main(std::uint32_t id) {
  return read<bool>(id, false, [](const auto& d) { return d.main; });
}

std::vector<Screen> screens() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.screens;
}

namespace control {
void set_displays(std::vector<Display> displays) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.displays = std::move(displays);
}
void set_list_error(int error) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.list_error = error;
}
void set_screens(std::vector<Screen> screens) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.screens = std::move(screens);
}
}  // namespace control
}  // namespace macsim::displays

namespace macsim::detail {
void reset_displays() {
  auto& s = displays::state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.displays.clear();
  s.list_error = 0;
  s.screens.clear();
}
}  // namespace macsim::detail
