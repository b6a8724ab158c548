// The few direct X11 calls of the backend, apart from the rest: Xlib's
// macros (Status, None, Bool...) collide with ordinary names.
#pragma once

#include <gdk/gdk.h>

#include <optional>

namespace deskapp::gtk {

// The X server's current time stamp for `window` (GDK_CURRENT_TIME off X11).
guint32 x11_server_time(GdkWindow* window);

// Tells the desktop that `window` belongs to this process (_NET_WM_PID), as
// window lists read it; GTK leaves that to the window manager's presence.
void x11_mark_own_process(GdkWindow* window);

// Seconds since the user's last input, from the screen-saver extension;
// none when the server lacks it.
class X11IdleClock {
 public:
  explicit X11IdleClock(GdkDisplay* display);
  std::optional<double> idle_seconds() const;

 private:
  GdkDisplay* display_ = nullptr;
  bool available_ = false;
};

}  // namespace deskapp::gtk
