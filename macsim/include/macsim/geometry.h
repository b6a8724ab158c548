// Points and rectangles in the system's coordinate spaces (64-bit floats, as
// the real graphics types use).
#pragma once

namespace macsim {

struct Point {
  double x = 0;
  double y = 0;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// True when p lies in r: left and top edges included, right and bottom edges
// excluded; a rectangle with a negative size is read as its flipped form.
bool rect_contains_point(const Rect& r, const Point& p);

}  // namespace macsim
