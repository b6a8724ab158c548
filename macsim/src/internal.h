// Wiring between the areas of the simulated world (not part of the interface).
#pragma once

#include <mutex>

namespace macsim::detail {

// Runs an area's refresh hook (the live desktop reading itself for a reader)
// with a copy taken under the area's mutex, outside it.
template <typename State>
void run_refresh_hook(State& s) {
  decltype(s.refresh) hook;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    hook = s.refresh;
  }
  if (hook) hook();
}

void reset_clock();
void reset_commands();
void reset_processes();
void reset_accessibility();
void reset_event_taps();
void reset_pointer();
void reset_displays();
void reset_application();
void reset_touch_id();
void reset_power();
void reset_session();
void reset_appkit();
void reset_timers();
void reset_window_list();
void reset_running_apps();
void reset_bundle();
void reset_os_version();
void reset_text_metrics();
void reset_bluetooth();

// The clock tells the timers when it switches between manual and system
// time, and when the manual clock moves.
void timers_clock_switched();
void timers_clock_advanced();

// Moves the pointer (a passed pointer move does this).
void move_pointer(double x, double y);

}  // namespace macsim::detail
