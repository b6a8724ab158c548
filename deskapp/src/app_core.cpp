#include "app_core.h"

#include <algorithm>

#include "deskapp/page.h"
#include "json_text.h"
#include "macsim/dispatch.h"

namespace deskapp::detail {
namespace {

// The loop as macsim's main dispatcher, so native code can queue work to
// the main thread and tell whether it runs there.
class LoopDispatcher : public macsim::MainDispatcher {
 public:
  explicit LoopDispatcher(std::weak_ptr<Backend> backend) : backend_(std::move(backend)) {}
  void post(std::function<void()> work) override {
    if (auto backend = backend_.lock()) backend->post(std::move(work));
  }
  bool is_main_thread() const override {
    auto backend = backend_.lock();
    return backend && backend->is_main_thread();
  }

 private:
  std::weak_ptr<Backend> backend_;
};

}  // namespace

// ---- InvocationData --------------------------------------------------------

bool InvocationData::answer(bool ok, const std::string& json_text) {
  std::function<void(bool, const std::string&)> reply_fn;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (replied) return false;
    replied = true;
    reply_fn = std::move(reply);
  }
  if (reply_fn) reply_fn(ok, json_text);
  return true;
}

InvocationData::~InvocationData() {
  if (!replied && reply) reply(false, to_text(Json("command `" + command + "` did not reply")));
}

// ---- life cycle ------------------------------------------------------------

AppCore::AppCore(AppParts parts)
    : context_(std::move(parts.context)),
      backend_(std::move(parts.backend)),
      pool_(std::max<std::size_t>(parts.pool_threads, 4)),
      states_(std::move(parts.states)),
      setup_(std::move(parts.setup)),
      invoke_handler_(std::move(parts.invoke_handler)),
      window_hook_(std::move(parts.window_hook)),
      windows_(*backend_, context_),
      trays_(*backend_),
      shortcuts_(*backend_, parts.shortcut_plugin),
      builtins_(context_, windows_,
                [this](const std::string* label, std::string_view event,
                       const std::string& payload_text) {
                  return emit(label, event, payload_text, false);
                }) {}

AppCore::~AppCore() {
  teardown();
}

Status AppCore::start() {
  auto status = backend_->start(this);
  if (!status.ok()) return status;
  auto dispatcher = std::make_shared<LoopDispatcher>(backend_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    started_ = true;
    dispatcher_ = dispatcher;
  }
  macsim::install_main_dispatcher(dispatcher);
  return {};
}

Result<int> AppCore::run(RunEventHandler hook) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (phase_ != Phase::kBuilt || torn_down_) {
      return make_error(ErrorCode::kFailed, "the app has already run");
    }
    phase_ = Phase::kRunning;
    run_hook_ = std::move(hook);
  }
  std::optional<Error> failure;
  backend_->run_loop([this, &failure] { on_ready(failure); });
  int code = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    phase_ = Phase::kEnded;
    code = exit_code_;
  }
  if (!failure) send_run_event(RunEvent{RunEvent::Kind::kExit, false, code, {}});
  teardown();
  if (failure) return *failure;
  return code;
}

void AppCore::on_ready(std::optional<Error>& failure) {
  for (const auto& config : context_.windows) {
    if (!config.create_at_start) continue;
    auto built = build_window(config, {});
    if (!built.ok()) {
      failure = Error{built.error().code, "the window \"" + config.label +
                                              "\" could not be opened: " + built.error().message};
      backend_->quit_loop();
      return;
    }
  }
  SetupHook setup;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    setup = std::move(setup_);
    setup_ = nullptr;
  }
  if (setup) {
    Status status = setup(handle());
    if (!status.ok()) {
      failure = Error{status.error().code, "the setup hook failed: " + status.error().message};
      backend_->quit_loop();
      return;
    }
  }
  send_run_event(RunEvent{RunEvent::Kind::kReady, false, 0, {}});
}

void AppCore::exit(int code) {
  std::weak_ptr<AppCore> weak = weak_from_this();
  post_raw([weak, code] {
    auto core = weak.lock();
    if (!core) return;
    {
      std::lock_guard<std::mutex> lock(core->mutex_);
      if (core->exiting_) return;
      core->exiting_ = true;
      core->exit_code_ = code;
    }
    core->send_run_event(RunEvent{RunEvent::Kind::kExitRequested, false, code, {}});
    core->backend_->quit_loop();
  });
}

void AppCore::send_run_event(const RunEvent& event) {
  RunEventHandler hook;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    hook = run_hook_;
  }
  if (hook) hook(handle(), event);
}

void AppCore::teardown() {
  StateMap states;
  SetupHook setup;
  InvokeHandler invoke_handler;
  WindowEventHandler window_hook;
  RunEventHandler run_hook;
  std::shared_ptr<macsim::MainDispatcher> dispatcher;
  bool started = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (torn_down_) return;
    torn_down_ = true;
    phase_ = Phase::kEnded;
    states.swap(states_);
    setup = std::move(setup_);
    invoke_handler = std::move(invoke_handler_);
    window_hook = std::move(window_hook_);
    run_hook = std::move(run_hook_);
    dispatcher = std::move(dispatcher_);
    started = started_;
  }
  std::vector<WindowRecord> windows = windows_.take_all();
  TrayRecords trays = trays_.take_all();
  std::vector<ShortcutRecord> shortcuts = shortcuts_.take_all();
  for (auto& window : windows) window.peer->destroy();
  for (auto& [id, tray] : trays) tray.peer->destroy();
  for (auto& record : shortcuts) (void)backend_->unregister_shortcut(record.shortcut);
  if (started) backend_->stop();
  pool_.shutdown();
  if (dispatcher && macsim::main_dispatcher() == dispatcher)
    macsim::install_main_dispatcher(nullptr);
  // What the app held goes here, outside the lock and after the pool.
}

// ---- main thread -----------------------------------------------------------

bool AppCore::is_main_thread() const {
  return backend_->is_main_thread();
}

Status AppCore::require_main(std::string_view what) const {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (torn_down_ || phase_ == Phase::kEnded) {
      return make_error(ErrorCode::kNotRunning, "the app has ended");
    }
  }
  if (!backend_->is_main_thread()) {
    return make_error(ErrorCode::kWrongThread, std::string(what) + " runs on the main thread only");
  }
  return {};
}

bool AppCore::post_raw(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (torn_down_ || phase_ == Phase::kEnded) return false;
  }
  return backend_->post(std::move(work));
}

Status AppCore::post(std::function<void()> work) {
  if (!post_raw(std::move(work)))
    return make_error(ErrorCode::kNotRunning, "the main loop has ended");
  return {};
}

Status AppCore::spawn(std::function<void()> task) {
  if (!pool_.submit(std::move(task)))
    return make_error(ErrorCode::kNotRunning, "the task pool has stopped");
  return {};
}

// ---- state -----------------------------------------------------------------

std::shared_ptr<void> AppCore::find_state(const std::type_info& type) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = states_.find(std::type_index(type));
  return it == states_.end() ? nullptr : it->second;
}

bool AppCore::add_state(const std::type_info& type, std::shared_ptr<void> value) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (torn_down_) return false;
  return states_.emplace(std::type_index(type), std::move(value)).second;
}

// ---- windows ---------------------------------------------------------------

Result<WebviewWindow> AppCore::build_window(WindowConfig config,
                                            std::vector<WindowEventHandler> handlers) {
  if (auto status = require_main("building a window"); !status.ok()) return status.error();
  std::string label = config.label;
  auto id = windows_.build(std::move(config), std::move(handlers));
  if (!id.ok()) return id.error();
  return WebviewWindow(weak_from_this(), label, id.value());
}

std::optional<WebviewWindow> AppCore::find_window(std::string_view label) {
  auto id = windows_.id_of(label);
  if (!id) return std::nullopt;
  return WebviewWindow(weak_from_this(), std::string(label), *id);
}

std::vector<WebviewWindow> AppCore::windows() {
  std::vector<WebviewWindow> out;
  for (auto& [label, id] : windows_.listing())
    out.push_back(WebviewWindow(weak_from_this(), label, id));
  return out;
}

Result<std::shared_ptr<WindowPeer>> AppCore::peer(std::string_view label, std::uint64_t id,
                                                  bool change) {
  if (change) {
    if (auto status = require_main("changing a window"); !status.ok()) return status.error();
  }
  return windows_.peer(label, id);
}

Status AppCore::close_window(std::string_view label, std::uint64_t id) {
  auto found = peer(label, id, true);
  if (!found.ok()) return found.error();
  std::weak_ptr<AppCore> weak = weak_from_this();
  std::string name(label);
  if (!post_raw([weak, name, id] {
        if (auto core = weak.lock()) core->handle_close(name, id);
      })) {
    return make_error(ErrorCode::kNotRunning, "the main loop has ended");
  }
  return {};
}

Status AppCore::destroy_window(std::string_view label, std::uint64_t id) {
  auto found = peer(label, id, true);
  if (!found.ok()) return found.error();
  remove_window(std::string(label), id, true);
  return {};
}

void AppCore::handle_close(const std::string& label, std::uint64_t id) {
  if (!windows_.peer(label, id).ok()) return;
  WindowEvent event = WindowEvent::close_requested();
  dispatch_window_event(label, id, event);
  if (event.close_prevented()) return;
  remove_window(label, id, true);
}

void AppCore::remove_window(const std::string& label, std::uint64_t id, bool tell_hooks) {
  std::optional<WindowRecord> removed = windows_.take(label, id);
  if (!removed) return;
  WindowEventHandler global;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    global = window_hook_;
  }
  removed->peer->destroy();
  if (!tell_hooks) return;
  WebviewWindow handle(weak_from_this(), label, id);
  WindowEvent event = WindowEvent::destroyed();
  if (global) global(handle, event);
  for (const auto& handler : removed->handlers) handler(handle, event);
}

void AppCore::dispatch_window_event(const std::string& label, std::uint64_t id,
                                    const WindowEvent& event) {
  auto handlers = windows_.handlers(label, id);
  if (!handlers) return;
  WindowEventHandler global;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    global = window_hook_;
  }
  WebviewWindow handle(weak_from_this(), label, id);
  if (global) global(handle, event);
  for (const auto& handler : *handlers) handler(handle, event);
}

Result<std::vector<Monitor>> AppCore::monitors() {
  return backend_->available_monitors();
}

Result<std::optional<Monitor>> AppCore::primary_monitor() {
  return backend_->primary_monitor();
}

// ---- events ----------------------------------------------------------------

Status AppCore::emit(const std::string* label, std::string_view event,
                     const std::string& payload_text, bool checked) {
  if (!is_valid_event_name(event)) {
    return make_error(ErrorCode::kInvalidArgument, "invalid event name \"" + std::string(event) +
                                                       "\": use letters, digits and - / : _");
  }
  if (checked && !Json::accept(payload_text)) {
    return make_error(ErrorCode::kInvalidArgument,
                      "the payload of \"" + std::string(event) + "\" is not valid JSON");
  }
  std::vector<std::shared_ptr<WindowPeer>> peers = windows_.peers(label);
  if (label != nullptr && peers.empty()) {
    return make_error(ErrorCode::kNotFound, "no web view labelled \"" + *label + "\"");
  }
  std::string name(event);
  for (const auto& peer : peers) peer->deliver_event(name, payload_text);
  return {};
}

// ---- tray ------------------------------------------------------------------

Result<TrayIcon> AppCore::build_tray(TrayIconConfig config, MenuEventHandler menu_handler,
                                     TrayIconEventHandler icon_handler) {
  if (auto status = require_main("building a tray icon"); !status.ok()) return status.error();
  auto id = trays_.build(std::move(config), std::move(menu_handler), std::move(icon_handler));
  if (!id.ok()) return id.error();
  return TrayIcon(weak_from_this(), id.value());
}

std::optional<TrayIcon> AppCore::find_tray(std::string_view id) {
  if (!trays_.contains(id)) return std::nullopt;
  return TrayIcon(weak_from_this(), std::string(id));
}

Status AppCore::change_tray(std::string_view id,
                            const std::function<Status(TrayPeer&, TrayIconConfig&)>& change) {
  if (auto status = require_main("changing a tray icon"); !status.ok()) return status;
  return trays_.change(id, change);
}

// ---- shortcuts -------------------------------------------------------------

Status AppCore::register_shortcut(const Shortcut& shortcut, ShortcutHandler handler) {
  if (auto status = shortcuts_.check_enabled(); !status.ok()) return status;
  if (auto status = require_main("registering a shortcut"); !status.ok()) return status;
  return shortcuts_.add(shortcut, std::move(handler));
}

Status AppCore::unregister_shortcut(const Shortcut& shortcut) {
  if (auto status = shortcuts_.check_enabled(); !status.ok()) return status;
  if (auto status = require_main("unregistering a shortcut"); !status.ok()) return status;
  return shortcuts_.remove(shortcut);
}

// ---- what the backend reports ----------------------------------------------

void AppCore::page_invoked(const std::string& label, PageInvoke call) {
  auto data = std::make_shared<InvocationData>();
  data->core = shared_from_this();
  data->command = call.command;
  data->label = label;
  data->reply = std::move(call.reply);
  auto fail = [&](const std::string& message) { data->answer(false, to_text(Json(message))); };
  if (!windows_.id_of(label)) return fail("no web view labelled \"" + label + "\"");
  Json args = Json::parse(call.args_text, nullptr, false);
  if (args.is_discarded()) {
    return fail("invalid args for command `" + call.command +
                "`: the arguments are not valid JSON");
  }
  if (args.is_null()) args = Json::object();
  if (!args.is_object()) {
    return fail("invalid args for command `" + call.command +
                "`: the arguments are not a JSON object");
  }
  data->args = std::move(args);
  Invocation invocation(data);
  data.reset();
  if (BuiltinCommands::is_builtin(call.command)) return builtins_.run(std::move(invocation));

  InvokeHandler handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    handler = invoke_handler_;
  }
  bool handled = handler && handler(invocation);
  if (!handled) invocation.reject(Json(unknown_command_message(invocation.command())));
}

void AppCore::close_requested(const std::string& label) {
  auto id = windows_.id_of(label);
  if (!id) return;
  handle_close(label, *id);
}

void AppCore::focus_changed(const std::string& label, bool focused) {
  auto id = windows_.id_of(label);
  if (!id) return;
  dispatch_window_event(label, *id, WindowEvent::focused(focused));
}

void AppCore::tray_icon_event(const TrayIconEvent& event) {
  TrayIconEventHandler handler = trays_.icon_handler(event.id);
  if (handler) handler(TrayIcon(weak_from_this(), event.id), event);
}

void AppCore::menu_item_selected(const std::string& tray_id, const std::string& item_id) {
  MenuEventHandler handler = trays_.menu_handler(tray_id);
  if (handler) handler(handle(), MenuEvent{item_id});
}

void AppCore::shortcut_event(const Shortcut& shortcut, ShortcutState state) {
  ShortcutHandler handler = shortcuts_.handler_for(shortcut);
  if (handler) handler(handle(), shortcut, state);
}

void AppCore::reopen_requested() {
  std::vector<std::shared_ptr<WindowPeer>> peers = windows_.peers(nullptr);
  bool any_visible = std::any_of(peers.begin(), peers.end(), [](const auto& peer) {
    return peer->is_visible().value_or(false);
  });
  send_run_event(RunEvent{RunEvent::Kind::kReopen, any_visible, 0, {}});
}

void AppCore::web_process_terminated(const std::vector<std::string>& labels) {
  send_run_event(RunEvent{RunEvent::Kind::kWebProcessTerminated, false, 0, labels});
}

Result<ServedAsset> AppCore::asset_requested(const std::string& /*label*/,
                                             const std::string& path) {
  auto served = context_.assets.serve(path);
  if (served.ok() && context_.csp && served.value().mime.rfind("text/html", 0) == 0) {
    served.value().csp = *context_.csp;
  }
  return served;
}

}  // namespace deskapp::detail
