#include "overlay_title_bar.h"

#include <cmath>
#include <string>

namespace deskapp::gtk {
namespace {

// A macOS window's buttons: 12 pt circles, their centres 20 pt apart.
constexpr int kButtonSize = 12;
constexpr int kButtonGap = 8;
// Where they sit in a standard title bar, for a window that names no place.
constexpr double kDefaultX = 8;
constexpr double kDefaultY = 14;
// The edges that resize the window: this thick, corners this long.
constexpr int kGripThickness = 5;
constexpr int kCornerLength = 12;

constexpr const char* kButtonKey = "deskapp-window-button-";
constexpr const char* kStyle = R"CSS(
window.deskapp-overlay-title.solid-csd decoration {
  margin: 0; padding: 0; border: none; box-shadow: none;
}
.deskapp-window-buttons .deskapp-window-button {
  min-width: 12px; min-height: 12px; padding: 0; margin: 0; border: none;
  border-radius: 6px; background-image: none; outline: none; text-shadow: none;
  -gtk-icon-shadow: none; box-shadow: inset 0 0 0 1px rgba(0, 0, 0, 0.14);
  color: rgba(0, 0, 0, 0.6);
}
.deskapp-window-buttons .deskapp-window-button.close { background-color: #ff5f57; }
.deskapp-window-buttons .deskapp-window-button.minimize { background-color: #febc2e; }
.deskapp-window-buttons .deskapp-window-button.maximize { background-color: #28c840; }
.deskapp-window-buttons .deskapp-window-button:active {
  background-image: linear-gradient(rgba(0, 0, 0, 0.18), rgba(0, 0, 0, 0.18));
}
.deskapp-window-buttons .deskapp-window-button:backdrop,
.deskapp-window-buttons .deskapp-window-button:disabled {
  background-color: #d5d5d5; box-shadow: inset 0 0 0 1px rgba(0, 0, 0, 0.10);
}
.deskapp-window-buttons .deskapp-window-button image { opacity: 0; }
.deskapp-window-buttons .deskapp-window-button:hover:not(:disabled) image { opacity: 1; }
.deskapp-resize-grip { background: none; }
)CSS";

int rounded(double value) {
  return static_cast<int>(std::lround(value));
}

void install_style(GdkScreen* screen) {
  static GtkCssProvider* provider = nullptr;
  if (provider != nullptr) return;  // one sheet for the process's screen
  provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, kStyle, -1, nullptr);
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void on_button(GtkButton* button, gpointer window_pointer) {
  auto* window = GTK_WINDOW(window_pointer);
  auto which = static_cast<WindowButton>(
      GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "deskapp-button")));
  switch (which) {
    case WindowButton::kClose:
      gtk_window_close(window);  // a close request, as the desktop's own would be
      break;
    case WindowButton::kMinimize:
      gtk_window_iconify(window);
      break;
    case WindowButton::kMaximize:
      toggle_maximized(window);
      break;
  }
}

GtkWidget* make_button(GtkWindow* window, const WindowButtonFrame& frame, bool enabled) {
  static constexpr const char* kClass[] = {"close", "minimize", "maximize"};
  static constexpr const char* kIcon[] = {"window-close-symbolic", "window-minimize-symbolic",
                                          "window-maximize-symbolic"};
  const int index = static_cast<int>(frame.button);
  GtkWidget* button = gtk_button_new();
  GtkWidget* glyph = gtk_image_new_from_icon_name(kIcon[index], GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(glyph), frame.size * 2 / 3);
  gtk_container_add(GTK_CONTAINER(button), glyph);
  gtk_widget_set_size_request(button, frame.size, frame.size);
  gtk_widget_set_can_focus(button, FALSE);
  gtk_widget_set_focus_on_click(button, FALSE);
  gtk_widget_set_sensitive(button, enabled);
  GtkStyleContext* style = gtk_widget_get_style_context(button);
  gtk_style_context_add_class(style, "deskapp-window-button");
  gtk_style_context_add_class(style, kClass[index]);
  g_object_set_data(G_OBJECT(button), "deskapp-button", GINT_TO_POINTER(index));
  g_object_set_data(G_OBJECT(window), (kButtonKey + std::to_string(index)).c_str(), button);
  g_signal_connect(button, "clicked", G_CALLBACK(&on_button), window);
  return button;
}

struct Grip {
  GdkWindowEdge edge;
  GtkAlign halign, valign;
  int width, height;  // -1: the whole side
  const char* cursor;
};

gboolean on_grip_press(GtkWidget* grip, GdkEventButton* event, gpointer window_pointer) {
  if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return FALSE;
  auto edge = static_cast<GdkWindowEdge>(
      GPOINTER_TO_INT(g_object_get_data(G_OBJECT(grip), "deskapp-edge")));
  gtk_window_begin_resize_drag(GTK_WINDOW(window_pointer), edge, static_cast<gint>(event->button),
                               rounded(event->x_root), rounded(event->y_root), event->time);
  return TRUE;
}

void on_grip_realize(GtkWidget* grip, gpointer cursor_name) {
  GdkCursor* cursor =
      gdk_cursor_new_from_name(gtk_widget_get_display(grip), static_cast<const char*>(cursor_name));
  if (cursor == nullptr) return;
  gdk_window_set_cursor(gtk_widget_get_window(grip), cursor);
  g_object_unref(cursor);
}

// A maximised or full-screen window has no edges to pull.
gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer grips) {
  const bool fixed =
      (event->new_window_state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) != 0;
  for (GList* it = static_cast<GList*>(grips); it != nullptr; it = it->next) {
    gtk_widget_set_visible(GTK_WIDGET(it->data), !fixed);
  }
  return FALSE;
}

void add_grips(GtkWindow* window, GtkOverlay* overlay) {
  static const Grip kGrips[] = {
      {GDK_WINDOW_EDGE_NORTH, GTK_ALIGN_FILL, GTK_ALIGN_START, -1, kGripThickness, "n-resize"},
      {GDK_WINDOW_EDGE_SOUTH, GTK_ALIGN_FILL, GTK_ALIGN_END, -1, kGripThickness, "s-resize"},
      {GDK_WINDOW_EDGE_WEST, GTK_ALIGN_START, GTK_ALIGN_FILL, kGripThickness, -1, "w-resize"},
      {GDK_WINDOW_EDGE_EAST, GTK_ALIGN_END, GTK_ALIGN_FILL, kGripThickness, -1, "e-resize"},
      {GDK_WINDOW_EDGE_NORTH_WEST, GTK_ALIGN_START, GTK_ALIGN_START, kCornerLength, kCornerLength,
       "nw-resize"},
      {GDK_WINDOW_EDGE_NORTH_EAST, GTK_ALIGN_END, GTK_ALIGN_START, kCornerLength, kCornerLength,
       "ne-resize"},
      {GDK_WINDOW_EDGE_SOUTH_WEST, GTK_ALIGN_START, GTK_ALIGN_END, kCornerLength, kCornerLength,
       "sw-resize"},
      {GDK_WINDOW_EDGE_SOUTH_EAST, GTK_ALIGN_END, GTK_ALIGN_END, kCornerLength, kCornerLength,
       "se-resize"},
  };
  GList* grips = nullptr;
  for (const Grip& spec : kGrips) {
    GtkWidget* grip = gtk_event_box_new();
    gtk_widget_set_halign(grip, spec.halign);
    gtk_widget_set_valign(grip, spec.valign);
    gtk_widget_set_size_request(grip, spec.width, spec.height);
    gtk_style_context_add_class(gtk_widget_get_style_context(grip), "deskapp-resize-grip");
    g_object_set_data(G_OBJECT(grip), "deskapp-edge", GINT_TO_POINTER(spec.edge));
    g_signal_connect(grip, "button-press-event", G_CALLBACK(&on_grip_press), window);
    g_signal_connect(grip, "realize", G_CALLBACK(&on_grip_realize), const_cast<char*>(spec.cursor));
    gtk_overlay_add_overlay(overlay, grip);
    grips = g_list_prepend(grips, grip);
  }
  // The list lives as long as the window.
  g_object_set_data_full(G_OBJECT(window), "deskapp-grips", grips,
                         reinterpret_cast<GDestroyNotify>(&g_list_free));
  g_signal_connect(window, "window-state-event", G_CALLBACK(&on_window_state), grips);
}

}  // namespace

void toggle_maximized(GtkWindow* window) {
  if (gtk_window_is_maximized(window)) {
    gtk_window_unmaximize(window);
  } else {
    gtk_window_maximize(window);
  }
}

std::array<WindowButtonFrame, 3> window_button_frames(std::optional<Position> position,
                                                      double scale) {
  Position place = position ? position->to_logical(scale) : logical_position(kDefaultX, kDefaultY);
  const int left = rounded(place.x);
  const int top = rounded(place.y) - kButtonSize / 2;
  std::array<WindowButtonFrame, 3> frames{};
  const WindowButton order[] = {WindowButton::kClose, WindowButton::kMinimize,
                                WindowButton::kMaximize};
  for (int i = 0; i < 3; ++i) {
    frames[i] = {order[i], left + i * (kButtonSize + kButtonGap), top, kButtonSize};
  }
  return frames;
}

void install_overlay_title_bar(GtkWindow* window, GtkWidget* view, const WindowConfig& config,
                               double scale) {
  install_style(gtk_widget_get_screen(GTK_WIDGET(window)));
  gtk_style_context_add_class(gtk_widget_get_style_context(GTK_WIDGET(window)),
                              "deskapp-overlay-title");
  // An empty title bar: GTK decorates the window itself and draws no bar.
  GtkWidget* empty = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_window_set_titlebar(window, empty);

  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), view);
  if (config.resizable) add_grips(window, GTK_OVERLAY(overlay));

  const auto frames = window_button_frames(config.traffic_light_position, scale);
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, kButtonGap);
  gtk_style_context_add_class(gtk_widget_get_style_context(row), "deskapp-window-buttons");
  gtk_widget_set_halign(row, GTK_ALIGN_START);
  gtk_widget_set_valign(row, GTK_ALIGN_START);
  gtk_widget_set_margin_start(row, frames[0].x);
  gtk_widget_set_margin_top(row, frames[0].y);
  const bool enabled[] = {config.closable, config.minimizable,
                          config.maximizable && config.resizable};
  for (const auto& frame : frames) {
    gtk_box_pack_start(GTK_BOX(row),
                       make_button(window, frame, enabled[static_cast<int>(frame.button)]), FALSE,
                       FALSE, 0);
  }
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), row);
  gtk_container_add(GTK_CONTAINER(window), overlay);
  gtk_widget_show_all(overlay);
}

GtkWidget* overlay_window_button(GtkWindow* window, WindowButton button) {
  const std::string key = kButtonKey + std::to_string(static_cast<int>(button));
  return static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(window), key.c_str()));
}

}  // namespace deskapp::gtk
