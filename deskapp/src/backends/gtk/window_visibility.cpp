#include "window_visibility.h"

#include <cairo.h>

namespace deskapp::gtk {

PageVisibility judge_visibility(const WindowPlace& self, const std::vector<WindowPlace>& windows) {
  if (!self.shown || self.width <= 0 || self.height <= 0) return PageVisibility::kHidden;
  // Windows kept above one another (the shields) do not hide each other.
  if (self.kept_above) return PageVisibility::kVisible;
  cairo_region_t* cover = cairo_region_create();
  for (const auto& other : windows) {
    if (&other == &self || !other.shown || !other.kept_above) continue;
    cairo_rectangle_int_t rect{other.x, other.y, other.width, other.height};
    cairo_region_union_rectangle(cover, &rect);
  }
  cairo_rectangle_int_t own{self.x, self.y, self.width, self.height};
  const bool covered = cairo_region_contains_rectangle(cover, &own) == CAIRO_REGION_OVERLAP_IN;
  cairo_region_destroy(cover);
  return covered ? PageVisibility::kCovered : PageVisibility::kVisible;
}

}  // namespace deskapp::gtk
