#include "x11_clients.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

#include <algorithm>

namespace deskapp::gtk {
namespace {

constexpr long kSourcePager = 2;  // EWMH: the request comes from a pager-like tool

Atom atom(Display* d, const char* name) {
  return XInternAtom(d, name, False);
}

// Up to `max` items of a 32-bit property (as longs, the way Xlib hands them).
std::vector<unsigned long> cardinals(Display* d, Window w, const char* name, Atom type,
                                     long max = 4096) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> out;
  if (XGetWindowProperty(d, w, atom(d, name), 0, max, False, type, &actual, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && format == 32) {
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    out.assign(items, items + count);
  }
  if (data != nullptr) XFree(data);
  return out;
}

std::optional<std::string> text_property(Display* d, Window w, const char* name, Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<std::string> out;
  if (XGetWindowProperty(d, w, atom(d, name), 0, 4096, False, type, &actual, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && format == 8) {
    out = std::string(reinterpret_cast<const char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  return out;
}

bool has_atom(const std::vector<unsigned long>& list, Atom a) {
  return std::find(list.begin(), list.end(), a) != list.end();
}

bool window_manager_runs(Display* d, Window root) {
  const auto check = cardinals(d, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1);
  if (check.empty()) return false;
  const auto again = cardinals(d, check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1);
  return !again.empty() && again[0] == check[0];
}

std::optional<X11Client> read_client(Display* d, Window root, Window w, bool framed) {
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(d, w, &attrs)) return std::nullopt;
  X11Client c;
  c.window = static_cast<std::uint32_t>(w);
  c.viewable = attrs.map_state == IsViewable;
  int x = 0, y = 0;
  Window child = None;
  XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child);
  // The outer edge: with the X border, as the client's geometry counts it.
  c.x = x - attrs.border_width;
  c.y = y - attrs.border_width;
  c.width = attrs.width + 2 * attrs.border_width;
  c.height = attrs.height + 2 * attrs.border_width;
  if (framed) {
    const auto extents = cardinals(d, w, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
    if (extents.size() == 4) {
      c.x -= static_cast<int>(extents[0]);
      c.y -= static_cast<int>(extents[2]);
      c.width += static_cast<int>(extents[0] + extents[1]);
      c.height += static_cast<int>(extents[2] + extents[3]);
    }
  }
  const auto pid = cardinals(d, w, "_NET_WM_PID", XA_CARDINAL, 1);
  if (!pid.empty()) c.pid = static_cast<std::int32_t>(pid[0]);
  XClassHint hint{};
  if (XGetClassHint(d, w, &hint)) {
    if (hint.res_name != nullptr) c.instance = hint.res_name;
    if (hint.res_class != nullptr) c.class_name = hint.res_class;
    if (hint.res_name != nullptr) XFree(hint.res_name);
    if (hint.res_class != nullptr) XFree(hint.res_class);
  }
  if (auto name = text_property(d, w, "_NET_WM_NAME", atom(d, "UTF8_STRING"))) {
    c.title = *name;
  } else if (auto legacy = text_property(d, w, "WM_NAME", XA_STRING)) {
    c.title = *legacy;
  }
  const auto state = cardinals(d, w, "_NET_WM_STATE", XA_ATOM);
  c.minimized = has_atom(state, atom(d, "_NET_WM_STATE_HIDDEN"));
  const auto type = cardinals(d, w, "_NET_WM_WINDOW_TYPE", XA_ATOM);
  c.desktop_or_dock = has_atom(type, atom(d, "_NET_WM_WINDOW_TYPE_DESKTOP")) ||
                      has_atom(type, atom(d, "_NET_WM_WINDOW_TYPE_DOCK"));
  const auto opacity = cardinals(d, w, "_NET_WM_WINDOW_OPACITY", XA_CARDINAL, 1);
  if (!opacity.empty()) c.opacity = static_cast<double>(opacity[0] & 0xffffffffUL) / 0xffffffffUL;
  return c;
}

// The top-level window that holds `w` (a child of the root).
Window top_level_of(Display* d, Window root, Window w) {
  while (w != None && w != root) {
    Window parent = None, r = None;
    Window* children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &r, &parent, &children, &n)) return None;
    if (children != nullptr) XFree(children);
    if (parent == root) return w;
    w = parent;
  }
  return None;
}

void send_root_message(Display* d, Window root, Window about, const char* type, long l0, long l1,
                       long l2) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = about;
  e.xclient.message_type = atom(d, type);
  e.xclient.format = 32;
  e.xclient.data.l[0] = l0;
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

}  // namespace

X11Desktop read_x11_desktop(GdkDisplay* display) {
  X11Desktop out;
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return out;
  Display* d = gdk_x11_display_get_xdisplay(display);
  const Window root = DefaultRootWindow(d);
  // Windows may go away between the list and the reads: their errors are dropped.
  gdk_x11_display_error_trap_push(display);
  out.window_manager = window_manager_runs(d, root);
  std::vector<unsigned long> bottom_to_top;
  if (out.window_manager) {
    bottom_to_top = cardinals(d, root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    if (bottom_to_top.empty()) bottom_to_top = cardinals(d, root, "_NET_CLIENT_LIST", XA_WINDOW);
    const auto active = cardinals(d, root, "_NET_ACTIVE_WINDOW", XA_WINDOW, 1);
    if (!active.empty()) out.active = static_cast<std::uint32_t>(active[0]);
  } else {
    Window r = None, parent = None;
    Window* children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(d, root, &r, &parent, &children, &n) && children != nullptr) {
      for (unsigned int i = 0; i < n; ++i) {
        XWindowAttributes attrs;
        if (!XGetWindowAttributes(d, children[i], &attrs)) continue;
        if (attrs.override_redirect || attrs.c_class != InputOutput) continue;
        if (attrs.map_state != IsViewable) continue;
        bottom_to_top.push_back(children[i]);
      }
    }
    if (children != nullptr) XFree(children);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    if (focus != None && focus != PointerRoot) {
      out.active = static_cast<std::uint32_t>(top_level_of(d, root, focus));
    }
  }
  for (auto it = bottom_to_top.rbegin(); it != bottom_to_top.rend(); ++it) {
    if (auto c = read_client(d, root, static_cast<Window>(*it), out.window_manager)) {
      out.front_to_back.push_back(std::move(*c));
    }
  }
  gdk_x11_display_error_trap_pop_ignored(display);
  return out;
}

void x11_stack_above(GdkWindow* ours, std::uint32_t target) {
  if (ours == nullptr || !GDK_IS_X11_WINDOW(ours) || target == 0) return;
  GdkDisplay* display = gdk_window_get_display(ours);
  Display* d = gdk_x11_display_get_xdisplay(display);
  const Window root = DefaultRootWindow(d);
  const Window own = gdk_x11_window_get_xid(ours);
  gdk_x11_display_error_trap_push(display);
  if (window_manager_runs(d, root)) {
    send_root_message(d, root, own, "_NET_RESTACK_WINDOW", kSourcePager, static_cast<long>(target),
                      Above);
  } else {
    XWindowChanges changes{};
    changes.sibling = target;
    changes.stack_mode = Above;
    XConfigureWindow(d, own, CWSibling | CWStackMode, &changes);
  }
  XFlush(d);
  gdk_x11_display_error_trap_pop_ignored(display);
}

void x11_raise(GdkWindow* ours) {
  if (ours == nullptr || !GDK_IS_X11_WINDOW(ours)) return;
  gdk_window_raise(ours);
}

void x11_activate(GdkDisplay* display, std::uint32_t target) {
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display) || target == 0) return;
  Display* d = gdk_x11_display_get_xdisplay(display);
  const Window root = DefaultRootWindow(d);
  gdk_x11_display_error_trap_push(display);
  if (window_manager_runs(d, root)) {
    send_root_message(d, root, target, "_NET_ACTIVE_WINDOW", kSourcePager, CurrentTime, 0);
  } else {
    XRaiseWindow(d, target);
    XSetInputFocus(d, target, RevertToParent, CurrentTime);
  }
  XFlush(d);
  gdk_x11_display_error_trap_pop_ignored(display);
}

}  // namespace deskapp::gtk
