// X11 calls of the GUI tests, in a file of their own: Xlib's macros clash
// with deskapp's names.
#pragma once

#include <gdk/gdk.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace deskapp::gui_testing {

// Rectangles of the window's input shape (0: every pointer event falls
// through); -1 when it cannot be read.
int input_shape_rectangles(GdkWindow* window);

// The window's size bounds as the window manager reads them (WM_NORMAL_HINTS:
// min width, min height, max width, max height); none without both.
std::optional<std::array<int, 4>> size_bounds(GdkWindow* window);

// Another X client holding a key combination, as another program would.
class ForeignGrab {
 public:
  // keysym name, X modifier mask (ControlMask = 4, Mod1Mask = 8).
  ForeignGrab(const char* keysym, unsigned modifiers);
  ~ForeignGrab();
  bool held() const { return held_; }

 private:
  void* display_ = nullptr;
  int keycode_ = 0;
  unsigned modifiers_ = 0;
  bool held_ = false;
};

// Another X client's mapped top-level window, named with raw property bytes
// as any program may set them. A property left out is not set.
class ForeignWindow {
 public:
  struct Names {
    std::optional<std::string> net_wm_name;       // UTF8_STRING, bytes as given
    std::optional<std::string> wm_name;           // STRING (Latin-1), bytes as given
    std::optional<std::string> wm_name_compound;  // UTF-8 text, set as COMPOUND_TEXT
    std::optional<std::string> wm_class;          // STRING, "instance\0class" bytes
    std::int32_t pid = 0;                         // _NET_WM_PID; 0: not set
  };
  ForeignWindow(const Names& names, int x, int y, int width, int height);
  ~ForeignWindow();
  ForeignWindow(const ForeignWindow&) = delete;
  ForeignWindow& operator=(const ForeignWindow&) = delete;
  std::uint32_t id() const { return window_; }
  // The same window at another place and size, as a program would set it.
  void move_resize(int x, int y, int width, int height);

 private:
  void* display_ = nullptr;
  std::uint32_t window_ = 0;
};

}  // namespace deskapp::gui_testing
