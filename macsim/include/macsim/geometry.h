// Points and rectangles in the system's coordinate spaces (64-bit floats, as
// the real graphics types use).
#pragma once

namespace macsim {

struct Point {
  double x = 0;
  double y = 0;

  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;

  bool operator==(const Size&) const = default;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  bool operator==(const Rect&) const = default;
};

// True when p lies in r: left and top edges included, right and bottom edges
// excluded; a rectangle with a negative size is read as its flipped form.
bool rect_contains_point(const Rect& r, const Point& p);

// The rectangle with a non-negative width and height that covers the same area.
Rect rect_standardized(const Rect& r);
// True when r covers no area (a zero or not-a-number width or height).
bool rect_is_empty(const Rect& r);
// The common part of a and b (standardized); all zero when they do not overlap.
Rect rect_intersection(const Rect& a, const Rect& b);
// r made smaller by dx on the left and right and by dy at the bottom and top.
Rect rect_inset(const Rect& r, double dx, double dy);

}  // namespace macsim
