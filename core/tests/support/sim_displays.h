// Simulated displays as macsim reports them: the display list and the
// screens that go with it. Free of the test framework, so that the
// benchmarks can use it too.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "macsim/displays.h"

namespace sim_world {

inline constexpr const char* kDisplayA = "AAAAAAAA-0000-0000-0000-00000000000A";
inline constexpr const char* kDisplayB = "BBBBBBBB-0000-0000-0000-00000000000B";
inline constexpr const char* kDisplayC = "CCCCCCCC-0000-0000-0000-00000000000C";

using SimDisplay = macsim::displays::control::Display;

// Display `id`, `width` x `height` points at x (on a 2x panel); display 1
// is the built-in, main one.
inline SimDisplay sim_display(std::uint32_t id, std::string uuid, double x, double width = 1440,
                              double height = 900) {
  SimDisplay d;
  d.id = id;
  d.bounds = {x, 0, width, height};
  d.pixels_wide = static_cast<std::size_t>(width * 2);
  d.uuid = std::move(uuid);
  d.vendor = 0x610;
  d.model = 0xA000 + id;
  d.builtin = id == 1;
  d.main = id == 1;
  return d;
}

// Installs `displays`, each with a screen of its frame named
// "<screen_name> <id>".
inline void set_sim_displays(std::vector<SimDisplay> displays,
                             const std::string& screen_name = "Display") {
  std::vector<macsim::displays::Screen> screens;
  for (const auto& d : displays) {
    macsim::displays::Screen s;
    s.screen_number = d.id;
    s.localized_name = screen_name + " " + std::to_string(d.id);
    s.frame = d.bounds;
    screens.push_back(s);
  }
  macsim::displays::control::set_displays(std::move(displays));
  macsim::displays::control::set_screens(std::move(screens));
}

// Two 1440 x 900 displays side by side; the first is the built-in one.
inline std::vector<SimDisplay> two_displays() {
  return {sim_display(1, kDisplayA, 0), sim_display(2, kDisplayB, 1440)};
}

// One 1440 x 900 built-in display.
inline std::vector<SimDisplay> one_display() {
  return {sim_display(1, kDisplayA, 0)};
}

}  // namespace sim_world
