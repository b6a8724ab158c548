#include "deskapp/geometry.h"

namespace deskapp {
namespace {

double usable(double scale) {
  return scale > 0 ? scale : 1.0;
}

}  // namespace

Position Position::to_logical(double scale) const {
  if (units == Units::kLogical) return *this;
  return {x / usable(scale), y / usable(scale), Units::kLogical};
}

Position Position::to_physical(double scale) const {
  if (units == Units::kPhysical) return *this;
  return {x * usable(scale), y * usable(scale), Units::kPhysical};
}

Size Size::to_logical(double scale) const {
  if (units == Units::kLogical) return *this;
  return {width / usable(scale), height / usable(scale), Units::kLogical};
}

Size Size::to_physical(double scale) const {
  if (units == Units::kPhysical) return *this;
  return {width * usable(scale), height * usable(scale), Units::kPhysical};
}

bool Monitor::contains(double physical_x, double physical_y) const {
  double left = position.x;
  double top = position.y;
  return left <= physical_x && physical_x < left + size.width && top <= physical_y &&
         physical_y < top + size.height;
}

}  // namespace deskapp
