// Displays (the graphics layer's online display list and display properties)
// and screens (the window system's view of them: screen number, name, frames).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "macsim/geometry.h"

namespace macsim::displays {

// System face.

// Fills ids with at most max online display ids in list order and count with
// their number; answers 0 or the scripted error code (then count is 0).
int get_online_display_list(std::uint32_t max, std::uint32_t* ids, std::uint32_t* count);

// Properties by display id; an unknown id reads as zero, empty or false.
std::uint32_t mirrors_display(std::uint32_t id);  // 0: mirrors none
Rect bounds(std::uint32_t id);                    // global points, top-left origin
std::size_t pixels_wide(std::uint32_t id);
std::optional<std::string> create_uuid_string(std::uint32_t id);  // none: no UUID
std::uint32_t vendor_number(std::uint32_t id);
std::uint32_t model_number(std::uint32_t id);
std::uint32_t serial_number(std::uint32_t id);
bool is_builtin(std::uint32_t id);
bool is_main(std::uint32_t id);

struct Screen {
  std::optional<std::uint32_t> screen_number;  // none: the description lacks it
  std::optional<std::string> localized_name;   // none: the screen gives no name
  Rect frame;                                  // screen coordinates, bottom-left origin
  Rect visible_frame;
};

// The screens in the system's order.
std::vector<Screen> screens();

namespace control {

struct Display {
  std::uint32_t id = 0;
  Rect bounds;
  std::size_t pixels_wide = 0;
  std::optional<std::string> uuid;
  std::uint32_t vendor = 0;
  std::uint32_t model = 0;
  std::uint32_t serial = 0;
  bool builtin = false;
  bool main = false;
  std::uint32_t mirrors = 0;
};

// The online displays in list order.
void set_displays(std::vector<Display> displays);
// A non-zero error code makes the list call fail.
void set_list_error(int error);
void set_screens(std::vector<Screen> screens);

}  // namespace control
}  // namespace macsim::displays
