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

Rect rect_standardized(const Rect& r) {
  Rect out = r;
  if (out.width < 0) {
    out.x += out.width;
    out.width = -out.width;
  }
  if (out.height < 0) {
    out.y += out.height;
    out.height = -out.height;
  }
  return out;
}

bool rect_is_empty(const Rect& r) {
  // Written so that not-a-number sizes count as empty.
  return !(r.width != 0 && r.height != 0 && r.width == r.width && r.height == r.height);
}

Rect rect_intersection(const Rect& a, const Rect& b) {
  const Rect s = rect_standardized(a);
  const Rect t = rect_standardized(b);
  const double left = std::max(s.x, t.x);
  const double right = std::min(s.x + s.width, t.x + t.width);
  const double bottom = std::max(s.y, t.y);
  const double top = std::min(s.y + s.height, t.y + t.height);
  if (!(right > left && top > bottom)) return Rect{};
  return Rect{left, bottom, right - left, top - bottom};
}

Rect rect_inset(const Rect& r, double dx, double dy) {
  return Rect{r.x + dx, r.y + dy, r.width - 2 * dx, r.height - 2 * dy};
}

}  // namespace macsim
