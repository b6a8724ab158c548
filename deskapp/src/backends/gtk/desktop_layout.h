// The desktop as the rest of the app sees it, computed from what GDK tells
// about each monitor: deskapp monitors, and macsim's displays and screens.
//
// Coordinates follow the target system: the origin of the global space is
// the top-left corner of the primary monitor (GDK's origin is the top-left
// corner of the X screen, so every position is shifted by the primary's),
// and screen frames have their origin at the primary's bottom-left corner
// with y growing upwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "deskapp/geometry.h"
#include "macsim/displays.h"
#include "macsim/geometry.h"

namespace deskapp::gtk {

struct MonitorFacts {
  std::uint32_t id = 0;  // stable for as long as the monitor is connected; never 0
  std::string manufacturer;
  std::string model;
  // Logical pixels in GDK's root coordinates.
  int x = 0, y = 0, width = 0, height = 0;
  int work_x = 0, work_y = 0, work_width = 0, work_height = 0;
  int scale = 1;
  bool primary = false;
};

struct DesktopLayout {
  std::vector<Monitor> monitors;       // in GDK's order, physical pixels
  std::optional<std::size_t> primary;  // index into monitors
  // GDK root coordinates (logical) of the global origin.
  double origin_x = 0;
  double origin_y = 0;
  std::vector<macsim::displays::control::Display> displays;
  std::vector<macsim::displays::Screen> screens;

  // Global points to GDK root coordinates and back.
  macsim::Point to_root(double x, double y) const { return {x + origin_x, y + origin_y}; }
  macsim::Point from_root(double x, double y) const { return {x - origin_x, y - origin_y}; }
};

// The name shown for a monitor: "manufacturer model", either alone, or none.
std::optional<std::string> monitor_name(const MonitorFacts& monitor);
// A UUID in the standard upper-case form, the same for the same monitor
// facts and id, different for different ids.
std::string monitor_uuid(const MonitorFacts& monitor);

// The primary is the monitor GDK marks as primary, else the first one.
DesktopLayout layout_desktop(const std::vector<MonitorFacts>& monitors);

}  // namespace deskapp::gtk
