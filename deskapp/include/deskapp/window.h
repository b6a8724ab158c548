// Web-view windows: one web view per window, both known by one label.
//
// Threads: building a window and every operation that changes one run on the
// main thread only (elsewhere they answer ErrorCode::kWrongThread: post the
// work with App::run_on_main_thread). Queries (is_visible, geometry, lookup)
// and emission work from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "deskapp/geometry.h"
#include "deskapp/json.h"
#include "deskapp/result.h"
#include "macsim/native_window.h"

namespace deskapp {

class App;
namespace detail {
class AppCore;
}

// The origin every embedded page is served under.
inline constexpr std::string_view kAppOrigin = "deskapp://localhost";

// What a web view loads: an embedded page (path with an optional query,
// served from the asset table under kAppOrigin) or an external address (the
// development server).
class WebviewUrl {
 public:
  static WebviewUrl app(std::string path_and_query) {
    return WebviewUrl(true, std::move(path_and_query));
  }
  static WebviewUrl external(std::string url) { return WebviewUrl(false, std::move(url)); }

  bool is_app() const { return is_app_; }
  // As given: "index.html?view=tray" or "http://127.0.0.1:1420/".
  const std::string& value() const { return value_; }
  // The full address: "deskapp://localhost/index.html?view=tray".
  std::string resolved() const;

 private:
  WebviewUrl(bool is_app, std::string value) : is_app_(is_app), value_(std::move(value)) {}
  bool is_app_;
  std::string value_;
};

enum class TitleBarStyle {
  kVisible,
  kTransparent,
  kOverlay,  // the page runs under a transparent title bar
};

// Every property of a web-view window, with the framework's defaults. Sizes
// and positions are logical unless their units say otherwise.
struct WindowConfig {
  std::string label;  // letters, digits and - / : _ ; unique among the windows
  WebviewUrl url = WebviewUrl::app("index.html");
  std::string title;
  std::optional<Position> position;  // none: centred when `center`, else the backend's choice
  Size inner_size = logical_size(800, 600);
  std::optional<Size> min_inner_size;
  std::optional<Size> max_inner_size;
  bool center = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool transparent = false;  // window and web view
  bool decorations = true;
  bool shadow = true;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool focused = true;  // takes the focus when created (window and web view)
  bool visible = true;
  bool content_protected = false;  // left out of screenshots and recordings
  bool skip_taskbar = false;
  bool visible_on_all_workspaces = false;
  bool fullscreen = false;
  bool maximized = false;
  bool drag_drop = true;
  TitleBarStyle title_bar_style = TitleBarStyle::kVisible;
  bool hidden_title = false;
  std::optional<Position> traffic_light_position;  // macOS window buttons
  bool create_at_start = true;                     // declared windows only
  // Windows of one group share a web process; the default group "" is the
  // app's own. A group's process ends with its last window, and with it
  // everything its pages held (a lock's shields give back their memory).
  std::string web_process_group;
};

// Ok when the user may maximise such a window, else kNotAllowed.
Status maximize_allowed(const WindowConfig& config);

// True for a valid window label.
bool is_valid_label(std::string_view label);

// `size` in logical units at `scale`, kept within the config's minimum and
// maximum inner sizes (for the backends).
Size clamp_inner_size(const WindowConfig& config, Size size, double scale);

class WebviewWindow;

// One event of one window. CloseRequested can be prevented: the window then
// stays (hooks usually hide it instead).
class WindowEvent {
 public:
  enum class Kind { kCloseRequested, kFocused, kDestroyed };

  static WindowEvent close_requested();
  static WindowEvent focused(bool focused);
  static WindowEvent destroyed();

  Kind kind() const { return kind_; }
  // For kFocused: whether the window gained (true) or lost the focus.
  bool is_focused() const { return focused_; }
  // For kCloseRequested: keeps the window open.
  void prevent_close() const;
  bool close_prevented() const;

 private:
  WindowEvent(Kind kind, bool focused);
  Kind kind_;
  bool focused_ = false;
  std::shared_ptr<bool> prevented_;
};

using WindowEventHandler = std::function<void(const WebviewWindow&, const WindowEvent&)>;

// A cheap copyable handle on one window. It refers to that very window: once
// the window is gone (closed or destroyed), operations answer kNotFound, even
// when a new window took the same label.
class WebviewWindow {
 public:
  const std::string& label() const { return label_; }
  App app() const;

  // Changes (main thread only).
  Status show() const;
  Status hide() const;
  // Asks the window to close: the close-requested hooks run on a later turn
  // of the main loop and the window is destroyed unless one prevents it.
  Status close() const;
  // Destroys the window at once, without the close-requested hooks.
  Status destroy() const;
  Status minimize() const;
  Status unminimize() const;
  Status set_focus() const;
  Status set_position(Position position) const;
  Status set_size(Size inner_size) const;  // kept within the minimum and maximum sizes
  Status set_title(std::string title) const;
  Status set_content_protected(bool on) const;
  Status set_ignore_cursor_events(bool ignore) const;
  Status set_always_on_top(bool on) const;

  // Queries (any thread).
  Result<bool> is_visible() const;
  Result<bool> is_minimized() const;
  Result<bool> is_focused() const;
  Result<PhysicalPosition> outer_position() const;
  Result<PhysicalSize> inner_size() const;
  Result<double> scale_factor() const;
  // The native window behind this web view, made when the window was built.
  Result<macsim::NativeWindowHandle> native_window() const;
  // The page the window was built with.
  Result<WebviewUrl> url() const;

  // Adds a hook for this window's events (any thread). Hooks run on the main
  // thread, after the application's global window-event hook.
  void on_window_event(WindowEventHandler handler) const;

  // Emits an event to this window's web view only (any thread).
  Status emit(std::string_view event, const Json& payload) const;
  Status emit(std::string_view event, const JsonText& payload) const;

  bool operator==(const WebviewWindow& other) const { return id_ == other.id_; }

 private:
  friend class detail::AppCore;
  WebviewWindow(std::weak_ptr<detail::AppCore> core, std::string label, std::uint64_t id)
      : core_(std::move(core)), label_(std::move(label)), id_(id) {}

  std::weak_ptr<detail::AppCore> core_;
  std::string label_;
  std::uint64_t id_ = 0;
};

// Builds one web-view window (main thread only). The setters return the
// builder, so a window is one expression:
//   WebviewWindowBuilder(app, "tray", WebviewUrl::app("index.html?view=tray"))
//       .title("HushCurtain").inner_size(340, 528).visible(false).build();
class WebviewWindowBuilder {
 public:
  WebviewWindowBuilder(App app, std::string label, WebviewUrl url);
  ~WebviewWindowBuilder();

  WebviewWindowBuilder& title(std::string title);
  WebviewWindowBuilder& position(double x, double y);  // logical
  WebviewWindowBuilder& inner_size(double width, double height);
  WebviewWindowBuilder& min_inner_size(double width, double height);
  WebviewWindowBuilder& max_inner_size(double width, double height);
  WebviewWindowBuilder& center();
  WebviewWindowBuilder& resizable(bool on);
  WebviewWindowBuilder& transparent(bool on);
  WebviewWindowBuilder& decorations(bool on);
  WebviewWindowBuilder& shadow(bool on);
  WebviewWindowBuilder& always_on_top(bool on);
  WebviewWindowBuilder& always_on_bottom(bool on);
  WebviewWindowBuilder& focused(bool on);
  WebviewWindowBuilder& visible(bool on);
  WebviewWindowBuilder& content_protected(bool on);
  WebviewWindowBuilder& skip_taskbar(bool on);
  WebviewWindowBuilder& visible_on_all_workspaces(bool on);
  WebviewWindowBuilder& title_bar_style(TitleBarStyle style);
  WebviewWindowBuilder& hidden_title(bool on);
  WebviewWindowBuilder& traffic_light_position(double x, double y);  // logical
  WebviewWindowBuilder& web_process_group(std::string group);
  // A hook attached before the window's first event.
  WebviewWindowBuilder& on_window_event(WindowEventHandler handler);

  const WindowConfig& config() const { return config_; }
  Result<WebviewWindow> build();

 private:
  std::shared_ptr<detail::AppCore> core_;
  WindowConfig config_;
  std::vector<WindowEventHandler> handlers_;
};

}  // namespace deskapp
