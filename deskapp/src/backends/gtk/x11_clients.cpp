#include "x11_clients.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "x11_text.h"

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

bool window_manager_runs(Display* d, Window root) {
  const auto check = cardinals(d, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1);
  if (check.empty()) return false;
  const auto again = cardinals(d, check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1);
  return !again.empty() && again[0] == check[0];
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

// ---- reading the desktop through XCB ------------------------------------------
// Requests go out together and their replies are collected afterwards, so a
// read costs four round trips however many windows there are. Errors come
// back with the replies (a window gone meanwhile) and are dropped there.

struct Atoms {
  xcb_atom_t utf8_string = XCB_NONE, compound_text = XCB_NONE;
  xcb_atom_t net_wm_name = XCB_NONE, net_wm_pid = XCB_NONE, frame_extents = XCB_NONE;
  xcb_atom_t wm_state = XCB_NONE, state_hidden = XCB_NONE, window_type = XCB_NONE;
  xcb_atom_t type_desktop = XCB_NONE, type_dock = XCB_NONE, opacity = XCB_NONE;
  xcb_atom_t wm_check = XCB_NONE, client_list_stacking = XCB_NONE, client_list = XCB_NONE;
  xcb_atom_t active_window = XCB_NONE;
};

Atoms intern_atoms(xcb_connection_t* c) {
  Atoms a;
  const std::array<std::pair<const char*, xcb_atom_t*>, 15> names{{
      {"UTF8_STRING", &a.utf8_string},
      {"COMPOUND_TEXT", &a.compound_text},
      {"_NET_WM_NAME", &a.net_wm_name},
      {"_NET_WM_PID", &a.net_wm_pid},
      {"_NET_FRAME_EXTENTS", &a.frame_extents},
      {"_NET_WM_STATE", &a.wm_state},
      {"_NET_WM_STATE_HIDDEN", &a.state_hidden},
      {"_NET_WM_WINDOW_TYPE", &a.window_type},
      {"_NET_WM_WINDOW_TYPE_DESKTOP", &a.type_desktop},
      {"_NET_WM_WINDOW_TYPE_DOCK", &a.type_dock},
      {"_NET_WM_WINDOW_OPACITY", &a.opacity},
      {"_NET_SUPPORTING_WM_CHECK", &a.wm_check},
      {"_NET_CLIENT_LIST_STACKING", &a.client_list_stacking},
      {"_NET_CLIENT_LIST", &a.client_list},
      {"_NET_ACTIVE_WINDOW", &a.active_window},
  }};
  std::array<xcb_intern_atom_cookie_t, names.size()> cookies{};
  for (std::size_t i = 0; i < names.size(); ++i) {
    cookies[i] = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(names[i].first)),
                                 names[i].first);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    xcb_generic_error_t* error = nullptr;
    if (auto* reply = xcb_intern_atom_reply(c, cookies[i], &error)) {
      *names[i].second = reply->atom;
      std::free(reply);
    }
    std::free(error);
  }
  return a;
}

// A reply and its error, both freed with it.
template <typename Reply>
struct Owned {
  Reply* reply = nullptr;
  ~Owned() { std::free(reply); }
  Reply* operator->() const { return reply; }
  explicit operator bool() const { return reply != nullptr; }
};

template <typename Reply, typename Fn, typename Cookie>
Owned<Reply> take(xcb_connection_t* c, Fn fn, Cookie cookie) {
  xcb_generic_error_t* error = nullptr;
  Owned<Reply> out{fn(c, cookie, &error)};
  std::free(error);
  return out;
}

struct Property {
  xcb_atom_t type = XCB_NONE;
  std::uint8_t format = 0;
  std::string bytes;
};

// Texts up to 64 KiB; 32-bit lists up to 4096 items.
constexpr std::uint32_t kMaxUnits = 16384;

std::optional<Property> take_property(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
  auto reply = take<xcb_get_property_reply_t>(c, xcb_get_property_reply, cookie);
  if (!reply || reply->type == XCB_NONE) return std::nullopt;
  const auto* value = static_cast<const char*>(xcb_get_property_value(reply.reply));
  const int length = xcb_get_property_value_length(reply.reply);
  return Property{reply->type, reply->format,
                  std::string(value, static_cast<std::size_t>(std::max(length, 0)))};
}

std::vector<std::uint32_t> numbers(const std::optional<Property>& p) {
  std::vector<std::uint32_t> out;
  if (!p || p->format != 32) return out;
  out.resize(p->bytes.size() / 4);
  std::memcpy(out.data(), p->bytes.data(), out.size() * 4);
  return out;
}

bool has(const std::vector<std::uint32_t>& list, xcb_atom_t a) {
  return a != XCB_NONE && std::find(list.begin(), list.end(), a) != list.end();
}

class DesktopRead {
 public:
  DesktopRead(Display* d, const Atoms& atoms)
      : display_(d),
        c_(XGetXCBConnection(d)),
        atoms_(atoms),
        root_(static_cast<xcb_window_t>(DefaultRootWindow(d))) {}
  // `compound_` holds this object's address.
  DesktopRead(const DesktopRead&) = delete;
  DesktopRead& operator=(const DesktopRead&) = delete;

  X11Desktop read() {
    X11Desktop out;
    // First: what the root and the window manager say.
    const auto check_cookie = root_property(atoms_.wm_check, XCB_ATOM_WINDOW, 1);
    const auto stacking_cookie = root_property(atoms_.client_list_stacking, XCB_ATOM_WINDOW);
    const auto list_cookie = root_property(atoms_.client_list, XCB_ATOM_WINDOW);
    const auto active_cookie = root_property(atoms_.active_window, XCB_ATOM_WINDOW, 1);
    const auto tree_cookie = xcb_query_tree(c_, root_);
    const auto focus_cookie = xcb_get_input_focus(c_);
    const auto check = numbers(take_property(c_, check_cookie));
    auto bottom_to_top = numbers(take_property(c_, stacking_cookie));
    const auto listed = numbers(take_property(c_, list_cookie));
    const auto active = numbers(take_property(c_, active_cookie));
    auto tree = take<xcb_query_tree_reply_t>(c_, xcb_query_tree_reply, tree_cookie);
    auto focus = take<xcb_get_input_focus_reply_t>(c_, xcb_get_input_focus_reply, focus_cookie);
    if (!check.empty()) {
      const auto again = numbers(take_property(
          c_, xcb_get_property(c_, 0, check[0], atoms_.wm_check, XCB_ATOM_WINDOW, 0, 1)));
      out.window_manager = !again.empty() && again[0] == check[0];
    }
    if (out.window_manager) {
      if (bottom_to_top.empty()) bottom_to_top = listed;
      if (!active.empty()) out.active = active[0];
    } else {
      bottom_to_top = viewable_top_levels(tree);
      if (focus && focus->focus != XCB_NONE && focus->focus != XCB_INPUT_FOCUS_POINTER_ROOT) {
        out.active = top_level_of(focus->focus);
      }
    }
    out.front_to_back = clients(bottom_to_top, out.window_manager);
    return out;
  }

 private:
  xcb_get_property_cookie_t root_property(xcb_atom_t name, xcb_atom_t type,
                                          std::uint32_t units = kMaxUnits) {
    return xcb_get_property(c_, 0, root_, name, type, 0, units);
  }

  // Without a window manager: the mapped ordinary children of the root.
  std::vector<std::uint32_t> viewable_top_levels(const Owned<xcb_query_tree_reply_t>& tree) {
    std::vector<std::uint32_t> out;
    if (!tree) return out;
    const xcb_window_t* children = xcb_query_tree_children(tree.reply);
    const int n = xcb_query_tree_children_length(tree.reply);
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    for (int i = 0; i < n; ++i) cookies.push_back(xcb_get_window_attributes(c_, children[i]));
    for (int i = 0; i < n; ++i) {
      auto a = take<xcb_get_window_attributes_reply_t>(c_, xcb_get_window_attributes_reply,
                                                       cookies[static_cast<std::size_t>(i)]);
      if (!a || a->override_redirect || a->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) continue;
      if (a->map_state != XCB_MAP_STATE_VIEWABLE) continue;
      out.push_back(children[i]);
    }
    return out;
  }

  // The child of the root that holds `w`.
  std::uint32_t top_level_of(xcb_window_t w) {
    while (w != XCB_NONE && w != root_) {
      auto tree = take<xcb_query_tree_reply_t>(c_, xcb_query_tree_reply, xcb_query_tree(c_, w));
      if (!tree) return 0;
      if (tree->parent == root_) return w;
      w = tree->parent;
    }
    return 0;
  }

  struct Asked {
    xcb_window_t window;
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
    xcb_get_property_cookie_t extents, pid, wm_class, net_name, name, state, type, opacity;
  };

  std::vector<X11Client> clients(const std::vector<std::uint32_t>& bottom_to_top, bool framed) {
    std::vector<Asked> asked;
    for (auto it = bottom_to_top.rbegin(); it != bottom_to_top.rend(); ++it) {
      const xcb_window_t w = *it;
      auto property = [&](xcb_atom_t name, xcb_atom_t type, std::uint32_t units) {
        return xcb_get_property(c_, 0, w, name, type, 0, units);
      };
      asked.push_back({w, xcb_get_window_attributes(c_, w), xcb_get_geometry(c_, w),
                       xcb_translate_coordinates(c_, w, root_, 0, 0),
                       property(atoms_.frame_extents, XCB_ATOM_CARDINAL, framed ? 4 : 0),
                       property(atoms_.net_wm_pid, XCB_ATOM_CARDINAL, 1),
                       property(XCB_ATOM_WM_CLASS, XCB_GET_PROPERTY_TYPE_ANY, kMaxUnits),
                       property(atoms_.net_wm_name, XCB_GET_PROPERTY_TYPE_ANY, kMaxUnits),
                       property(XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, kMaxUnits),
                       property(atoms_.wm_state, XCB_ATOM_ATOM, kMaxUnits),
                       property(atoms_.window_type, XCB_ATOM_ATOM, kMaxUnits),
                       property(atoms_.opacity, XCB_ATOM_CARDINAL, 1)});
    }
    std::vector<X11Client> out;
    for (const auto& a : asked) {
      auto client = collect(a, framed);
      if (client) out.push_back(std::move(*client));
    }
    return out;
  }

  std::optional<X11Client> collect(const Asked& a, bool framed) {
    auto attributes =
        take<xcb_get_window_attributes_reply_t>(c_, xcb_get_window_attributes_reply, a.attributes);
    auto geometry = take<xcb_get_geometry_reply_t>(c_, xcb_get_geometry_reply, a.geometry);
    auto origin =
        take<xcb_translate_coordinates_reply_t>(c_, xcb_translate_coordinates_reply, a.origin);
    const auto extents = numbers(take_property(c_, a.extents));
    const auto pid = numbers(take_property(c_, a.pid));
    const auto wm_class = take_property(c_, a.wm_class);
    const auto net_name = take_property(c_, a.net_name);
    const auto name = take_property(c_, a.name);
    const auto state = numbers(take_property(c_, a.state));
    const auto type = numbers(take_property(c_, a.type));
    const auto opacity = numbers(take_property(c_, a.opacity));
    if (!attributes || !geometry) return std::nullopt;  // gone meanwhile

    X11Client c;
    c.window = a.window;
    c.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    const int border = geometry->border_width;
    // The outer edge: with the X border, as the client's geometry counts it.
    c.x = (origin ? origin->dst_x : geometry->x) - border;
    c.y = (origin ? origin->dst_y : geometry->y) - border;
    c.width = geometry->width + 2 * border;
    c.height = geometry->height + 2 * border;
    if (framed && extents.size() == 4) {
      c.x -= static_cast<int>(extents[0]);
      c.y -= static_cast<int>(extents[2]);
      c.width += static_cast<int>(extents[0] + extents[1]);
      c.height += static_cast<int>(extents[2] + extents[3]);
    }
    if (!pid.empty()) c.pid = static_cast<std::int32_t>(pid[0]);
    if (wm_class) {
      const auto parts = decode_text_list(text(*wm_class), compound_);
      if (!parts.empty()) c.instance = parts[0];
      if (parts.size() > 1) c.class_name = parts[1];
    }
    c.title = window_title(net_name ? std::optional(text(*net_name)) : std::nullopt,
                           name ? std::optional(text(*name)) : std::nullopt, compound_);
    c.minimized = has(state, atoms_.state_hidden);
    c.desktop_or_dock = has(type, atoms_.type_desktop) || has(type, atoms_.type_dock);
    if (!opacity.empty()) c.opacity = static_cast<double>(opacity[0]) / 0xffffffffU;
    return c;
  }

  X11TextProperty text(const Property& p) const {
    X11TextEncoding encoding = X11TextEncoding::kOther;
    if (p.format == 8) {
      if (p.type == atoms_.utf8_string) {
        encoding = X11TextEncoding::kUtf8;
      } else if (p.type == XCB_ATOM_STRING) {
        encoding = X11TextEncoding::kLatin1;
      } else if (p.type == atoms_.compound_text) {
        encoding = X11TextEncoding::kCompoundText;
      }
    }
    return {encoding, p.format == 8 ? p.bytes : std::string()};
  }

  // Xlib's own conversion (ISO 2022 segments, the lot); no request goes out.
  std::optional<std::string> compound_to_utf8(std::string_view bytes) const {
    XTextProperty property{};
    std::string copy(bytes);
    property.value = reinterpret_cast<unsigned char*>(copy.data());
    property.encoding = static_cast<Atom>(atoms_.compound_text);
    property.format = 8;
    property.nitems = copy.size();
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(display_, &property, &list, &count) < Success) {
      return std::nullopt;
    }
    std::string out;
    for (int i = 0; i < count; ++i) out += list[i];
    if (list != nullptr) XFreeStringList(list);
    return out;
  }

  Display* display_;
  xcb_connection_t* c_;
  Atoms atoms_;
  xcb_window_t root_;
  const CompoundTextDecoder compound_ = [this](std::string_view bytes) {
    return compound_to_utf8(bytes);
  };
};

}  // namespace

X11Desktop read_x11_desktop(GdkDisplay* display) {
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return {};
  Display* d = gdk_x11_display_get_xdisplay(display);
  return DesktopRead(d, intern_atoms(XGetXCBConnection(d))).read();
}

struct X11DesktopReader::Connection {
  Display* display = nullptr;
  Atoms atoms;
  ~Connection() {
    if (display != nullptr) XCloseDisplay(display);
  }
};

std::unique_ptr<X11DesktopReader> X11DesktopReader::open(const char* display_name) {
  auto connection = std::make_unique<Connection>();
  connection->display = XOpenDisplay(display_name);
  if (connection->display == nullptr) return nullptr;
  connection->atoms = intern_atoms(XGetXCBConnection(connection->display));
  return std::unique_ptr<X11DesktopReader>(new X11DesktopReader(std::move(connection)));
}

X11DesktopReader::X11DesktopReader(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

X11DesktopReader::~X11DesktopReader() = default;

X11Desktop X11DesktopReader::read() {
  return DesktopRead(connection_->display, connection_->atoms).read();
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
