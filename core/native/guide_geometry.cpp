// The guide panel's sizes and its place over the system settings window.
#include <algorithm>
#include <cmath>

#include "core/native/guide_panel.h"
#include "macsim/running_apps.h"
#include "macsim/window_list.h"

namespace curtain_native::guide {

Layout compute_layout(bool bundle_mode, macsim::Size detail, macsim::Size primary,
                      macsim::Size bundle_name) {
  Layout l;
  if (!bundle_mode) {
    l.base_height = 54;
    l.width = 360;
    l.center_line = l.base_height / 2;
    l.primary_label = {16, 11, l.width - 56, 32};
    l.close_button = {l.width - 34, l.center_line - 12, 24, 24};
    return l;
  }
  const double H0 = 58;
  const double E = detail.height + 13;
  const double W =
      std::ceil(std::max({detail.width + 36, bundle_name.width + primary.width + 166, 354.0}));
  const double C = H0 / 2 + E;
  l.base_height = H0;
  l.extra_height = E;
  l.width = W;
  l.center_line = C;
  l.detail_label = {std::round((W - detail.width) / 2), 13, detail.width, detail.height};
  l.icon = {36, C - 15, 30, 30};
  l.bundle_name_label = {71, std::round((H0 - bundle_name.height) / 2) + E, bundle_name.width,
                         bundle_name.height};
  l.grip = {11.5, C - 19.5, std::ceil(71 + bundle_name.width), 39};
  l.primary_label = {W - primary.width - 44, std::round((H0 - primary.height) / 2) + E,
                     primary.width, primary.height};
  l.arrow = {l.primary_label.x - 22, C - 9, 18, 18};
  l.close_button = {W - 34, C - 12, 24, 24};
  return l;
}

std::optional<macsim::Rect> settings_window_frame() {
  const auto apps = macsim::running_apps::with_bundle_identifier(kSettingsBundleIdentifier);
  if (apps.empty()) return std::nullopt;
  const std::int32_t pid = apps.front().pid;

  const auto windows = macsim::window_list::copy_window_info(
      macsim::window_list::kOptionOnScreenOnly | macsim::window_list::kExcludeDesktopElements);
  macsim::Rect kept;
  double kept_area = 0;
  for (const auto& w : windows) {
    if (w.owner_pid != pid || w.layer != 0 || !w.bounds) continue;
    const macsim::Rect bounds = macsim::rect_standardized(*w.bounds);
    const double area = bounds.width * bounds.height;
    // Only a strictly larger window replaces the one kept (not-a-number never does).
    if (area > kept_area) {
      kept = bounds;
      kept_area = area;
    }
  }
  if (macsim::rect_is_empty(kept)) return std::nullopt;

  // Window-server bounds grow downward from the primary screen's top left;
  // screen coordinates grow upward from its bottom left.
  const auto screens = macsim::displays::screens();
  const double top = screens.empty() ? 0 : screens.front().frame.y + screens.front().frame.height;
  return macsim::Rect{kept.x, top - (kept.y + kept.height), kept.width, kept.height};
}

macsim::Point panel_origin_for(const macsim::Rect& settings,
                               const std::optional<macsim::displays::Screen>& panel_screen,
                               const std::vector<macsim::displays::Screen>& screens,
                               macsim::Size panel) {
  macsim::Rect v = panel_screen ? panel_screen->visible_frame : macsim::Rect{};
  double best = 0;
  for (const auto& screen : screens) {
    const macsim::Rect common = macsim::rect_intersection(settings, screen.frame);
    const double area = common.width * common.height;
    if (area > best) {
      best = area;
      v = screen.visible_frame;
    }
  }
  double x = settings.x + settings.width / 2 - panel.width / 2;
  double y = settings.y + std::round(0.16 * settings.height) - panel.height / 2;
  // A panel larger than the area keeps its left and bottom edges inside.
  x = std::max(v.x, std::min(x, v.x + v.width - panel.width));
  y = std::max(v.y, std::min(y, v.y + v.height - panel.height));
  return macsim::Point{x, y};
}

}  // namespace curtain_native::guide
