// The test face of the headless backend: HeadlessBackend, its replies and
// stalls, and MainThreadRunner.
#include <algorithm>
#include <atomic>
#include <future>

#include "../../main_wait.h"
#include "deskapp/headless.h"
#include "headless_state.h"

namespace deskapp {
namespace {

Json parse_or_null(const std::string& text) {
  Json value = Json::parse(text, nullptr, false);
  return value.is_discarded() ? Json(nullptr) : value;
}

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds left_until(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return std::max(left, std::chrono::milliseconds(0));
}

Error no_window(std::string_view label) {
  return make_error(ErrorCode::kNotFound, "no web view labelled \"" + std::string(label) + "\"");
}

}  // namespace

Json ReceivedEvent::payload() const {
  return parse_or_null(payload_text);
}
Json IpcReply::value() const {
  return parse_or_null(json_text);
}

// ---- PendingReply ----------------------------------------------------------

struct PendingReply::Slot {
  mutable std::mutex mutex;
  std::condition_variable arrived;
  std::optional<IpcReply> reply;
};

std::optional<IpcReply> PendingReply::wait(std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(slot_->mutex);
  slot_->arrived.wait_for(lock, timeout, [&] { return slot_->reply.has_value(); });
  return slot_->reply;
}

bool PendingReply::ready() const {
  std::lock_guard<std::mutex> lock(slot_->mutex);
  return slot_->reply.has_value();
}

// ---- MainLoopStall ---------------------------------------------------------

struct MainLoopStall::Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool released = false;
};

MainLoopStall::MainLoopStall(MainLoopStall&&) noexcept = default;
MainLoopStall& MainLoopStall::operator=(MainLoopStall&& other) noexcept {
  if (this != &other) {
    release();
    gate_ = std::move(other.gate_);
  }
  return *this;
}
MainLoopStall::~MainLoopStall() {
  release();
}

void MainLoopStall::release() {
  if (!gate_) return;
  {
    std::lock_guard<std::mutex> lock(gate_->mutex);
    gate_->released = true;
  }
  gate_->changed.notify_all();
  gate_.reset();
}

// ---- HeadlessBackend -------------------------------------------------------

HeadlessBackend::HeadlessBackend() : state_(std::make_shared<detail::HeadlessState>()) {}
HeadlessBackend::~HeadlessBackend() = default;

std::shared_ptr<HeadlessBackend> HeadlessBackend::create() {
  return std::shared_ptr<HeadlessBackend>(new HeadlessBackend());
}

std::shared_ptr<Backend> HeadlessBackend::backend() const {
  return state_;
}

Status HeadlessBackend::deliver(std::function<void(BackendHost&)> work,
                                std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  std::weak_ptr<detail::HeadlessState> weak = state_;
  Status posted = detail::post_job_and_wait(
      [this](std::function<void()> job) { return state_->post(std::move(job)); },
      [weak, work = std::move(work)] {
        auto state = weak.lock();
        if (!state) return;
        if (BackendHost* host = state->host()) work(*host);
      },
      timeout);
  if (!posted.ok()) return posted;
  return settle(left_until(deadline));
}

Status HeadlessBackend::settle(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    auto drained = std::make_shared<std::atomic<bool>>(false);
    std::weak_ptr<detail::HeadlessState> weak = state_;
    Status status = detail::post_job_and_wait(
        [this](std::function<void()> job) { return state_->post(std::move(job)); },
        [weak, drained] {
          if (auto state = weak.lock()) drained->store(state->queued() == 0);
        },
        left_until(deadline));
    if (!status.ok()) return status;
    if (drained->load()) return {};
  }
}

Result<PendingReply> HeadlessBackend::invoke(std::string_view label, std::string_view command,
                                             Json args) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex_);
    if (state_->entry_locked(label) == nullptr) return no_window(label);
  }
  auto slot = std::make_shared<PendingReply::Slot>();
  PageInvoke call;
  call.command = std::string(command);
  call.args_text = args.dump(-1, ' ', false, Json::error_handler_t::replace);
  call.reply = [slot](bool ok, const std::string& json_text) {
    {
      std::lock_guard<std::mutex> lock(slot->mutex);
      if (slot->reply) return;
      slot->reply = IpcReply{ok, json_text};
    }
    slot->arrived.notify_all();
  };
  // Answers the page when the loop drops the call unrun or no app is attached.
  struct CallHolder {
    PageInvoke call;
    bool handed = false;
    ~CallHolder() {
      if (!handed && call.reply) call.reply(false, "\"the app has ended\"");
    }
  };
  auto holder = std::make_shared<CallHolder>();
  holder->call = std::move(call);
  std::string name(label);
  std::weak_ptr<detail::HeadlessState> weak = state_;
  bool posted = state_->post([weak, name, holder] {
    auto state = weak.lock();
    BackendHost* host = state ? state->host() : nullptr;
    if (host == nullptr) return;
    holder->handed = true;
    host->page_invoked(name, std::move(holder->call));
  });
  if (!posted) return make_error(ErrorCode::kNotRunning, "the main loop has ended");
  return PendingReply(slot);
}

Result<IpcReply> HeadlessBackend::invoke_and_wait(std::string_view label, std::string_view command,
                                                  Json args, std::chrono::milliseconds timeout) {
  auto pending = invoke(label, command, std::move(args));
  if (!pending.ok()) return pending.error();
  auto reply = pending.value().wait(timeout);
  if (!reply) {
    return make_error(ErrorCode::kTimedOut, "no reply to `" + std::string(command) + "` within " +
                                                std::to_string(timeout.count()) + " ms");
  }
  return *reply;
}

std::vector<ReceivedEvent> HeadlessBackend::events(std::string_view label) const {
  std::lock_guard<std::mutex> lock(state_->mutex_);
  auto* entry = state_->entry_locked(label);
  return entry ? entry->inbox : std::vector<ReceivedEvent>{};
}

std::vector<ReceivedEvent> HeadlessBackend::events_named(std::string_view label,
                                                         std::string_view event) const {
  std::vector<ReceivedEvent> out;
  for (auto& received : events(label)) {
    if (received.event == event) out.push_back(std::move(received));
  }
  return out;
}

void HeadlessBackend::clear_events(std::string_view label) {
  std::lock_guard<std::mutex> lock(state_->mutex_);
  if (auto* entry = state_->entry_locked(label)) entry->inbox.clear();
}

Result<ServedAsset> HeadlessBackend::fetch(std::string_view label, std::string_view path) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex_);
    if (state_->entry_locked(label) == nullptr) return no_window(label);
  }
  auto result = std::make_shared<std::optional<Result<ServedAsset>>>();
  std::string name(label);
  std::string wanted(path);
  // The job finishes before a successful wait returns, and a job that has
  // not started when the wait gives up never runs, so `result` is only read
  // after it was written.
  Status status = deliver(
      [result, name, wanted](BackendHost& host) { *result = host.asset_requested(name, wanted); },
      kDriverWait);
  if (!status.ok()) return status.error();
  if (!*result) return make_error(ErrorCode::kNotRunning, "the app has ended");
  return std::move(**result);
}

namespace {

using detail::HeadlessState;
using WindowChange = std::function<Status(HeadlessState&, HeadlessState::WindowEntry&,
                                          HeadlessState::FocusChanges&)>;

// Runs `change` on one window on the main thread, under the state's lock,
// then reports the focus changes it made. Answers what the change answered,
// or why it could not be delivered.
Status change_window(const std::function<Status(std::function<void(BackendHost&)>)>& deliver,
                     const std::shared_ptr<HeadlessState>& state, std::string_view label,
                     WindowChange change) {
  auto outcome = std::make_shared<Status>();
  Status status = deliver(
      [state, name = std::string(label), outcome, change = std::move(change)](BackendHost& host) {
        HeadlessState::FocusChanges focus;
        {
          std::lock_guard<std::mutex> lock(state->mutex_);
          auto* entry = state->entry_locked(name);
          if (entry == nullptr) {
            *outcome = no_window(name);
            return;
          }
          *outcome = change(*state, *entry, focus);
        }
        for (auto& [window, focused] : focus) host.focus_changed(window, focused);
      });
  return status.ok() ? *outcome : status;
}

}  // namespace

Status HeadlessBackend::request_close(std::string_view label, std::chrono::milliseconds timeout) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex_);
    if (state_->entry_locked(label) == nullptr) return no_window(label);
  }
  std::string name(label);
  return deliver([name](BackendHost& host) { host.close_requested(name); }, timeout);
}

Status HeadlessBackend::focus(std::string_view label, std::chrono::milliseconds timeout) {
  auto deliver_in_time = [&](auto work) { return deliver(std::move(work), timeout); };
  return change_window(
      deliver_in_time, state_, label,
      [](HeadlessState& state, HeadlessState::WindowEntry& entry,
         HeadlessState::FocusChanges& focus) {
        if (!entry.model.visible || entry.model.minimized) {
          return Status(
              make_error(ErrorCode::kFailed, "a hidden or minimised window cannot take the focus"));
        }
        focus = state.focus_locked(&entry);
        return Status();
      });
}

Status HeadlessBackend::blur(std::string_view label, std::chrono::milliseconds timeout) {
  auto deliver_in_time = [&](auto work) { return deliver(std::move(work), timeout); };
  return change_window(deliver_in_time, state_, label,
                       [](HeadlessState& state, HeadlessState::WindowEntry& entry,
                          HeadlessState::FocusChanges& focus) {
                         focus = state.blur_locked(entry);
                         return Status();
                       });
}

Status HeadlessBackend::minimize(std::string_view label, std::chrono::milliseconds timeout) {
  auto deliver_in_time = [&](auto work) { return deliver(std::move(work), timeout); };
  return change_window(deliver_in_time, state_, label,
                       [](HeadlessState& state, HeadlessState::WindowEntry& entry,
                          HeadlessState::FocusChanges& focus) {
                         entry.model.minimized = true;
                         focus = state.blur_locked(entry);
                         return Status();
                       });
}

Status HeadlessBackend::reopen(std::chrono::milliseconds timeout) {
  return deliver([](BackendHost& host) { host.reopen_requested(); }, timeout);
}

Status HeadlessBackend::end_web_process(std::chrono::milliseconds timeout) {
  return deliver(
      [labels = window_labels()](BackendHost& host) { host.web_process_terminated(labels); },
      timeout);
}

Status HeadlessBackend::tray_event(TrayIconEvent event, std::chrono::milliseconds timeout) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex_);
    auto it = state_->trays_.find(event.id);
    if (it == state_->trays_.end()) {
      return make_error(ErrorCode::kNotFound, "no tray icon with id \"" + event.id + "\"");
    }
    const auto& config = it->second.config;
    bool opens_menu = event.kind == TrayIconEvent::Kind::kClick &&
                      event.button_state == MouseButtonState::kDown && config.menu &&
                      (event.button == MouseButton::kRight ||
                       (event.button == MouseButton::kLeft && config.show_menu_on_left_click));
    if (opens_menu) ++it->second.menu_opened;
  }
  return deliver([event](BackendHost& host) { host.tray_icon_event(event); }, timeout);
}

Status HeadlessBackend::click_tray(std::string_view id, Rect icon_rect, MouseButton button,
                                   MouseButtonState state, std::chrono::milliseconds timeout) {
  TrayIconEvent event;
  event.kind = TrayIconEvent::Kind::kClick;
  event.id = std::string(id);
  event.rect = icon_rect;
  event.position =
      Position{icon_rect.position.x + icon_rect.size.width / 2,
               icon_rect.position.y + icon_rect.size.height / 2, icon_rect.position.units};
  event.button = button;
  event.button_state = state;
  return tray_event(std::move(event), timeout);
}

Status HeadlessBackend::select_menu_item(std::string_view tray_id, std::string_view item_id,
                                         std::chrono::milliseconds timeout) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex_);
    auto it = state_->trays_.find(tray_id);
    if (it == state_->trays_.end()) {
      return make_error(ErrorCode::kNotFound,
                        "no tray icon with id \"" + std::string(tray_id) + "\"");
    }
    const auto& menu = it->second.config.menu;
    const MenuItem* item = nullptr;
    if (menu) {
      for (const auto& candidate : menu->items) {
        if (candidate.id == item_id) item = &candidate;
      }
    }
    if (item == nullptr) {
      return make_error(ErrorCode::kNotFound,
                        "the menu has no item \"" + std::string(item_id) + "\"");
    }
    if (!item->enabled) {
      return make_error(ErrorCode::kInvalidArgument,
                        "the menu item \"" + std::string(item_id) + "\" is disabled");
    }
  }
  std::string tray(tray_id);
  std::string item(item_id);
  return deliver([tray, item](BackendHost& host) { host.menu_item_selected(tray, item); }, timeout);
}

Status HeadlessBackend::press_shortcut(const Shortcut& shortcut, ShortcutState state,
                                       std::chrono::milliseconds timeout) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex_);
    auto& registered = state_->registered_;
    if (std::find(registered.begin(), registered.end(), shortcut) == registered.end()) {
      return make_error(ErrorCode::kNotFound, shortcut.to_string() + " is not registered");
    }
  }
  return deliver([shortcut, state](BackendHost& host) { host.shortcut_event(shortcut, state); },
                 timeout);
}

void HeadlessBackend::hold_elsewhere(const Shortcut& shortcut) {
  std::lock_guard<std::mutex> lock(state_->mutex_);
  auto& held = state_->elsewhere_;
  if (std::find(held.begin(), held.end(), shortcut) == held.end()) held.push_back(shortcut);
}

void HeadlessBackend::release_elsewhere(const Shortcut& shortcut) {
  std::lock_guard<std::mutex> lock(state_->mutex_);
  auto& held = state_->elsewhere_;
  held.erase(std::remove(held.begin(), held.end(), shortcut), held.end());
}

void HeadlessBackend::before_next_shortcut_registration(std::function<void()> work) {
  std::lock_guard<std::mutex> lock(state_->mutex_);
  state_->before_next_registration_ = std::move(work);
}

void HeadlessBackend::fail_next_window_build(std::string message) {
  std::lock_guard<std::mutex> lock(state_->mutex_);
  state_->fail_window_ = std::move(message);
}

void HeadlessBackend::fail_next_start(std::string message) {
  std::lock_guard<std::mutex> lock(state_->mutex_);
  state_->fail_start_ = std::move(message);
}

void HeadlessBackend::fail_monitor_queries(bool fail) {
  std::lock_guard<std::mutex> lock(state_->mutex_);
  state_->fail_monitors_ = fail;
}

void HeadlessBackend::set_monitors(std::vector<Monitor> monitors, std::size_t primary) {
  std::lock_guard<std::mutex> lock(state_->mutex_);
  state_->monitors_ = std::move(monitors);
  state_->primary_ = primary;
}

Result<MainLoopStall> HeadlessBackend::stall_main_loop(std::chrono::milliseconds timeout) {
  auto gate = std::make_shared<MainLoopStall::Gate>();
  bool posted = state_->post([gate] {
    std::unique_lock<std::mutex> lock(gate->mutex);
    gate->entered = true;
    gate->changed.notify_all();
    gate->changed.wait(lock, [&] { return gate->released; });
  });
  if (!posted) return make_error(ErrorCode::kNotRunning, "the main loop has ended");
  MainLoopStall stall(gate);
  std::unique_lock<std::mutex> lock(gate->mutex);
  if (!gate->changed.wait_for(lock, timeout, [&] { return gate->entered; })) {
    lock.unlock();
    stall.release();  // a late start runs straight through
    return make_error(ErrorCode::kTimedOut, "the main loop did not reach the stall");
  }
  lock.unlock();
  return stall;
}

std::optional<HeadlessWindowModel> HeadlessBackend::window(std::string_view label) const {
  std::lock_guard<std::mutex> lock(state_->mutex_);
  auto* entry = state_->entry_locked(label);
  if (entry == nullptr) return std::nullopt;
  return entry->model;
}

std::vector<std::string> HeadlessBackend::window_labels() const {
  std::lock_guard<std::mutex> lock(state_->mutex_);
  std::vector<std::string> labels;
  for (const auto& entry : state_->windows_) labels.push_back(entry.model.config.label);
  return labels;
}

std::optional<HeadlessTrayModel> HeadlessBackend::tray(std::string_view id) const {
  std::lock_guard<std::mutex> lock(state_->mutex_);
  auto it = state_->trays_.find(id);
  if (it == state_->trays_.end()) return std::nullopt;
  return it->second;
}

std::vector<Shortcut> HeadlessBackend::registered_shortcuts() const {
  std::lock_guard<std::mutex> lock(state_->mutex_);
  return state_->registered_;
}

// ---- MainThreadRunner ------------------------------------------------------

MainThreadRunner::MainThreadRunner(App app, RunEventHandler on_run_event,
                                   std::chrono::milliseconds timeout)
    : app_(std::move(app)) {
  auto signal = std::make_shared<std::promise<bool>>();
  auto signalled = std::make_shared<std::atomic<bool>>(false);
  std::future<bool> reached = signal->get_future();
  RunEventHandler hook = [on_run_event = std::move(on_run_event), signal, signalled](
                             const App& running, const RunEvent& event) {
    if (on_run_event) on_run_event(running, event);
    if (event.kind == RunEvent::Kind::kReady && !signalled->exchange(true)) signal->set_value(true);
  };
  thread_ = std::thread([this, hook = std::move(hook), signal, signalled] {
    auto result = app_.run(hook);
    result_.emplace(std::move(result));
    if (!signalled->exchange(true)) signal->set_value(false);
  });
  ready_ = reached.wait_for(timeout) == std::future_status::ready && reached.get();
}

MainThreadRunner::~MainThreadRunner() {
  (void)stop(0);
}

Result<int> MainThreadRunner::stop(int code) {
  if (!joined_) {
    app_.exit(code);
    thread_.join();
    joined_ = true;
  }
  if (!result_) return make_error(ErrorCode::kFailed, "the app did not run");
  return *result_;
}

}  // namespace deskapp
