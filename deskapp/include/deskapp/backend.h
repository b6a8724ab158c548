// The seam between the App and the platform. The App (generic code) drives
// one Backend: the headless backend (deskapp/headless.h) or the GTK +
// WebKitGTK backend (src/backends/gtk), each one file set behind this
// interface, chosen at build time (DESKAPP_GTK) and at run time
// (make_default_backend).
//
// Backend calls that change windows, tray icons or shortcuts arrive on the
// main thread; queries and WindowPeer::deliver_event may arrive on any
// thread. The backend reports what the user, the system and the pages do
// through BackendHost, always on the main thread (asset requests excepted).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "deskapp/assets.h"
#include "deskapp/context.h"
#include "deskapp/geometry.h"
#include "deskapp/result.h"
#include "deskapp/shortcuts.h"
#include "deskapp/tray.h"
#include "deskapp/window.h"

namespace deskapp {

// One call of a page's invoke(command, args), as the backend received it.
struct PageInvoke {
  std::string command;
  std::string args_text;  // the JSON the page sent ("{}" for none)
  // Answers the page's promise: resolve (ok) or reject with that JSON.
  // Callable from any thread, at most once.
  std::function<void(bool ok, const std::string& json_text)> reply;
};

class BackendHost {
 public:
  virtual ~BackendHost() = default;
  // On the main thread.
  virtual void page_invoked(const std::string& label, PageInvoke call) = 0;
  virtual void close_requested(const std::string& label) = 0;
  virtual void focus_changed(const std::string& label, bool focused) = 0;
  virtual void tray_icon_event(const TrayIconEvent& event) = 0;
  virtual void menu_item_selected(const std::string& tray_id, const std::string& item_id) = 0;
  virtual void shortcut_event(const Shortcut& shortcut, ShortcutState state) = 0;
  virtual void reopen_requested() = 0;
  // The web process behind these views ended (once per process); the
  // backend reloads their pages.
  virtual void web_process_terminated(const std::vector<std::string>& labels) = 0;
  // Any thread: a web view's request for a path under kAppOrigin.
  virtual Result<ServedAsset> asset_requested(const std::string& label,
                                              const std::string& path) = 0;
  // Any thread: the app's context (identity, development server, grants),
  // unchanged while the backend runs.
  virtual const Context& context() const = 0;
};

// What the backend needs to open one web view. The backend injects
// page_bridge_script(label, <its transport>) before the page's own scripts.
struct WindowCreate {
  WindowConfig config;
  std::string url;  // resolved page address
  // The window's native stand-in (WebviewWindow::native_window): a backend
  // records there what its platform has no equivalent for.
  macsim::NativeWindowHandle native;
};

// The backend's side of one open window.
class WindowPeer {
 public:
  virtual ~WindowPeer() = default;
  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status minimize() = 0;
  virtual Status unminimize() = 0;
  virtual Status set_focus() = 0;
  virtual Status set_position(Position position) = 0;
  virtual Status set_size(Size inner_size) = 0;
  virtual Status set_title(const std::string& title) = 0;
  virtual Status set_content_protected(bool on) = 0;
  virtual Status set_ignore_cursor_events(bool ignore) = 0;
  virtual Status set_always_on_top(bool on) = 0;
  virtual Status start_dragging() = 0;
  // Maximises the window or brings a maximised one back; refused for a
  // window that may not be maximised (maximize_allowed).
  virtual Status toggle_maximize() = 0;
  virtual Result<bool> is_visible() = 0;
  virtual Result<bool> is_minimized() = 0;
  virtual Result<bool> is_focused() = 0;
  virtual Result<PhysicalPosition> outer_position() = 0;
  virtual Result<PhysicalSize> inner_size() = 0;
  virtual Result<double> scale_factor() = 0;
  // Sends one event to the page (any thread); page_event_script() tells how
  // the page receives it.
  virtual void deliver_event(const std::string& event, const std::string& payload_text) = 0;
  // Closes the window for good; the backend reports nothing more about it.
  virtual void destroy() = 0;
};

class TrayPeer {
 public:
  virtual ~TrayPeer() = default;
  virtual Status set_menu(const std::optional<Menu>& menu) = 0;
  virtual Status set_tooltip(const std::optional<std::string>& tooltip) = 0;
  virtual Status set_icon(const std::optional<Image>& icon) = 0;
  virtual Status set_show_menu_on_left_click(bool on) = 0;
  virtual void destroy() = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::string name() const = 0;

  // When the app is built; a failure fails the build. `host` stays valid
  // until stop().
  virtual Status start(BackendHost* host) = 0;
  // When the app ends (after the loop, or when an app that never ran goes).
  virtual void stop() = 0;

  // The event loop. post never blocks and never runs the work inline; it
  // answers false once the loop is ending or has ended (work posted before
  // run_loop waits for it).
  virtual bool post(std::function<void()> work) = 0;
  virtual bool is_main_thread() const = 0;
  // Runs the loop on the calling thread: `on_ready` first, then posted work
  // and system events until quit_loop. Work still queued then is dropped.
  virtual void run_loop(std::function<void()> on_ready) = 0;
  virtual void quit_loop() = 0;  // any thread

  virtual Result<std::shared_ptr<WindowPeer>> create_window(const WindowCreate& request) = 0;
  virtual Result<std::vector<Monitor>> available_monitors() = 0;
  virtual Result<std::optional<Monitor>> primary_monitor() = 0;
  virtual Result<std::shared_ptr<TrayPeer>> create_tray(const TrayIconConfig& config) = 0;
  // kInUse when another program holds the keys.
  virtual Status register_shortcut(const Shortcut& shortcut) = 0;
  virtual Status unregister_shortcut(const Shortcut& shortcut) = 0;
};

// The backend for an app built without one: the environment variable
// DESKAPP_BACKEND ("headless", or a compiled-in backend such as "gtk") picks
// one; otherwise the best compiled-in backend that can run here (gtk when
// it is compiled in and DISPLAY names an X display, else headless). None
// when DESKAPP_BACKEND names a backend that is not compiled in.
std::shared_ptr<Backend> make_default_backend();

}  // namespace deskapp
