// The application: builder, handle, main thread, events and life cycle.
//
//   auto app = deskapp::Builder()
//                  .plugin_global_shortcut()
//                  .manage(engine)
//                  .setup([](const deskapp::App& app) { ...; return deskapp::Status(); })
//                  .invoke_handler(dispatch)
//                  .on_window_event(on_window_event)
//                  .build(std::move(context));
//   if (!app.ok()) ...;
//   auto code = app.value().run(on_run_event);
//
// Threads. The main thread is the thread that runs App::run; it runs the
// event loop and every hook and handler: setup, IPC commands, window, tray,
// menu and shortcut events. Window, tray and shortcut changes run there
// only. Other threads post work with run_on_main_thread (never blocks) or
// run_on_main_thread_and_wait (bounded); blocking commands go to the task
// pool with spawn. Emission and every query work from any thread. No deskapp
// lock is held while a hook or handler runs.
//
// Ownership. App is a cheap copyable handle. Handles of windows and tray
// icons do not keep the app alive. When run returns, the app has dropped its
// hooks, handlers, managed state, windows and tray icons, so state that holds
// an App handle does not keep the app alive either.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "deskapp/context.h"
#include "deskapp/geometry.h"
#include "deskapp/ipc.h"
#include "deskapp/json.h"
#include "deskapp/result.h"
#include "deskapp/shortcuts.h"
#include "deskapp/tray.h"
#include "deskapp/window.h"

namespace deskapp {

class Backend;

struct RunEvent {
  enum class Kind {
    kReady,          // after the declared windows and the setup hook
    kReopen,         // the user activated the running app again
    kExitRequested,  // exit(code) was called; the loop ends after this event
    kExit,           // the loop has ended; the last event
    // The web process behind some views ended; they are loading their
    // pages again.
    kWebProcessTerminated,
  };
  Kind kind = Kind::kReady;
  bool has_visible_windows = false;  // kReopen
  int exit_code = 0;                 // kExitRequested, kExit
  std::vector<std::string> labels;   // kWebProcessTerminated: the views reloaded
};

using RunEventHandler = std::function<void(const App&, const RunEvent&)>;
using SetupHook = std::function<Status(const App&)>;
// Answers whether it handled the command; an unhandled command gets the
// unknown-command error.
using InvokeHandler = std::function<bool(const Invocation&)>;

namespace detail {
class AppCore;
struct WaitSlot;
// Runs `job` on the main thread and waits at most `timeout` for it (inline
// when called on the main thread). A job whose waiter gave up is skipped
// unless it has already started.
Status post_and_wait(const std::shared_ptr<AppCore>& core, std::function<void()> job,
                     std::chrono::milliseconds timeout);
}  // namespace detail

class App {
 public:
  App() = default;  // an empty handle; every operation fails with kNotRunning
  bool valid() const { return core_ != nullptr; }

  // ---- main thread ----
  bool is_main_thread() const;
  // Queues work to the main thread; never blocks, never runs it inline.
  // kNotRunning once the loop has ended.
  Status run_on_main_thread(std::function<void()> work) const;
  // Runs `fn` on the main thread and waits at most `timeout` for its result:
  // kTimedOut when the loop is busy or stalled for longer (the job is then
  // skipped unless it has started), kNotRunning when the loop has ended. On
  // the main thread itself `fn` runs at once.
  template <typename F>
  auto run_on_main_thread_and_wait(F fn, std::chrono::milliseconds timeout) const
      -> Result<std::invoke_result_t<F>>;
  // Runs a task on the pool (at least four threads) for work that blocks.
  Status spawn(std::function<void()> task) const;

  // ---- managed state: one value per type ----
  template <typename T>
  std::shared_ptr<T> state() const {
    return std::static_pointer_cast<T>(find_state(typeid(T)));
  }
  // False (and nothing changes) when a value of that type is already managed.
  template <typename T>
  bool manage(T value) const {
    return add_state(typeid(T), std::make_shared<T>(std::move(value)));
  }

  // ---- windows ----
  std::optional<WebviewWindow> get_webview_window(std::string_view label) const;
  std::vector<WebviewWindow> webview_windows() const;  // in creation order
  Result<std::vector<Monitor>> available_monitors() const;
  Result<std::optional<Monitor>> primary_monitor() const;

  // ---- events (any thread) ----
  // The event name: letters, digits and - / : _ ("curtain://snapshot").
  Status emit(std::string_view event, const Json& payload) const;
  Status emit(std::string_view event, const JsonText& payload) const;
  // To the web view with that label only; kNotFound when there is none.
  Status emit_to(std::string_view label, std::string_view event, const Json& payload) const;
  Status emit_to(std::string_view label, std::string_view event, const JsonText& payload) const;

  // ---- tray and shortcuts ----
  std::optional<TrayIcon> tray_by_id(std::string_view id) const;
  GlobalShortcuts global_shortcut() const;

  // ---- context ----
  const PackageInfo& package_info() const;
  std::optional<Image> default_window_icon() const;
  // An embedded asset as a web view receives it (decompressed).
  Result<ServedAsset> serve_asset(std::string_view path) const;

  // ---- life cycle ----
  // Runs the event loop on the calling thread, which becomes the main thread:
  // opens the declared windows, runs the setup hook, sends kReady, serves
  // events until exit(code), then sends kExit and answers the code. Fails
  // (after tearing down) when a declared window or the setup hook fails, or
  // when run was called before.
  Result<int> run(RunEventHandler on_run_event = {}) const;
  // Ends the loop with `code` (any thread; it takes effect on the main thread).
  void exit(int code) const;

 private:
  friend class Builder;
  friend class detail::AppCore;
  friend class WebviewWindow;
  friend class WebviewWindowBuilder;
  friend class TrayIcon;
  friend class TrayIconBuilder;
  friend class Invocation;
  explicit App(std::shared_ptr<detail::AppCore> core) : core_(std::move(core)) {}
  std::shared_ptr<void> find_state(const std::type_info& type) const;
  bool add_state(const std::type_info& type, std::shared_ptr<void> value) const;

  std::shared_ptr<detail::AppCore> core_;
};

class Builder {
 public:
  Builder();
  ~Builder();
  Builder(Builder&&) noexcept;
  Builder& operator=(Builder&&) noexcept;

  // The backend; by default the one make_default_backend() chooses.
  Builder& backend(std::shared_ptr<Backend> backend);
  // Managed state; a second value of one type makes build fail.
  template <typename T>
  Builder& manage(T value) {
    return add_state(typeid(T), std::make_shared<T>(std::move(value)));
  }
  // Turns the global-shortcut plugin on.
  Builder& plugin_global_shortcut();
  // Runs once on the main thread when the app is ready.
  Builder& setup(SetupHook hook);
  Builder& invoke_handler(InvokeHandler handler);
  // Runs for every event of every window, before the window's own hooks.
  Builder& on_window_event(WindowEventHandler handler);
  // Threads of the task pool (at least 4).
  Builder& pool_threads(std::size_t count);

  // Fails on an invalid context (a bad or repeated window label, a bad asset
  // table), a repeated state type, or a backend that cannot start. With the
  // GTK backend, kAlreadyRunning means that this app (same identifier, user
  // and home folder) already runs and was asked to reopen: end quietly.
  Result<App> build(Context context);

 private:
  Builder& add_state(const std::type_info& type, std::shared_ptr<void> value);
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// ---- implementation of the templates --------------------------------------

namespace detail {
template <typename R>
struct WaitValue {
  std::mutex mutex;
  std::optional<R> value;
};
}  // namespace detail

template <typename F>
auto App::run_on_main_thread_and_wait(F fn, std::chrono::milliseconds timeout) const
    -> Result<std::invoke_result_t<F>> {
  using R = std::invoke_result_t<F>;
  if constexpr (std::is_void_v<R>) {
    return detail::post_and_wait(core_, std::move(fn), timeout);
  } else {
    auto slot = std::make_shared<detail::WaitValue<R>>();
    Status status = detail::post_and_wait(
        core_,
        [slot, fn = std::move(fn)]() mutable {
          R result = fn();
          std::lock_guard<std::mutex> lock(slot->mutex);
          slot->value.emplace(std::move(result));
        },
        timeout);
    if (!status.ok()) return status.error();
    std::lock_guard<std::mutex> lock(slot->mutex);
    return std::move(*slot->value);
  }
}

}  // namespace deskapp
