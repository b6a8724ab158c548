// Positions, sizes and monitors. Logical units are physical pixels divided by
// the monitor's scale factor (points on macOS).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace deskapp {

enum class Units { kLogical, kPhysical };

struct Position {
  double x = 0;
  double y = 0;
  Units units = Units::kLogical;

  Position to_logical(double scale) const;
  Position to_physical(double scale) const;
};

struct Size {
  double width = 0;
  double height = 0;
  Units units = Units::kLogical;

  Size to_logical(double scale) const;
  Size to_physical(double scale) const;
};

inline Position logical_position(double x, double y) {
  return {x, y, Units::kLogical};
}
inline Position physical_position(double x, double y) {
  return {x, y, Units::kPhysical};
}
inline Size logical_size(double w, double h) {
  return {w, h, Units::kLogical};
}
inline Size physical_size(double w, double h) {
  return {w, h, Units::kPhysical};
}

// A rectangle whose position and size may each be in either unit, as tray
// icon events report it.
struct Rect {
  Position position;
  Size size;
};

struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};

struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

struct Monitor {
  std::optional<std::string> name;
  PhysicalPosition position;  // top-left corner in the global desktop space
  PhysicalSize size;
  double scale_factor = 1.0;

  bool operator==(const Monitor&) const = default;
  // Left <= x < left + width and top <= y < top + height, in physical pixels.
  bool contains(double physical_x, double physical_y) const;
};

}  // namespace deskapp
