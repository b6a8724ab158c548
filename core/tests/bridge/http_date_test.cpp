#include "core/bridge/http_date.h"

#include <gtest/gtest.h>

namespace {

using curtain_core::bridge::format_http_date;
using std::chrono::system_clock;

system_clock::time_point at(long long seconds) {
  return system_clock::time_point(std::chrono::seconds(seconds));
}

TEST(HttpTransportDate, WritesTheImfFixdateForm) {
  EXPECT_EQ(format_http_date(at(784111777)), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(format_http_date(at(0)), "Thu, 01 Jan 1970 00:00:00 GMT");
  EXPECT_EQ(format_http_date(at(951782400)), "Tue, 29 Feb 2000 00:00:00 GMT");
  // Parts of a second are cut, not rounded.
  EXPECT_EQ(format_http_date(at(1704067199) + std::chrono::milliseconds(999)),
            "Sun, 31 Dec 2023 23:59:59 GMT");
}

}  // namespace
