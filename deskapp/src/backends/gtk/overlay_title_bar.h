// The overlay title bar of a window whose page runs under it (the macOS
// "overlay" style): the window has no title bar of its own and the page fills
// it; GTK draws the close, minimise and maximise buttons over the page's
// top-left corner, in a macOS window's order and spacing, and invisible grips
// along the edges keep the window resizable. The page moves the window
// through its own drag regions.
#pragma once

#include <gtk/gtk.h>

#include <array>
#include <optional>

#include "deskapp/geometry.h"
#include "deskapp/window.h"

namespace deskapp::gtk {

enum class WindowButton { kClose, kMinimize, kMaximize };

// Where the buttons sit, in logical pixels from the window's top-left
// corner: the close button's left edge at `position.x`, the row's centre
// line at `position.y` (the standard place when there is none).
struct WindowButtonFrame {
  WindowButton button;
  int x, y, size;
};
std::array<WindowButtonFrame, 3> window_button_frames(std::optional<Position> position,
                                                      double scale);

// Builds the buttons and grips around `view` and adds them to `window`;
// `window` gets an empty title bar, so that GTK draws no bar but still
// decorates (shadow, frame extents) where the desktop allows. Main thread.
void install_overlay_title_bar(GtkWindow* window, GtkWidget* view, const WindowConfig& config,
                               double scale);

// Maximises the window, or brings a maximised one back.
void toggle_maximized(GtkWindow* window);

// The button widget of `window` (for tests); null when it has none.
GtkWidget* overlay_window_button(GtkWindow* window, WindowButton button);

}  // namespace deskapp::gtk
