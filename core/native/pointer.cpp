#include "macsim/pointer.h"
#include "core/native/services.h"
#include "macsim/event_tap.h"

extern "C" void hush_macos_get_cursor_pos(double* x, double* y) {
  const auto location = macsim::pointer::current_event_location();
  // No event, no position: (0, 0), so a caller's preset never survives.
  const double px = location ? location->x : 0;
  const double py = location ? location->y : 0;
  if (x) *x = px;
  if (y) *y = py;
}

extern "C" bool hush_macos_input_tap_supported(void) {
  return macsim::event_tap::hid_stream_available();
}

extern "C" double hush_macos_seconds_since_last_input(void) {
  return macsim::pointer::seconds_since_last_input();
}
