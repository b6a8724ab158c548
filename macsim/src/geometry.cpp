#include "macsim/geometry.h"

#include <algorithm>

namespace macsim {

bool rect_contains_point(const Rect& r, const Point& p) {
  const double min_x = std::min(r.x, r.x + r.width);
  const double max_x = std::max(r.x, r.x + r.width);
  const double min_y = std::min(r.y, r.y + r.height);
  const double max_y = std::max(r.y, r.y + r.height);
  // Comparisons with not-a-number are false, so such a point lies nowhere.
  return p.x >= min_x && p.x < max_x && p.y >= min_y && p.y < max_y;
}

}  // namespace macsim
