// Locating the virtual pointer on the displays.
#include "core/engine/pointer.h"

#include <gtest/gtest.h>

namespace curtain_core::pointer {
namespace {

models::PhysicalDisplay display(const char* id, double x, double y, double w, double h) {
  return models::PhysicalDisplay{0, id, id, x, y, w, h, 1, false, false};
}

TEST(PointerLocateTest, ClampsOntoTheNearestDisplay) {
  const std::vector<models::PhysicalDisplay> displays = {display("L", 0, 0, 100, 100),
                                                         display("R", 200, 0, 100, 100)};
  struct Case {
    double x, y;
    PointerPosition want;
  };
  const Case cases[] = {
      {50, 50, {50, 50, "L", 0.5, 0.5}},
      {-30, 20, {0, 20, "L", 0, 0.2}},        // left of everything: the left edge
      {150, 10, {200, 10, "R", 0, 0.1}},      // nearer the right display (edges 99 and 200)
      {149.5, 10, {99, 10, "L", 0.99, 0.1}},  // exactly between: the earlier display
      {260, 500, {260, 99, "R", 0.6, 0.99}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    const auto got = locate(displays, c.x, c.y);
    EXPECT_EQ(got.screen_hardware_id, c.want.screen_hardware_id);
    EXPECT_DOUBLE_EQ(got.x, c.want.x);
    EXPECT_DOUBLE_EQ(got.y, c.want.y);
    EXPECT_DOUBLE_EQ(got.local_x_norm, c.want.local_x_norm);
    EXPECT_DOUBLE_EQ(got.local_y_norm, c.want.local_y_norm);
  }
}

TEST(PointerLocateTest, WithoutDisplaysThePointStays) {
  EXPECT_EQ(locate({}, 7, 8), (PointerPosition{7, 8, "", 0.5, 0.5}));
}

}  // namespace
}  // namespace curtain_core::pointer
