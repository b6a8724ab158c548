// The IMF-fixdate form of the HTTP "Date" header ("Sun, 06 Nov 1994
// 08:49:37 GMT"), built without the C library's locale-dependent formatting.
#pragma once

#include <chrono>
#include <string>

namespace curtain_core::bridge {

std::string format_http_date(std::chrono::system_clock::time_point when);

}  // namespace curtain_core::bridge
