// The headless backend: the whole framework in process, without a display,
// and its driver for tests. The driver plays the user, the system and the
// pages: it invokes commands as a given web view, reads the events each web
// view received, delivers tray clicks, menu choices, shortcut presses, focus
// changes, close and reopen requests, injects faults, and reads each
// window's model.
//
//   auto sim = deskapp::HeadlessBackend::create();
//   auto app = deskapp::Builder().backend(sim->backend())...build(context);
//   deskapp::MainThreadRunner runner(app.value());   // run() on its own thread
//   auto reply = sim->invoke_and_wait("tray", "get_snapshot");
//
// Every delivering driver call runs its work on the main thread and waits
// (at most `timeout`) until the main loop has also run everything that work
// queued, so its effects can be read at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "deskapp/app.h"
#include "deskapp/assets.h"
#include "deskapp/backend.h"
#include "deskapp/geometry.h"
#include "deskapp/json.h"
#include "deskapp/result.h"
#include "deskapp/shortcuts.h"
#include "deskapp/tray.h"
#include "deskapp/window.h"

namespace deskapp {

inline constexpr std::chrono::milliseconds kDriverWait{5000};

// One event a web view received.
struct ReceivedEvent {
  std::string event;
  std::string payload_text;  // exactly as emitted
  Json payload() const;
};

// What one headless window is like now. Geometry is logical.
struct HeadlessWindowModel {
  WindowConfig config;  // as built
  std::string url;      // resolved page address
  std::string title;
  Position position;  // logical
  Size inner_size;    // logical
  bool visible = false;
  bool focused = false;
  bool minimized = false;
  bool content_protected = false;
  bool ignore_cursor_events = false;
  bool always_on_top = false;
  int drag_count = 0;  // window drags the page started
  bool maximized = false;
};

struct HeadlessTrayModel {
  TrayIconConfig config;  // id, tooltip, icon, menu and left-click flag as they are now
  int menu_opened = 0;    // times a click opened the menu
};

struct IpcReply {
  bool ok = false;
  std::string json_text;
  Json value() const;
};

// The promise of one invoke.
class PendingReply {
 public:
  // The reply, or none when it did not come within `timeout`.
  std::optional<IpcReply> wait(std::chrono::milliseconds timeout = kDriverWait) const;
  bool ready() const;

 private:
  friend class HeadlessBackend;
  struct Slot;
  explicit PendingReply(std::shared_ptr<Slot> slot) : slot_(std::move(slot)) {}
  std::shared_ptr<Slot> slot_;
};

// Holds the main loop inside one job until it is released (destroyed).
class MainLoopStall {
 public:
  MainLoopStall(MainLoopStall&&) noexcept;
  MainLoopStall& operator=(MainLoopStall&&) noexcept;
  ~MainLoopStall();
  void release();

 private:
  friend class HeadlessBackend;
  struct Gate;
  explicit MainLoopStall(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
  std::shared_ptr<Gate> gate_;
};

namespace detail {
class HeadlessState;
}

class HeadlessBackend {
 public:
  static std::shared_ptr<HeadlessBackend> create();
  ~HeadlessBackend();

  // The Backend to hand to Builder::backend.
  std::shared_ptr<Backend> backend() const;

  // ---- the pages ----
  // Calls a command as the web view `label` (kNotFound when there is none).
  Result<PendingReply> invoke(std::string_view label, std::string_view command,
                              Json args = Json::object());
  // invoke and wait for the reply (kTimedOut when it does not come).
  Result<IpcReply> invoke_and_wait(std::string_view label, std::string_view command,
                                   Json args = Json::object(),
                                   std::chrono::milliseconds timeout = kDriverWait);
  // Events the web view `label` received, oldest first (empty when none).
  std::vector<ReceivedEvent> events(std::string_view label) const;
  std::vector<ReceivedEvent> events_named(std::string_view label, std::string_view event) const;
  void clear_events(std::string_view label);
  // Fetches a path under the app's origin as the web view `label` would.
  Result<ServedAsset> fetch(std::string_view label, std::string_view path);

  // ---- the user and the system ----
  Status request_close(std::string_view label, std::chrono::milliseconds timeout = kDriverWait);
  Status focus(std::string_view label, std::chrono::milliseconds timeout = kDriverWait);
  Status blur(std::string_view label, std::chrono::milliseconds timeout = kDriverWait);
  Status minimize(std::string_view label, std::chrono::milliseconds timeout = kDriverWait);
  Status reopen(std::chrono::milliseconds timeout = kDriverWait);
  // The web process behind every open view ends (and they reload).
  Status end_web_process(std::chrono::milliseconds timeout = kDriverWait);
  // A click (or other event) on a tray icon; a click that opens the icon's
  // menu counts in the model's menu_opened.
  Status tray_event(TrayIconEvent event, std::chrono::milliseconds timeout = kDriverWait);
  // A left click released over the icon, with the icon's rectangle.
  Status click_tray(std::string_view id, Rect icon_rect, MouseButton button = MouseButton::kLeft,
                    MouseButtonState state = MouseButtonState::kUp,
                    std::chrono::milliseconds timeout = kDriverWait);
  // kNotFound for an item not in the icon's menu, kInvalidArgument for a
  // disabled one.
  Status select_menu_item(std::string_view tray_id, std::string_view item_id,
                          std::chrono::milliseconds timeout = kDriverWait);
  // kNotFound when the app has not registered the combination.
  Status press_shortcut(const Shortcut& shortcut, ShortcutState state = ShortcutState::kPressed,
                        std::chrono::milliseconds timeout = kDriverWait);
  // Another program holds (or gives back) these keys.
  void hold_elsewhere(const Shortcut& shortcut);
  void release_elsewhere(const Shortcut& shortcut);
  // Runs `work` on the main thread when the app next registers a shortcut,
  // just before the registration: what another thread does meanwhile.
  void before_next_shortcut_registration(std::function<void()> work);

  // ---- faults and the world ----
  void fail_next_window_build(std::string message);
  void fail_next_start(std::string message);  // the next Builder::build fails
  void fail_monitor_queries(bool fail);
  // Monitors in the system's order; `primary` indexes them (ignored when
  // out of range: no primary). The default is one 1920 x 1080 monitor.
  void set_monitors(std::vector<Monitor> monitors, std::size_t primary = 0);
  // Returns once the main loop is stuck in a job; it runs on when released.
  Result<MainLoopStall> stall_main_loop(std::chrono::milliseconds timeout = kDriverWait);
  // Waits until the main loop has run everything queued, also what that
  // queued in turn.
  Status settle(std::chrono::milliseconds timeout = kDriverWait);

  // ---- models ----
  std::optional<HeadlessWindowModel> window(std::string_view label) const;
  std::vector<std::string> window_labels() const;  // open windows, in creation order
  std::optional<HeadlessTrayModel> tray(std::string_view id) const;
  std::vector<Shortcut> registered_shortcuts() const;

 private:
  HeadlessBackend();
  Status deliver(std::function<void(BackendHost&)> work, std::chrono::milliseconds timeout);
  std::shared_ptr<detail::HeadlessState> state_;
};

// Runs App::run on a thread of its own, which becomes the main thread, and
// waits until the app is ready (or run ended). On destruction it asks the
// app to exit and joins (release any MainLoopStall first).
class MainThreadRunner {
 public:
  explicit MainThreadRunner(App app, RunEventHandler on_run_event = {},
                            std::chrono::milliseconds timeout = kDriverWait);
  ~MainThreadRunner();
  MainThreadRunner(const MainThreadRunner&) = delete;
  MainThreadRunner& operator=(const MainThreadRunner&) = delete;

  bool ready() const { return ready_; }
  // Exits with `code` (when still running) and answers what run answered.
  Result<int> stop(int code = 0);

 private:
  App app_;
  std::thread thread_;
  std::optional<Result<int>> result_;
  bool ready_ = false;
  bool joined_ = false;
};

}  // namespace deskapp
