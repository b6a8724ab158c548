#include "macsim/world.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>

#include "macsim/accessibility.h"
#include "macsim/displays.h"
#include "macsim/geometry.h"
#include "macsim/power.h"
#include "macsim/processes.h"
#include "macsim/session.h"
#include "macsim/values.h"

namespace macsim {
namespace {

TEST(WorldTest, ResetRestoresTheStartValues) {
  accessibility::control::set_trusted(true);
  processes::control::set_own_pid(5);
  processes::control::set_path(9, "/bin/x");
  displays::control::set_displays({displays::control::Display{}});
  power::control::set_power_sources(std::vector<std::optional<Dictionary>>{});
  session::control::set_dictionary(std::nullopt);
  reset();
  EXPECT_FALSE(accessibility::is_process_trusted());
  EXPECT_EQ(processes::own_pid(), static_cast<std::int32_t>(::getpid()));
  char buf[16];
  EXPECT_EQ(processes::path_of_pid(9, buf, sizeof(buf)), 0);
  std::uint32_t count = 7;
  EXPECT_EQ(displays::get_online_display_list(32, nullptr, &count), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(power::copy_power_sources_info().has_value());
  EXPECT_TRUE(session::copy_current_dictionary().has_value());
}

TEST(WorldTest, PathLookupFailsWhenTheBufferIsTooSmall) {
  reset();
  processes::control::set_path(9, "/usr/local/bin/claude");
  char small[8];
  EXPECT_EQ(processes::path_of_pid(9, small, sizeof(small)), 0);
  char big[64];
  EXPECT_EQ(processes::path_of_pid(9, big, sizeof(big)), 21);
  EXPECT_STREQ(big, "/usr/local/bin/claude");
  EXPECT_EQ(processes::control::path_lookups(), 2u);
  reset();
}

TEST(ValuesTest, NumbersReadAsSigned32Bit) {
  std::int32_t out = 100;
  EXPECT_FALSE(number_as_int32(PropertyValue{std::string("1")}, &out));
  EXPECT_EQ(out, 100);
  EXPECT_FALSE(number_as_int32(PropertyValue{true}, &out));
  ASSERT_TRUE(number_as_int32(PropertyValue{std::int64_t{1} << 40}, &out));
  EXPECT_EQ(out, 2147483647);
  ASSERT_TRUE(number_as_int32(PropertyValue{-7.9}, &out));
  EXPECT_EQ(out, -7);
}

TEST(GeometryTest, RectanglesIncludeTheirTopLeftEdgesOnly) {
  const Rect r{0, 0, 10, 10};
  EXPECT_TRUE(rect_contains_point(r, {0, 0}));
  EXPECT_FALSE(rect_contains_point(r, {10, 5}));
  EXPECT_FALSE(rect_contains_point(r, {5, 10}));
  EXPECT_TRUE(rect_contains_point({10, 10, -10, -10}, {5, 5}));
  EXPECT_FALSE(rect_contains_point(r, {std::nan(""), 5}));
}

}  // namespace
}  // namespace macsim
