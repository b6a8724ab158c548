// The shared state behind App and every handle: the run loop and its hooks,
// managed state, the task pool and the backend it drives. Windows, tray
// icons, shortcuts and the built-in commands each have a room of their own
// (window_registry, tray_registry, shortcut_registry, builtin_commands);
// AppCore checks the thread and the phase, then hands the call on.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "builtin_commands.h"
#include "deskapp/app.h"
#include "deskapp/backend.h"
#include "macsim/dispatch.h"
#include "shortcut_registry.h"
#include "task_pool.h"
#include "tray_registry.h"
#include "window_registry.h"

namespace deskapp::detail {

using StateMap = std::unordered_map<std::type_index, std::shared_ptr<void>>;

struct InvocationData {
  std::shared_ptr<AppCore> core;
  std::string command;
  Json args = Json::object();
  std::string label;

  std::mutex mutex;
  bool replied = false;
  std::function<void(bool ok, const std::string& json_text)> reply;

  // Answers once; false when already answered.
  bool answer(bool ok, const std::string& json_text);
  ~InvocationData();
};

struct AppParts {
  std::shared_ptr<Backend> backend;
  Context context;
  StateMap states;
  bool shortcut_plugin = false;
  SetupHook setup;
  InvokeHandler invoke_handler;
  WindowEventHandler window_hook;
  std::size_t pool_threads = 4;
};

class AppCore : public BackendHost, public std::enable_shared_from_this<AppCore> {
 public:
  explicit AppCore(AppParts parts);
  ~AppCore() override;

  // Starts the backend; called once by Builder::build.
  Status start();
  App handle() { return App(shared_from_this()); }
  const Context& context() const override { return context_; }

  // ---- main thread ----
  bool is_main_thread() const;
  // kNotRunning once ended, kWrongThread off the main thread.
  Status require_main(std::string_view what) const;
  Status post(std::function<void()> work);
  bool post_raw(std::function<void()> work);
  Status spawn(std::function<void()> task);

  Result<int> run(RunEventHandler hook);
  void exit(int code);

  // ---- state ----
  std::shared_ptr<void> find_state(const std::type_info& type) const;
  bool add_state(const std::type_info& type, std::shared_ptr<void> value);

  // ---- the rooms, for what needs neither the main thread nor a handle ----
  WindowRegistry& window_registry() { return windows_; }
  const ShortcutRegistry& shortcut_registry() const { return shortcuts_; }

  // ---- windows ----
  Result<WebviewWindow> build_window(WindowConfig config, std::vector<WindowEventHandler> handlers);
  std::optional<WebviewWindow> find_window(std::string_view label);
  std::vector<WebviewWindow> windows();
  // The peer of window `id`; `change` requires the main thread.
  Result<std::shared_ptr<WindowPeer>> peer(std::string_view label, std::uint64_t id, bool change);
  Status close_window(std::string_view label, std::uint64_t id);
  Status destroy_window(std::string_view label, std::uint64_t id);
  Result<std::vector<Monitor>> monitors();
  Result<std::optional<Monitor>> primary_monitor();

  // ---- events ----
  // To every web view (label none) or to one; `checked` payloads are
  // validated as JSON first.
  Status emit(const std::string* label, std::string_view event, const std::string& payload_text,
              bool checked);

  // ---- tray ----
  Result<TrayIcon> build_tray(TrayIconConfig config, MenuEventHandler menu_handler,
                              TrayIconEventHandler icon_handler);
  std::optional<TrayIcon> find_tray(std::string_view id);
  Status change_tray(std::string_view id,
                     const std::function<Status(TrayPeer&, TrayIconConfig&)>& change);

  // ---- shortcuts ----
  Status register_shortcut(const Shortcut& shortcut, ShortcutHandler handler);
  Status unregister_shortcut(const Shortcut& shortcut);

  // ---- BackendHost ----
  void page_invoked(const std::string& label, PageInvoke call) override;
  void close_requested(const std::string& label) override;
  void focus_changed(const std::string& label, bool focused) override;
  void tray_icon_event(const TrayIconEvent& event) override;
  void menu_item_selected(const std::string& tray_id, const std::string& item_id) override;
  void shortcut_event(const Shortcut& shortcut, ShortcutState state) override;
  void reopen_requested() override;
  void web_process_terminated(const std::vector<std::string>& labels) override;
  Result<ServedAsset> asset_requested(const std::string& label, const std::string& path) override;

 private:
  enum class Phase { kBuilt, kRunning, kEnded };

  void on_ready(std::optional<Error>& failure);
  void handle_close(const std::string& label, std::uint64_t id);
  void remove_window(const std::string& label, std::uint64_t id, bool tell_hooks);
  void dispatch_window_event(const std::string& label, std::uint64_t id, const WindowEvent& event);
  void send_run_event(const RunEvent& event);
  void teardown();

  const Context context_;
  const std::shared_ptr<Backend> backend_;
  std::shared_ptr<macsim::MainDispatcher> dispatcher_;
  TaskPool pool_;

  mutable std::mutex mutex_;
  Phase phase_ = Phase::kBuilt;
  bool started_ = false;
  bool torn_down_ = false;
  bool exiting_ = false;
  int exit_code_ = 0;
  StateMap states_;
  SetupHook setup_;
  InvokeHandler invoke_handler_;
  WindowEventHandler window_hook_;
  RunEventHandler run_hook_;

  // The rooms; each has its own leaf lock, never taken under mutex_.
  WindowRegistry windows_;
  TrayRegistry trays_;
  ShortcutRegistry shortcuts_;
  BuiltinCommands builtins_;
};

}  // namespace deskapp::detail
