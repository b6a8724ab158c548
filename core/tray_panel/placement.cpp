#include "core/tray_panel/placement.h"

#include <algorithm>

namespace curtain_core::tray_panel {
namespace {

// A monitor that reports no usable scale is taken at 1, as the framework does.
double scale_of(const deskapp::Monitor& monitor) {
  return monitor.scale_factor > 0 ? monitor.scale_factor : 1.0;
}

}  // namespace

std::optional<deskapp::Monitor> monitor_for_icon(const deskapp::Rect& icon,
                                                 const std::vector<deskapp::Monitor>& monitors,
                                                 const std::optional<deskapp::Monitor>& primary) {
  for (const auto& monitor : monitors) {
    const double s = scale_of(monitor);
    const deskapp::Position p = icon.position.to_physical(s);
    const deskapp::Size z = icon.size.to_physical(s);
    if (monitor.contains(p.x + z.width / 2, p.y + z.height / 2)) return monitor;
  }
  return primary;
}

deskapp::Position panel_position(const deskapp::Rect& icon, const deskapp::Monitor& monitor) {
  const double s = scale_of(monitor);
  const deskapp::Position p = icon.position.to_logical(s);
  const deskapp::Size z = icon.size.to_logical(s);
  const double mon_x = monitor.position.x / s;
  const double mon_y = monitor.position.y / s;
  const double mon_w = monitor.size.width / s;
  const double mon_h = monitor.size.height / s;

  // The right bound first, then the left one, which wins on a monitor
  // narrower than the panel.
  const double x =
      std::max(std::min(p.x + z.width / 2 - kPanelWidth / 2, mon_x + mon_w - kPanelWidth - kGap),
               mon_x + kGap);
  const double y = p.y < mon_y + mon_h / 2 ? p.y + z.height + kGap : p.y - kPanelHeight - kGap;
  return deskapp::logical_position(x, y);
}

std::optional<deskapp::Position> place_panel(const deskapp::Rect& icon,
                                             const std::vector<deskapp::Monitor>& monitors,
                                             const std::optional<deskapp::Monitor>& primary) {
  auto monitor = monitor_for_icon(icon, monitors, primary);
  if (!monitor) return std::nullopt;
  return panel_position(icon, *monitor);
}

}  // namespace curtain_core::tray_panel
