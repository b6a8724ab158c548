#include "core/tray_panel/placement.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using curtain_core::tray_panel::place_panel;
using deskapp::Monitor;
using deskapp::Rect;

Monitor monitor(std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h, double scale) {
  return Monitor{std::nullopt, {x, y}, {w, h}, scale};
}
Rect logical(double x, double y, double w, double h) {
  return {deskapp::logical_position(x, y), deskapp::logical_size(w, h)};
}
Rect physical(double x, double y, double w, double h) {
  return {deskapp::physical_position(x, y), deskapp::physical_size(w, h)};
}

// A 1512 x 982 point Retina screen, a 1920 x 1080 one to its right.
const Monitor kRetina = monitor(0, 0, 3024, 1964, 2.0);
const Monitor kWide = monitor(3024, 0, 1920, 1080, 1.0);

struct Case {
  const char* name;
  Rect icon;
  std::vector<Monitor> monitors;
  std::optional<std::size_t> primary;  // index into monitors
  std::optional<std::pair<double, double>> expected;
};

TEST(PanelPlacement, Table) {
  const std::vector<Case> cases = {
      {"centred under the icon", logical(700, 0, 24, 24), {kRetina}, 0, {{542, 30}}},
      // min(1400 + 12 - 170, 1512 - 346) = 1166
      {"kept inside the right edge", logical(1400, 0, 24, 24), {kRetina}, 0, {{1166, 30}}},
      {"same icon reported in pixels", physical(2800, 0, 48, 48), {kRetina}, 0, {{1166, 30}}},
      {"pixel position, point size",
       Rect{deskapp::physical_position(2800, 0), deskapp::logical_size(24, 24)},
       {kRetina},
       0,
       {{1166, 30}}},
      {"kept inside the left edge", logical(10, 0, 24, 24), {kRetina}, 0, {{6, 30}}},
      {"lower half opens above", logical(700, 950, 24, 24), {kRetina}, 0, {{542, 950 - 534}}},
      {"exactly at the middle opens above",
       logical(700, 491, 24, 24),
       {kRetina},
       0,
       {{542, 491 - 534}}},
      {"just above the middle opens below",
       logical(700, 490.5, 24, 24),
       {kRetina},
       0,
       {{542, 520.5}}},
      // The icon's centre lies on the second monitor: its own scale (1) and
      // its own origin (3024 px) apply.
      {"on the second monitor", physical(4000, 0, 24, 22), {kRetina, kWide}, 0, {{3842, 28}}},
      // A logical rectangle is converted with each candidate's own scale:
      // at scale 2 it lies past the first monitor, at scale 1 on the second.
      {"logical rectangle tried per monitor",
       logical(3100, 0, 24, 24),
       {monitor(0, 0, 3000, 1800, 2.0), monitor(3000, 0, 1920, 1080, 1.0)},
       0,
       {{3006, 30}}},
      {"centre on the right border belongs to the next monitor",
       physical(3012, 0, 24, 24),
       {kRetina, kWide},
       0,
       {{3030, 30}}},
      {"off every monitor: the primary",
       physical(-5000, -5000, 24, 24),
       {kRetina, kWide},
       1,
       {{3030, -5000 + 24 + 6}}},
      {"off every monitor and no primary",
       physical(-5000, -5000, 24, 24),
       {kRetina},
       std::nullopt,
       std::nullopt},
      {"no monitors at all", logical(700, 0, 24, 24), {}, std::nullopt, std::nullopt},
      {"monitor narrower than the panel: left bound wins",
       logical(250, 0, 24, 24),
       {monitor(0, 0, 300, 800, 1.0)},
       0,
       {{6, 30}}},
  };
  for (const auto& c : cases) {
    std::optional<Monitor> primary;
    if (c.primary) primary = c.monitors.at(*c.primary);
    auto position = place_panel(c.icon, c.monitors, primary);
    if (!c.expected) {
      EXPECT_FALSE(position.has_value()) << c.name;
      continue;
    }
    ASSERT_TRUE(position.has_value()) << c.name;
    EXPECT_EQ(position->units, deskapp::Units::kLogical) << c.name;
    EXPECT_DOUBLE_EQ(position->x, c.expected->first) << c.name;
    EXPECT_DOUBLE_EQ(position->y, c.expected->second) << c.name;
  }
}

}  // namespace
