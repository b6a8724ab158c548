#include "x11_calls.h"

#include <X11/Xatom.h>
#include <X11/extensions/scrnsaver.h>
#include <gdk/gdkx.h>
#include <unistd.h>

namespace deskapp::gtk {

guint32 x11_server_time(GdkWindow* window) {
  if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return GDK_CURRENT_TIME;
  return gdk_x11_get_server_time(window);
}

void x11_mark_own_process(GdkWindow* window) {
  if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return;
  GdkDisplay* display = gdk_window_get_display(window);
  Display* xdisplay = gdk_x11_display_get_xdisplay(display);
  const long pid = static_cast<long>(getpid());  // format 32 travels as long in Xlib
  XChangeProperty(xdisplay, gdk_x11_window_get_xid(window),
                  XInternAtom(xdisplay, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
}

X11IdleClock::X11IdleClock(GdkDisplay* display) : display_(display) {
  if (display_ == nullptr || !GDK_IS_X11_DISPLAY(display_)) return;
  int event_base = 0, error_base = 0;
  available_ = XScreenSaverQueryExtension(gdk_x11_display_get_xdisplay(display_), &event_base,
                                          &error_base) != 0;
}

std::optional<double> X11IdleClock::idle_seconds() const {
  if (!available_) return std::nullopt;
  Display* xdisplay = gdk_x11_display_get_xdisplay(display_);
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  if (info == nullptr) return std::nullopt;
  std::optional<double> seconds;
  if (XScreenSaverQueryInfo(xdisplay, DefaultRootWindow(xdisplay), info) != 0)
    seconds = static_cast<double>(info->idle) / 1000.0;
  XFree(info);
  return seconds;
}

}  // namespace deskapp::gtk
