// The live feed of the real desktop into the app and into macsim: GDK's
// monitors become the backend's monitor list and macsim's displays and
// screens (each monitor keeps its id while it stays connected), and the
// pointer and the seconds since the last input are polled into macsim's
// pointer. The Accessibility trust is granted: X11 has no such permission.
// Where XInput 2 is, the physical input feeds macsim's HID stream while a
// tap runs (x11_input_capture.h).
#pragma once

#include <gdk/gdk.h>

#include <cstdint>
#include <memory>

#include "gtk_shared.h"
#include "x11_calls.h"
#include "x11_input_capture.h"

namespace deskapp::gtk {

class DesktopFeed {
 public:
  // Main thread, after GTK is initialised. Feeds at once, then on every
  // change and poll.
  explicit DesktopFeed(std::shared_ptr<GtkShared> shared);
  ~DesktopFeed();
  DesktopFeed(const DesktopFeed&) = delete;
  DesktopFeed& operator=(const DesktopFeed&) = delete;

  // Reads the monitors again and feeds them.
  void refresh();
  // Reads the pointer (and idle time) once and feeds it.
  void poll();

 private:
  // The live input capture where XInput 2 is; no HID stream without it.
  void start_input_capture();
  static void on_monitors(GdkDisplay*, GdkMonitor*, gpointer self);
  static void on_screen_changed(GdkScreen*, gpointer self);
  static gboolean on_tick(gpointer self);

  std::shared_ptr<GtkShared> shared_;
  GdkDisplay* display_ = nullptr;
  guint tick_ = 0;
  unsigned ticks_ = 0;
  std::unique_ptr<X11IdleClock> idle_;
  std::shared_ptr<X11InputCapture> capture_;
};

}  // namespace deskapp::gtk
