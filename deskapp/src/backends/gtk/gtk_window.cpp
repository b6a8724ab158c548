#include "gtk_window.h"

#include <algorithm>
#include <cmath>

#include "overlay_title_bar.h"
#include "x11_calls.h"

namespace deskapp::gtk {
namespace {

Error gone() {
  return make_error(ErrorCode::kNotFound, "the window is gone");
}

int rounded(double value) {
  return static_cast<int>(std::lround(value));
}

struct Leftovers {
  GtkWidget* window = nullptr;
  WebKitUserContentManager* content = nullptr;
};

gboolean destroy_leftovers(gpointer data) {
  auto* left = static_cast<Leftovers*>(data);
  if (left->window != nullptr) gtk_widget_destroy(left->window);
  if (left->content != nullptr) g_object_unref(left->content);
  delete left;
  return G_SOURCE_REMOVE;
}

}  // namespace

GtkWindowPeer::GtkWindowPeer(std::shared_ptr<GtkShared> shared, const WindowCreate& request)
    : shared_(shared),
      label_(request.config.label),
      config_(request.config),
      native_(request.native) {}

Result<std::shared_ptr<GtkWindowPeer>> GtkWindowPeer::create(
    const std::shared_ptr<GtkShared>& shared, const WindowCreate& request) {
  if (!shared->policy.allows(request.url)) {
    return make_error(ErrorCode::kNotAllowed, "the window \"" + request.config.label +
                                                  "\" may not load \"" + request.url +
                                                  "\": it is outside the app's origin");
  }
  auto peer = std::shared_ptr<GtkWindowPeer>(new GtkWindowPeer(shared, request));
  peer->build(request.url);
  shared->add_peer(peer);
  return peer;
}

GtkWindowPeer::~GtkWindowPeer() {
  if (window_ == nullptr) return;
  // Not destroyed through destroy(): the last handle went on some thread.
  // GTK work belongs to the main loop, so the widgets go there.
  g_signal_handlers_disconnect_by_data(window_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(content_, this);
  auto* left = new Leftovers{GTK_WIDGET(window_), content_};
  g_idle_add(&destroy_leftovers, left);
}

void GtkWindowPeer::build(const std::string& url) {
  auto shared = shared_.lock();
  url_ = url;
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, config_.title.c_str());
  // GTK gives a window it may not resize the web view's natural size (the
  // page's, which follows the view only upwards), so a program could not
  // shrink it. A window the user may not resize is pinned by equal minimum
  // and maximum sizes instead (apply_size), which window managers read as
  // not resizable all the same.
  gtk_window_set_resizable(window_, TRUE);
  gtk_window_set_decorated(window_, config_.decorations);
  gtk_window_set_deletable(window_, config_.closable);
  gtk_window_set_keep_above(window_, config_.always_on_top);
  kept_above_ = config_.always_on_top;
  gtk_window_set_keep_below(window_, config_.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(window_, config_.skip_taskbar);
  gtk_window_set_skip_pager_hint(window_, config_.skip_taskbar);
  if (config_.visible_on_all_workspaces) gtk_window_stick(window_);
  if (!config_.focused) gtk_window_set_focus_on_map(window_, FALSE);
  if (config_.transparent) {
    // An RGBA visual lets a compositor blend the page's clear pixels.
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(GTK_WIDGET(window_))))
      gtk_widget_set_visual(GTK_WIDGET(window_), visual);
    gtk_widget_set_app_paintable(GTK_WIDGET(window_), TRUE);
  }
  const bool overlay_title =
      config_.decorations && config_.title_bar_style == TitleBarStyle::kOverlay;
  if (config_.decorations && config_.hidden_title && !overlay_title) {
    // A title bar without the title text; the window keeps its title for
    // window lists and task switchers.
    // (GTK copies a header bar's title to its window: both carry it, and
    // the empty custom title is what shows.)
    header_ = gtk_header_bar_new();
    gtk_header_bar_set_title(GTK_HEADER_BAR(header_), config_.title.c_str());
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(header_), TRUE);
    gtk_header_bar_set_custom_title(GTK_HEADER_BAR(header_), gtk_label_new(""));
    gtk_window_set_titlebar(window_, header_);
    gtk_widget_show_all(header_);
  }

  content_ = webkit_user_content_manager_new();
  install_bridge();

  WebKitWebView* related = shared->related_view(config_.web_process_group);
  view_ = new_view(related);
  const double scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  if (overlay_title) {
    install_overlay_title_bar(window_, GTK_WIDGET(view_), config_, scale);
  } else {
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  }
  gtk_widget_show(GTK_WIDGET(view_));

  {
    std::lock_guard<std::mutex> lock(mutex_);
    snapshot_.scale = scale;
  }
  if (config_.min_inner_size) {
    Size min = config_.min_inner_size->to_logical(scale);
    gtk_widget_set_size_request(GTK_WIDGET(view_), rounded(min.width), rounded(min.height));
  }
  if (config_.max_inner_size) {
    Size max = config_.max_inner_size->to_logical(scale);
    GdkGeometry hints{};
    hints.max_width = rounded(max.width);
    hints.max_height = rounded(max.height);
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MAX_SIZE);
  }
  Size size = clamped(config_.inner_size.to_logical(scale));
  if (config_.resizable) {
    gtk_window_set_default_size(window_, rounded(size.width), rounded(size.height));
  }
  apply_size(size);
  if (config_.position) {
    apply_position(*config_.position);
  } else if (config_.center) {
    gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  }
  if (config_.maximized) gtk_window_maximize(window_);
  if (config_.fullscreen) gtk_window_fullscreen(window_);
  // No X11 equivalent: the native stand-in keeps it, as the target system
  // would (sharing type none).
  if (config_.content_protected && native_) native_->set_sharing_type(0);

  g_signal_connect(window_, "realize", G_CALLBACK(&on_realize), nullptr);
  g_signal_connect(window_, "delete-event", G_CALLBACK(&on_delete), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(&on_configure), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(&on_window_state), this);
  g_signal_connect(window_, "notify::is-active", G_CALLBACK(&on_active), this);
  g_signal_connect(window_, "notify::scale-factor", G_CALLBACK(&on_scale), this);
  g_signal_connect(window_, "map-event", G_CALLBACK(&on_map_changed), this);
  g_signal_connect(window_, "unmap-event", G_CALLBACK(&on_map_changed), this);
  connect_view_signals();
  if (config_.transparent) g_signal_connect(window_, "draw", G_CALLBACK(&on_draw), this);

  // A see-through window whose group's web process starts now would show
  // what it covers until its page draws: it stays black until then.
  if (config_.transparent && related == nullptr && !config_.web_process_group.empty()) {
    set_opaque_cover(true);
  }
  webkit_web_view_load_uri(view_, url.c_str());
  if (config_.visible) {
    gtk_widget_show(GTK_WIDGET(window_));
    {
      std::lock_guard<std::mutex> lock(mutex_);
      snapshot_.visible = true;
    }
    if (config_.focused) {
      gtk_window_present(window_);
      gtk_widget_grab_focus(GTK_WIDGET(view_));
    }
  }
}

WebKitWebView* GtkWindowPeer::new_view(WebKitWebView* related) {
  auto shared = shared_.lock();
  // A view shares the web process of the related one; each keeps its own
  // content manager, so its own bridge and label.
  WebKitWebView* view =
      related != nullptr
          ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                         "user-content-manager", content_, "settings",
                                         shared->web_settings, nullptr))
          : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shared->web_context,
                                         "user-content-manager", content_, "settings",
                                         shared->web_settings, nullptr));
  if (config_.transparent) {
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
  }
  return view;
}

void GtkWindowPeer::connect_view_signals() {
  g_signal_connect(view_, "size-allocate", G_CALLBACK(&on_view_allocate), this);
  connect_page_signals();
}

WebKitWebView* GtkWindowPeer::revive(WebKitWebView* related) {
  if (!revive_pending_ || destroyed_ || view_ == nullptr) return related;
  revive_pending_ = false;
  process_gone_ = false;
  // The page comes back in a view of its own: a dead view reloaded would
  // start a web process of its own too, and the views would drift apart.
  GtkWidget* old = GTK_WIDGET(view_);
  GtkWidget* parent = gtk_widget_get_parent(old);
  const gchar* last = webkit_web_view_get_uri(view_);
  // A dead view may have forgotten its address.
  const std::string uri = last != nullptr && *last != '\0' ? last : url_;
  int width = -1, height = -1;
  gtk_widget_get_size_request(old, &width, &height);
  const bool focused = gtk_widget_has_focus(old);
  g_signal_handlers_disconnect_by_data(old, this);
  gtk_container_remove(GTK_CONTAINER(parent), old);
  view_ = new_view(related);
  gtk_widget_set_size_request(GTK_WIDGET(view_), width, height);
  gtk_container_add(GTK_CONTAINER(parent), GTK_WIDGET(view_));
  gtk_widget_show(GTK_WIDGET(view_));
  connect_view_signals();
  webkit_web_view_load_uri(view_, uri.c_str());
  if (focused) gtk_widget_grab_focus(GTK_WIDGET(view_));
  return view_;
}

// ---- geometry ----------------------------------------------------------------

Size GtkWindowPeer::clamped(Size logical) const {
  double scale = 1;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    scale = snapshot_.scale;
  }
  return clamp_inner_size(config_, logical, scale);
}

void GtkWindowPeer::apply_size(Size logical) {
  const int width = std::max(1, rounded(logical.width));
  const int height = std::max(1, rounded(logical.height));
  if (config_.resizable) {
    // GTK sizes a window with a title bar of its own by its content.
    gtk_window_resize(window_, width, height);
  } else {
    // A window the user cannot resize: its content asks for the size, and
    // equal bounds keep the user from changing it (see build).
    gtk_widget_set_size_request(GTK_WIDGET(view_), width, height);
    GdkGeometry bounds{};
    bounds.min_width = bounds.max_width = width;
    bounds.min_height = bounds.max_height = height;
    gtk_window_set_geometry_hints(
        window_, nullptr, &bounds,
        static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
    gtk_window_resize(window_, width, height);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  snapshot_.inner_size = {static_cast<std::uint32_t>(std::lround(width * snapshot_.scale)),
                          static_cast<std::uint32_t>(std::lround(height * snapshot_.scale))};
}

void GtkWindowPeer::apply_position(Position position) {
  auto shared = shared_.lock();
  if (!shared) return;
  double scale = 1;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    scale = snapshot_.scale;
  }
  Position logical = position.to_logical(scale);
  macsim::Point root = shared->layout().to_root(logical.x, logical.y);
  gtk_window_set_position(window_, GTK_WIN_POS_NONE);
  gtk_window_move(window_, rounded(root.x), rounded(root.y));
  std::lock_guard<std::mutex> lock(mutex_);
  snapshot_.position = {static_cast<std::int32_t>(std::lround(logical.x * scale)),
                        static_cast<std::int32_t>(std::lround(logical.y * scale))};
}

void GtkWindowPeer::refresh_geometry() {
  auto shared = shared_.lock();
  if (!shared || window_ == nullptr) return;
  int x = 0, y = 0;
  gtk_window_get_position(window_, &x, &y);
  macsim::Point global = shared->layout().from_root(x, y);
  const double scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  std::lock_guard<std::mutex> lock(mutex_);
  snapshot_.scale = scale;
  snapshot_.position = {static_cast<std::int32_t>(std::lround(global.x * scale)),
                        static_cast<std::int32_t>(std::lround(global.y * scale))};
}

// ---- changes -----------------------------------------------------------------

template <typename Op>
Status GtkWindowPeer::change(Op op) {
  if (destroyed_ || window_ == nullptr) return gone();
  auto keep = shared_from_this();  // a hook run by GTK may drop the last handle
  return op();
}

Status GtkWindowPeer::show() {
  return change([&] {
    gtk_widget_show(GTK_WIDGET(window_));
    std::lock_guard<std::mutex> lock(mutex_);
    snapshot_.visible = true;
    return Status();
  });
}

Status GtkWindowPeer::hide() {
  return change([&] {
    gtk_widget_hide(GTK_WIDGET(window_));
    std::lock_guard<std::mutex> lock(mutex_);
    snapshot_.visible = false;
    return Status();
  });
}

Status GtkWindowPeer::minimize() {
  return change([&] {
    gtk_window_iconify(window_);
    return Status();
  });
}

Status GtkWindowPeer::unminimize() {
  return change([&] {
    gtk_window_deiconify(window_);
    return Status();
  });
}

Status GtkWindowPeer::set_focus() {
  return change([&] {
    if (!gtk_widget_get_visible(GTK_WIDGET(window_))) {
      return Status(make_error(ErrorCode::kFailed, "a hidden window cannot take the focus"));
    }
    // A server time stamp, so that a window manager does not take the
    // request for focus stealing.
    gtk_window_present_with_time(window_,
                                 x11_server_time(gtk_widget_get_window(GTK_WIDGET(window_))));
    gtk_widget_grab_focus(GTK_WIDGET(view_));
    return Status();
  });
}

Status GtkWindowPeer::set_position(Position position) {
  return change([&] {
    apply_position(position);
    return Status();
  });
}

Status GtkWindowPeer::set_size(Size inner_size) {
  return change([&] {
    apply_size(clamped(inner_size));
    return Status();
  });
}

Status GtkWindowPeer::set_title(const std::string& title) {
  return change([&] {
    if (header_ != nullptr) gtk_header_bar_set_title(GTK_HEADER_BAR(header_), title.c_str());
    gtk_window_set_title(window_, title.c_str());
    return Status();
  });
}

Status GtkWindowPeer::set_content_protected(bool on) {
  return change([&] {
    if (native_) native_->set_sharing_type(on ? 0 : 1);
    return Status();
  });
}

Status GtkWindowPeer::set_ignore_cursor_events(bool ignore) {
  return change([&] {
    // An empty input shape lets every pointer event fall through.
    if (ignore) {
      cairo_region_t* empty = cairo_region_create();
      gtk_widget_input_shape_combine_region(GTK_WIDGET(window_), empty);
      cairo_region_destroy(empty);
    } else {
      gtk_widget_input_shape_combine_region(GTK_WIDGET(window_), nullptr);
    }
    return Status();
  });
}

Status GtkWindowPeer::set_always_on_top(bool on) {
  return change([&] {
    gtk_window_set_keep_above(window_, on);
    kept_above_ = on;
    if (auto shared = shared_.lock()) shared->windows_moved();
    return Status();
  });
}

Status GtkWindowPeer::start_dragging() {
  return change([&] {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window_));
    if (pointer == nullptr || native == nullptr) {
      return Status(make_error(ErrorCode::kFailed, "the window is not on screen"));
    }
    GdkModifierType mask{};
    gdk_device_get_state(pointer, native, nullptr, &mask);
    if ((mask & GDK_BUTTON1_MASK) == 0) {
      return Status(make_error(ErrorCode::kFailed,
                               "a window is dragged only while the left mouse button is down"));
    }
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(window_, 1, x, y, gtk_get_current_event_time());
    return Status();
  });
}

Status GtkWindowPeer::toggle_maximize() {
  return change([&] {
    Status allowed = maximize_allowed(config_);
    if (allowed.ok()) toggle_maximized(window_);
    return allowed;
  });
}

// ---- queries -----------------------------------------------------------------

template <typename T, typename Get>
Result<T> GtkWindowPeer::query(Get get) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (destroyed_) return gone();
  return get(snapshot_);
}

Result<bool> GtkWindowPeer::is_visible() {
  return query<bool>([](const Snapshot& s) { return s.visible; });
}
Result<bool> GtkWindowPeer::is_minimized() {
  return query<bool>([](const Snapshot& s) { return s.minimized; });
}
Result<bool> GtkWindowPeer::is_focused() {
  return query<bool>([](const Snapshot& s) { return s.focused; });
}
Result<PhysicalPosition> GtkWindowPeer::outer_position() {
  return query<PhysicalPosition>([](const Snapshot& s) { return s.position; });
}
Result<PhysicalSize> GtkWindowPeer::inner_size() {
  return query<PhysicalSize>([](const Snapshot& s) { return s.inner_size; });
}
Result<double> GtkWindowPeer::scale_factor() {
  return query<double>([](const Snapshot& s) { return s.scale; });
}

// ---- visibility --------------------------------------------------------------

WindowPlace GtkWindowPeer::place() const {
  WindowPlace out;
  if (destroyed_ || window_ == nullptr) return out;
  GtkWidget* widget = GTK_WIDGET(window_);
  GdkWindow* native = gtk_widget_get_window(widget);
  out.kept_above = kept_above_;
  if (native == nullptr || !gtk_widget_get_mapped(widget)) return out;
  out.shown = (gdk_window_get_state(native) & GDK_WINDOW_STATE_ICONIFIED) == 0;
  GdkRectangle frame{};
  gdk_window_get_frame_extents(native, &frame);
  out.x = frame.x;
  out.y = frame.y;
  out.width = frame.width;
  out.height = frame.height;
  return out;
}

void GtkWindowPeer::report_visibility(PageVisibility visibility) {
  if (visibility == visibility_) return;
  visibility_ = visibility;
  run_script(page_visibility_script(visibility));
}

// ---- destruction -------------------------------------------------------------

void GtkWindowPeer::destroy() {
  auto shared = shared_.lock();
  if (shared && !shared->loop.is_main_thread()) {
    std::weak_ptr<GtkWindowPeer> weak = weak_from_this();
    if (shared->loop.post([weak] {
          if (auto self = weak.lock()) self->destroy();
        }))
      return;
  }
  if (destroyed_.exchange(true) || window_ == nullptr) return;
  auto keep = shared_from_this();
  g_signal_handlers_disconnect_by_data(window_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(content_, this);
  remove_bridge();
  if (shared) shared->remove_peer(this);
  gtk_widget_destroy(GTK_WIDGET(window_));
  g_object_unref(content_);
  window_ = nullptr;
  view_ = nullptr;
  content_ = nullptr;
  header_ = nullptr;
}

// ---- signals -----------------------------------------------------------------

gboolean GtkWindowPeer::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* peer = static_cast<GtkWindowPeer*>(self);
  if (auto shared = peer->shared_.lock()) {
    shared->post_host([label = peer->label_](BackendHost& host) { host.close_requested(label); });
  }
  return TRUE;  // the app decides whether the window goes
}

void GtkWindowPeer::on_realize(GtkWidget* window, gpointer) {
  x11_mark_own_process(gtk_widget_get_window(window));
}

gboolean GtkWindowPeer::on_configure(GtkWidget*, GdkEventConfigure*, gpointer self) {
  auto* peer = static_cast<GtkWindowPeer*>(self);
  peer->refresh_geometry();
  if (auto shared = peer->shared_.lock()) shared->windows_moved();
  return FALSE;
}

gboolean GtkWindowPeer::on_map_changed(GtkWidget*, GdkEvent*, gpointer self) {
  if (auto shared = static_cast<GtkWindowPeer*>(self)->shared_.lock()) shared->windows_moved();
  return FALSE;
}

gboolean GtkWindowPeer::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  auto* peer = static_cast<GtkWindowPeer*>(self);
  {
    std::lock_guard<std::mutex> lock(peer->mutex_);
    peer->snapshot_.minimized = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  }
  if (auto shared = peer->shared_.lock()) shared->windows_moved();
  return FALSE;
}

void GtkWindowPeer::on_active(GObject*, GParamSpec*, gpointer self) {
  auto* peer = static_cast<GtkWindowPeer*>(self);
  const bool active = gtk_window_is_active(peer->window_);
  {
    std::lock_guard<std::mutex> lock(peer->mutex_);
    if (peer->snapshot_.focused == active) return;
    peer->snapshot_.focused = active;
  }
  if (auto shared = peer->shared_.lock()) {
    shared->post_host(
        [label = peer->label_, active](BackendHost& host) { host.focus_changed(label, active); });
  }
}

void GtkWindowPeer::on_scale(GObject*, GParamSpec*, gpointer self) {
  static_cast<GtkWindowPeer*>(self)->refresh_geometry();
}

void GtkWindowPeer::on_view_allocate(GtkWidget*, GdkRectangle* allocation, gpointer self) {
  auto* peer = static_cast<GtkWindowPeer*>(self);
  if (allocation->width <= 1 && allocation->height <= 1) return;  // not laid out yet
  std::lock_guard<std::mutex> lock(peer->mutex_);
  const double scale = peer->snapshot_.scale;
  peer->snapshot_.inner_size = {
      static_cast<std::uint32_t>(std::lround(allocation->width * scale)),
      static_cast<std::uint32_t>(std::lround(allocation->height * scale))};
}

}  // namespace deskapp::gtk
