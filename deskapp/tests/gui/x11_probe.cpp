#include "x11_probe.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

namespace deskapp::gui_testing {

int input_shape_rectangles(GdkWindow* window) {
  if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return -1;
  Display* display = GDK_WINDOW_XDISPLAY(window);
  int count = 0, ordering = 0;
  XRectangle* rects =
      XShapeGetRectangles(display, GDK_WINDOW_XID(window), ShapeInput, &count, &ordering);
  if (rects != nullptr) XFree(rects);
  return count;
}

namespace {
int ignore_errors(Display*, XErrorEvent*) {
  return 0;
}
}  // namespace

ForeignGrab::ForeignGrab(const char* keysym, unsigned modifiers) : modifiers_(modifiers) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  display_ = display;
  keycode_ = XKeysymToKeycode(display, XStringToKeysym(keysym));
  XErrorHandler old = XSetErrorHandler(&ignore_errors);
  XGrabKey(display, keycode_, modifiers_, DefaultRootWindow(display), True, GrabModeAsync,
           GrabModeAsync);
  XSync(display, False);
  XSetErrorHandler(old);
  held_ = keycode_ != 0;
}

ForeignGrab::~ForeignGrab() {
  if (display_ == nullptr) return;
  auto* display = static_cast<Display*>(display_);
  XUngrabKey(display, keycode_, modifiers_, DefaultRootWindow(display));
  XCloseDisplay(display);
}

}  // namespace deskapp::gui_testing
