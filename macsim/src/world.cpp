#include "macsim/world.h"

#include "internal.h"

namespace macsim {

void reset() {
  // Event taps first: that releases a blocked enable before anything else moves.
  detail::reset_event_taps();
  detail::reset_clock();
  detail::reset_commands();
  detail::reset_processes();
  detail::reset_accessibility();
  detail::reset_pointer();
  detail::reset_displays();
  detail::reset_application();
  detail::reset_touch_id();
  detail::reset_power();
  detail::reset_session();
  detail::reset_timers();
  detail::reset_appkit();
  detail::reset_window_list();
  detail::reset_running_apps();
  detail::reset_bundle();
  detail::reset_os_version();
  detail::reset_text_metrics();
  detail::reset_bluetooth();
}

}  // namespace macsim
