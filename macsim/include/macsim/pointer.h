// The pointer and the idle time of the input system.
#pragma once

#include <optional>

#include "macsim/geometry.h"

namespace macsim::pointer {

// System face.

// Location of a fresh event without a source (global points, origin at the top
// left of the main display); none when no event can be created.
std::optional<Point> current_event_location();

// Seconds since the last input event of any kind (any value the test set,
// including negative, not-a-number and huge ones).
double seconds_since_last_input();

namespace control {

// None: no event can be created.
void set_location(std::optional<Point> location);
std::optional<Point> location();
void set_idle_seconds(double seconds);

}  // namespace control
}  // namespace macsim::pointer
