#include "x11_probe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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

std::optional<std::array<int, 4>> size_bounds(GdkWindow* window) {
  if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return std::nullopt;
  XSizeHints hints{};
  long supplied = 0;
  if (!XGetWMNormalHints(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window), &hints, &supplied))
    return std::nullopt;
  if (!(hints.flags & PMinSize) || !(hints.flags & PMaxSize)) return std::nullopt;
  return std::array<int, 4>{hints.min_width, hints.min_height, hints.max_width, hints.max_height};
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

namespace {
void set_text(Display* d, Window w, const char* name, Atom type, const std::string& bytes) {
  XChangeProperty(d, w, XInternAtom(d, name, False), type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(bytes.data()),
                  static_cast<int>(bytes.size()));
}
}  // namespace

ForeignWindow::ForeignWindow(const Names& names, int x, int y, int width, int height) {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return;
  display_ = d;
  const Window w =
      XCreateSimpleWindow(d, DefaultRootWindow(d), x, y, width, height, 0, 0, 0xffffff);
  window_ = static_cast<std::uint32_t>(w);
  if (names.net_wm_name)
    set_text(d, w, "_NET_WM_NAME", XInternAtom(d, "UTF8_STRING", False), *names.net_wm_name);
  if (names.wm_name) set_text(d, w, "WM_NAME", XA_STRING, *names.wm_name);
  if (names.wm_name_compound) {
    char* list[] = {const_cast<char*>(names.wm_name_compound->c_str())};
    XTextProperty property{};
    if (Xutf8TextListToTextProperty(d, list, 1, XCompoundTextStyle, &property) >= Success) {
      XSetWMName(d, w, &property);
      XFree(property.value);
    }
  }
  if (names.wm_class) set_text(d, w, "WM_CLASS", XA_STRING, *names.wm_class);
  if (names.pid != 0) {
    const long pid = names.pid;
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
  }
  XMapWindow(d, w);
  XSync(d, False);
}

void ForeignWindow::move_resize(int x, int y, int width, int height) {
  if (display_ == nullptr) return;
  auto* d = static_cast<Display*>(display_);
  XMoveResizeWindow(d, window_, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(d, False);
}

ForeignWindow::~ForeignWindow() {
  if (display_ == nullptr) return;
  auto* d = static_cast<Display*>(display_);
  XDestroyWindow(d, window_);
  XCloseDisplay(d);
}

}  // namespace deskapp::gui_testing
