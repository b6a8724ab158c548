// The live feed of the X desktop's other programs into macsim's workspace
// and window server, as the monitors are fed by DesktopFeed. The desktop is
// read when someone reads macsim's lists (the window-curtain tracker while it
// has something to cover, a services snapshot, the Windows page), on the
// reader's thread and over a connection of its own, never on a timer: a
// desktop full of windows costs nothing while nobody looks. An X client
// stands in for an application: its _NET_WM_PID is the process, its WM_CLASS
// class the bundle identifier and the name, its windows (client list, or the
// top-level windows without a window manager) the windows, front to back,
// and the active window's client the frontmost application.
//
// The other way round, ordering one of our windows relative to another
// window stacks its X window directly above that window (with the frame it
// was given), and activating an application raises and focuses its
// front-most window.
#pragma once

#include <gdk/gdk.h>

#include <cstdint>
#include <memory>

#include "gtk_shared.h"
#include "x11_clients.h"

namespace deskapp::gtk {

class WorkspaceFeed {
 public:
  // Main thread, after GTK is initialised.
  explicit WorkspaceFeed(std::shared_ptr<GtkShared> shared);
  ~WorkspaceFeed();
  WorkspaceFeed(const WorkspaceFeed&) = delete;
  WorkspaceFeed& operator=(const WorkspaceFeed&) = delete;

  // Reads the desktop now and feeds it (any thread).
  void poll();
  // Desktop reads so far.
  std::uint64_t reads() const;

 private:
  struct Live;  // what the hooks share with the feed (any thread)

  std::shared_ptr<GtkShared> shared_;
  GdkDisplay* display_ = nullptr;
  std::shared_ptr<Live> live_;
};

}  // namespace deskapp::gtk
