// X11 calls of the GUI tests, in a file of their own: Xlib's macros clash
// with deskapp's names.
#pragma once

#include <gdk/gdk.h>

#include <memory>

namespace deskapp::gui_testing {

// Rectangles of the window's input shape (0: every pointer event falls
// through); -1 when it cannot be read.
int input_shape_rectangles(GdkWindow* window);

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

}  // namespace deskapp::gui_testing
