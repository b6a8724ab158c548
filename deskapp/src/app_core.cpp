#include "app_core.h"

#include <algorithm>
#include <cmath>

#include "deskapp/page.h"
#include "macsim/dispatch.h"

namespace deskapp::detail {
namespace {

std::string to_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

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

bool valid_extent(const Size& size) {
  return std::isfinite(size.width) && std::isfinite(size.height) && size.width >= 0 &&
         size.height >= 0;
}

bool valid_point(const Position& p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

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
      shortcut_plugin_(parts.shortcut_plugin),
      pool_(std::max<std::size_t>(parts.pool_threads, 4)),
      states_(std::move(parts.states)),
      setup_(std::move(parts.setup)),
      invoke_handler_(std::move(parts.invoke_handler)),
      window_hook_(std::move(parts.window_hook)) {}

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
  std::vector<WindowRecord> windows;
  std::map<std::string, TrayRecord, std::less<>> trays;
  std::vector<ShortcutRecord> shortcuts;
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
    windows.swap(windows_);
    trays.swap(trays_);
    shortcuts.swap(shortcuts_);
    states.swap(states_);
    setup = std::move(setup_);
    invoke_handler = std::move(invoke_handler_);
    window_hook = std::move(window_hook_);
    run_hook = std::move(run_hook_);
    dispatcher = std::move(dispatcher_);
    started = started_;
  }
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

AppCore::WindowRecord* AppCore::record_locked(std::string_view label) {
  for (auto& record : windows_) {
    if (record.label == label) return &record;
  }
  return nullptr;
}

Result<WebviewWindow> AppCore::build_window(WindowConfig config,
                                            std::vector<WindowEventHandler> handlers) {
  if (auto status = require_main("building a window"); !status.ok()) return status.error();
  if (!is_valid_label(config.label)) {
    return make_error(ErrorCode::kInvalidArgument, "invalid window label \"" + config.label +
                                                       "\": use letters, digits and - / : _");
  }
  bool sizes_ok = valid_extent(config.inner_size) &&
                  (!config.min_inner_size || valid_extent(*config.min_inner_size)) &&
                  (!config.max_inner_size || valid_extent(*config.max_inner_size)) &&
                  (!config.position || valid_point(*config.position)) &&
                  (!config.traffic_light_position || valid_point(*config.traffic_light_position));
  if (!sizes_ok) {
    return make_error(
        ErrorCode::kInvalidArgument,
        "the window \"" + config.label + "\" has a negative or non-finite size or position");
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (record_locked(config.label) != nullptr) {
      return make_error(ErrorCode::kAlreadyExists,
                        "a window labelled \"" + config.label + "\" already exists");
    }
  }
  WindowCreate request;
  if (config.url.is_app() && context_.dev_url) {
    std::string base = *context_.dev_url;
    while (!base.empty() && base.back() == '/') base.pop_back();
    std::string path = config.url.value();
    if (!path.empty() && path.front() == '/') path.erase(0, 1);
    request.url = base + "/" + path;
  } else {
    request.url = config.url.resolved();
  }
  request.config = config;
  request.native = std::make_shared<macsim::NativeWindow>(config.label);
  auto peer = backend_->create_window(request);
  if (!peer.ok()) return peer.error();

  WindowRecord record;
  record.label = config.label;
  record.peer = std::move(peer).value();
  record.native = std::move(request.native);
  record.url = config.url;
  record.handlers = std::move(handlers);
  std::uint64_t id = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    id = record.id = ++next_window_id_;
    windows_.push_back(std::move(record));
  }
  return WebviewWindow(weak_from_this(), config.label, id);
}

std::optional<WebviewWindow> AppCore::find_window(std::string_view label) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto* record = record_locked(label);
  if (record == nullptr) return std::nullopt;
  return WebviewWindow(weak_from_this(), record->label, record->id);
}

std::vector<WebviewWindow> AppCore::windows() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<WebviewWindow> out;
  out.reserve(windows_.size());
  for (const auto& record : windows_)
    out.push_back(WebviewWindow(weak_from_this(), record.label, record.id));
  return out;
}

Result<std::shared_ptr<WindowPeer>> AppCore::peer(std::string_view label, std::uint64_t id,
                                                  bool change) {
  if (change) {
    if (auto status = require_main("changing a window"); !status.ok()) return status.error();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  auto* record = record_locked(label);
  if (record == nullptr || record->id != id) {
    return make_error(ErrorCode::kNotFound, "the window \"" + std::string(label) + "\" is gone");
  }
  return record->peer;
}

Result<macsim::NativeWindowHandle> AppCore::native_window(std::string_view label,
                                                          std::uint64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto* record = record_locked(label);
  if (record == nullptr || record->id != id) {
    return make_error(ErrorCode::kNotFound, "the window \"" + std::string(label) + "\" is gone");
  }
  return record->native;
}

Result<WebviewUrl> AppCore::window_url(std::string_view label, std::uint64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto* record = record_locked(label);
  if (record == nullptr || record->id != id) {
    return make_error(ErrorCode::kNotFound, "the window \"" + std::string(label) + "\" is gone");
  }
  return record->url;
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
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto* record = record_locked(label);
    if (record == nullptr || record->id != id) return;
  }
  WindowEvent event = WindowEvent::close_requested();
  dispatch_window_event(label, id, event);
  if (event.close_prevented()) return;
  remove_window(label, id, true);
}

void AppCore::remove_window(const std::string& label, std::uint64_t id, bool tell_hooks) {
  WindowRecord removed;
  WindowEventHandler global;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(windows_.begin(), windows_.end(),
                           [&](const WindowRecord& r) { return r.label == label && r.id == id; });
    if (it == windows_.end()) return;
    removed = std::move(*it);
    windows_.erase(it);
    global = window_hook_;
  }
  removed.peer->destroy();
  if (!tell_hooks) return;
  WebviewWindow handle(weak_from_this(), label, id);
  WindowEvent event = WindowEvent::destroyed();
  if (global) global(handle, event);
  for (const auto& handler : removed.handlers) handler(handle, event);
}

void AppCore::dispatch_window_event(const std::string& label, std::uint64_t id,
                                    const WindowEvent& event) {
  WindowEventHandler global;
  std::vector<WindowEventHandler> handlers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto* record = record_locked(label);
    if (record == nullptr || record->id != id) return;
    global = window_hook_;
    handlers = record->handlers;
  }
  WebviewWindow handle(weak_from_this(), label, id);
  if (global) global(handle, event);
  for (const auto& handler : handlers) handler(handle, event);
}

void AppCore::add_window_handler(std::string_view label, std::uint64_t id,
                                 WindowEventHandler handler) {
  if (!handler) return;
  std::lock_guard<std::mutex> lock(mutex_);
  auto* record = record_locked(label);
  if (record != nullptr && record->id == id) record->handlers.push_back(std::move(handler));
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
  std::vector<std::shared_ptr<WindowPeer>> peers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& record : windows_) {
      if (label == nullptr || record.label == *label) peers.push_back(record.peer);
    }
  }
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
  if (config.id.empty()) return make_error(ErrorCode::kInvalidArgument, "a tray icon needs an id");
  if (config.menu) {
    if (auto problem = menu_problem(*config.menu))
      return make_error(ErrorCode::kInvalidArgument, *problem);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (trays_.count(config.id) != 0) {
      return make_error(ErrorCode::kAlreadyExists,
                        "a tray icon with id \"" + config.id + "\" already exists");
    }
  }
  auto peer = backend_->create_tray(config);
  if (!peer.ok()) return peer.error();
  std::string id = config.id;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    trays_[id] = TrayRecord{std::move(config), std::move(peer).value(), std::move(menu_handler),
                            std::move(icon_handler)};
  }
  return TrayIcon(weak_from_this(), id);
}

std::optional<TrayIcon> AppCore::find_tray(std::string_view id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = trays_.find(id);
  if (it == trays_.end()) return std::nullopt;
  return TrayIcon(weak_from_this(), it->first);
}

Status AppCore::change_tray(std::string_view id,
                            const std::function<Status(TrayPeer&, TrayIconConfig&)>& change) {
  if (auto status = require_main("changing a tray icon"); !status.ok()) return status;
  std::shared_ptr<TrayPeer> peer;
  TrayIconConfig config;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = trays_.find(id);
    if (it == trays_.end()) {
      return make_error(ErrorCode::kNotFound, "no tray icon with id \"" + std::string(id) + "\"");
    }
    peer = it->second.peer;
    config = it->second.config;
  }
  Status status = change(*peer, config);
  if (!status.ok()) return status;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = trays_.find(id);
  if (it != trays_.end() && it->second.peer == peer) it->second.config = std::move(config);
  return {};
}

// ---- shortcuts -------------------------------------------------------------

Status AppCore::register_shortcut(const Shortcut& shortcut, ShortcutHandler handler) {
  if (!shortcut_plugin_) {
    return make_error(ErrorCode::kUnsupported, "the global-shortcut plugin is not enabled");
  }
  if (auto status = require_main("registering a shortcut"); !status.ok()) return status;
  if ((shortcut.mods & ~0x0F) != 0) {
    return make_error(ErrorCode::kInvalidArgument, "unknown modifier bits in a shortcut");
  }
  if (!is_supported_key(shortcut.key)) {
    return make_error(ErrorCode::kUnsupported, "unsupported key \"" + shortcut.key + "\"");
  }
  if (!handler) return make_error(ErrorCode::kInvalidArgument, "a shortcut needs a handler");
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& record : shortcuts_) {
      if (record.shortcut == shortcut) {
        return make_error(ErrorCode::kInUse,
                          shortcut.to_string() + " is already registered by this app");
      }
    }
  }
  if (auto status = backend_->register_shortcut(shortcut); !status.ok()) return status;
  std::lock_guard<std::mutex> lock(mutex_);
  shortcuts_.push_back(ShortcutRecord{shortcut, std::move(handler)});
  return {};
}

Status AppCore::unregister_shortcut(const Shortcut& shortcut) {
  if (!shortcut_plugin_) {
    return make_error(ErrorCode::kUnsupported, "the global-shortcut plugin is not enabled");
  }
  if (auto status = require_main("unregistering a shortcut"); !status.ok()) return status;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    bool found = std::any_of(shortcuts_.begin(), shortcuts_.end(),
                             [&](const ShortcutRecord& r) { return r.shortcut == shortcut; });
    if (!found) {
      return make_error(ErrorCode::kNotFound,
                        shortcut.to_string() + " is not registered by this app");
    }
  }
  if (auto status = backend_->unregister_shortcut(shortcut); !status.ok()) return status;
  std::lock_guard<std::mutex> lock(mutex_);
  shortcuts_.erase(std::remove_if(shortcuts_.begin(), shortcuts_.end(),
                                  [&](const ShortcutRecord& r) { return r.shortcut == shortcut; }),
                   shortcuts_.end());
  return {};
}

bool AppCore::is_shortcut_registered(const Shortcut& shortcut) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::any_of(shortcuts_.begin(), shortcuts_.end(),
                     [&](const ShortcutRecord& r) { return r.shortcut == shortcut; });
}

// ---- what the backend reports ----------------------------------------------

void AppCore::page_invoked(const std::string& label, PageInvoke call) {
  auto data = std::make_shared<InvocationData>();
  data->core = shared_from_this();
  data->command = call.command;
  data->label = label;
  data->reply = std::move(call.reply);
  auto fail = [&](const std::string& message) { data->answer(false, to_text(Json(message))); };
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (record_locked(label) == nullptr) return fail("no web view labelled \"" + label + "\"");
  }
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
  if (call.command.rfind("plugin:", 0) == 0) return run_builtin(std::move(invocation));

  InvokeHandler handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    handler = invoke_handler_;
  }
  bool handled = handler && handler(invocation);
  if (!handled) invocation.reject(Json(unknown_command_message(invocation.command())));
}

void AppCore::run_builtin(Invocation invocation) {
  const std::string& command = invocation.command();
  const std::string& label = invocation.window_label();
  if (!context_.grants.allows(command, label)) {
    invocation.reject(Json(not_allowed_message(command, label)));
    return;
  }
  auto event_arg = [&]() -> Result<std::string> {
    auto event = invocation.arg<std::string>("event");
    if (event.ok() && !is_valid_event_name(event.value())) {
      return detail::arg_error(command, "event", "invalid event name");
    }
    return event;
  };
  auto payload_text = [&] {
    auto it = invocation.args().find("payload");
    return it == invocation.args().end() ? std::string("null") : to_text(*it);
  };
  auto answer = [&](const Status& status) {
    if (status.ok()) {
      invocation.resolve(Json(nullptr));
    } else {
      invocation.reject(status.error());
    }
  };

  if (command == "plugin:event|listen") {
    auto event = event_arg();
    if (!event.ok()) return (void)invocation.reject(event.error());
    invocation.resolve(Json(++next_listener_id_));
  } else if (command == "plugin:event|unlisten") {
    auto event = event_arg();
    if (!event.ok()) return (void)invocation.reject(event.error());
    invocation.resolve(Json(nullptr));
  } else if (command == "plugin:event|emit") {
    auto event = event_arg();
    if (!event.ok()) return (void)invocation.reject(event.error());
    answer(emit(nullptr, event.value(), payload_text(), false));
  } else if (command == "plugin:event|emit_to") {
    auto target = invocation.arg<std::string>("target");
    if (!target.ok()) return (void)invocation.reject(target.error());
    auto event = event_arg();
    if (!event.ok()) return (void)invocation.reject(event.error());
    answer(emit(&target.value(), event.value(), payload_text(), false));
  } else if (command == "plugin:window|start_dragging" ||
             command == "plugin:window|internal_toggle_maximize") {
    std::shared_ptr<WindowPeer> window_peer;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (auto* record = record_locked(label)) window_peer = record->peer;
    }
    if (!window_peer) return answer(make_error(ErrorCode::kNotFound, "the window is gone"));
    answer(command == "plugin:window|start_dragging" ? window_peer->start_dragging()
                                                     : window_peer->toggle_maximize());
  } else if (command == "plugin:app|version") {
    invocation.resolve(Json(context_.package.version));
  } else if (command == "plugin:app|name") {
    invocation.resolve(Json(context_.package.product_name));
  } else {
    invocation.reject(Json(unknown_command_message(command)));
  }
}

void AppCore::close_requested(const std::string& label) {
  std::uint64_t id = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto* record = record_locked(label);
    if (record == nullptr) return;
    id = record->id;
  }
  handle_close(label, id);
}

void AppCore::focus_changed(const std::string& label, bool focused) {
  std::uint64_t id = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto* record = record_locked(label);
    if (record == nullptr) return;
    id = record->id;
  }
  dispatch_window_event(label, id, WindowEvent::focused(focused));
}

void AppCore::tray_icon_event(const TrayIconEvent& event) {
  TrayIconEventHandler handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = trays_.find(event.id);
    if (it == trays_.end()) return;
    handler = it->second.icon_handler;
  }
  if (handler) handler(TrayIcon(weak_from_this(), event.id), event);
}

void AppCore::menu_item_selected(const std::string& tray_id, const std::string& item_id) {
  MenuEventHandler handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = trays_.find(tray_id);
    if (it == trays_.end()) return;
    handler = it->second.menu_handler;
  }
  if (handler) handler(handle(), MenuEvent{item_id});
}

void AppCore::shortcut_event(const Shortcut& shortcut, ShortcutState state) {
  ShortcutHandler handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& record : shortcuts_) {
      if (record.shortcut == shortcut) handler = record.handler;
    }
  }
  if (handler) handler(handle(), shortcut, state);
}

void AppCore::reopen_requested() {
  std::vector<std::shared_ptr<WindowPeer>> peers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& record : windows_) peers.push_back(record.peer);
  }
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
