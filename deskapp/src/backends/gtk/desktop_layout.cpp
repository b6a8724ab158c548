#include "desktop_layout.h"

#include <cstdio>

namespace deskapp::gtk {
namespace {

// FNV-1a, 64 bits: enough to tell monitors apart, no cryptography needed.
std::uint64_t fnv1a(const std::string& text, std::uint64_t seed) {
  std::uint64_t hash = 14695981039346656037ull ^ seed;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

std::optional<std::string> monitor_name(const MonitorFacts& monitor) {
  std::string name = monitor.manufacturer;
  if (!monitor.model.empty()) name += (name.empty() ? "" : " ") + monitor.model;
  if (name.empty()) return std::nullopt;
  return name;
}

std::string monitor_uuid(const MonitorFacts& monitor) {
  std::string key = monitor.manufacturer + "\n" + monitor.model + "\n" + std::to_string(monitor.id);
  std::uint64_t high = fnv1a(key, 0x6d6f6e69746f7231ull);
  std::uint64_t low = fnv1a(key, 0x646973706c617932ull);
  char text[40];
  std::snprintf(text, sizeof(text), "%08X-%04X-%04X-%04X-%012llX",
                static_cast<unsigned>(high >> 32), static_cast<unsigned>((high >> 16) & 0xFFFF),
                static_cast<unsigned>(high & 0xFFFF), static_cast<unsigned>(low >> 48),
                static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
  return text;
}

DesktopLayout layout_desktop(const std::vector<MonitorFacts>& monitors) {
  DesktopLayout layout;
  if (monitors.empty()) return layout;
  std::size_t primary = 0;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    if (monitors[i].primary) {
      primary = i;
      break;
    }
  }
  layout.primary = primary;
  const MonitorFacts& main = monitors[primary];
  layout.origin_x = main.x;
  layout.origin_y = main.y;
  const double main_height = main.height;

  for (const auto& m : monitors) {
    const double scale = m.scale < 1 ? 1 : m.scale;
    const double x = m.x - layout.origin_x;
    const double y = m.y - layout.origin_y;
    auto name = monitor_name(m);

    Monitor monitor;
    monitor.name = name;
    monitor.position = {static_cast<std::int32_t>(x * scale), static_cast<std::int32_t>(y * scale)};
    monitor.size = {static_cast<std::uint32_t>(m.width * scale),
                    static_cast<std::uint32_t>(m.height * scale)};
    monitor.scale_factor = scale;
    layout.monitors.push_back(monitor);

    macsim::displays::control::Display display;
    display.id = m.id;
    display.bounds = {x, y, static_cast<double>(m.width), static_cast<double>(m.height)};
    display.pixels_wide = static_cast<std::size_t>(m.width * scale);
    display.uuid = monitor_uuid(m);
    display.main = &m == &main;
    layout.displays.push_back(display);

    // Screen frames grow upwards from the primary's bottom-left corner.
    auto flipped = [&](double left, double top, double width, double height) {
      return macsim::Rect{left - layout.origin_x, main_height - (top - layout.origin_y) - height,
                          width, height};
    };
    macsim::displays::Screen screen;
    screen.screen_number = m.id;
    screen.localized_name = name;
    screen.frame = flipped(m.x, m.y, m.width, m.height);
    screen.visible_frame = flipped(m.work_x, m.work_y, m.work_width, m.work_height);
    layout.screens.push_back(screen);
  }
  return layout;
}

}  // namespace deskapp::gtk
