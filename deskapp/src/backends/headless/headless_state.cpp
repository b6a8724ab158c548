#include "headless_state.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace deskapp::detail {
namespace {

class HeadlessWindowPeer : public WindowPeer {
 public:
  HeadlessWindowPeer(std::weak_ptr<HeadlessState> state, std::uint64_t serial)
      : state_(std::move(state)), serial_(serial) {}

  Status show() override {
    return change([](HeadlessState&, HeadlessState::WindowEntry& e, HeadlessState::FocusChanges&) {
      e.model.visible = true;
      return Status();
    });
  }
  Status hide() override {
    return change(
        [](HeadlessState& s, HeadlessState::WindowEntry& e, HeadlessState::FocusChanges& focus) {
          e.model.visible = false;
          focus = s.blur_locked(e);
          return Status();
        });
  }
  Status minimize() override {
    return change(
        [](HeadlessState& s, HeadlessState::WindowEntry& e, HeadlessState::FocusChanges& focus) {
          e.model.minimized = true;
          focus = s.blur_locked(e);
          return Status();
        });
  }
  Status unminimize() override {
    return change([](HeadlessState&, HeadlessState::WindowEntry& e, HeadlessState::FocusChanges&) {
      e.model.minimized = false;
      return Status();
    });
  }
  Status set_focus() override {
    return change(
        [](HeadlessState& s, HeadlessState::WindowEntry& e, HeadlessState::FocusChanges& focus) {
          if (!e.model.visible || e.model.minimized) {
            return Status(make_error(ErrorCode::kFailed,
                                     "a hidden or minimised window cannot take the focus"));
          }
          focus = s.focus_locked(&e);
          return Status();
        });
  }
  Status set_position(Position position) override {
    return change(
        [&](HeadlessState& s, HeadlessState::WindowEntry& e, HeadlessState::FocusChanges&) {
          e.model.position = position.to_logical(s.scale_locked(e));
          return Status();
        });
  }
  Status set_size(Size size) override {
    return change(
        [&](HeadlessState& s, HeadlessState::WindowEntry& e, HeadlessState::FocusChanges&) {
          e.model.inner_size = s.clamped_locked(e, size);
          return Status();
        });
  }
  Status set_title(const std::string& title) override {
    return change([&](HeadlessState&, HeadlessState::WindowEntry& e, HeadlessState::FocusChanges&) {
      e.model.title = title;
      return Status();
    });
  }
  Status set_content_protected(bool on) override {
    return change([&](HeadlessState&, HeadlessState::WindowEntry& e, HeadlessState::FocusChanges&) {
      e.model.content_protected = on;
      return Status();
    });
  }
  Status set_ignore_cursor_events(bool ignore) override {
    return change([&](HeadlessState&, HeadlessState::WindowEntry& e, HeadlessState::FocusChanges&) {
      e.model.ignore_cursor_events = ignore;
      return Status();
    });
  }
  Status set_always_on_top(bool on) override {
    return change([&](HeadlessState&, HeadlessState::WindowEntry& e, HeadlessState::FocusChanges&) {
      e.model.always_on_top = on;
      return Status();
    });
  }
  Status start_dragging() override {
    return change([](HeadlessState&, HeadlessState::WindowEntry& e, HeadlessState::FocusChanges&) {
      ++e.model.drag_count;
      return Status();
    });
  }

  Status toggle_maximize() override {
    return change([](HeadlessState&, HeadlessState::WindowEntry& e, HeadlessState::FocusChanges&) {
      Status allowed = maximize_allowed(e.model.config);
      if (allowed.ok()) e.model.maximized = !e.model.maximized;
      return allowed;
    });
  }

  Result<bool> is_visible() override {
    return query<bool>(
        [](HeadlessState&, const HeadlessState::WindowEntry& e) { return e.model.visible; });
  }
  Result<bool> is_minimized() override {
    return query<bool>(
        [](HeadlessState&, const HeadlessState::WindowEntry& e) { return e.model.minimized; });
  }
  Result<bool> is_focused() override {
    return query<bool>(
        [](HeadlessState&, const HeadlessState::WindowEntry& e) { return e.model.focused; });
  }
  Result<PhysicalPosition> outer_position() override {
    return query<PhysicalPosition>([](HeadlessState& s, const HeadlessState::WindowEntry& e) {
      Position p = e.model.position.to_physical(s.scale_locked(e));
      return PhysicalPosition{static_cast<std::int32_t>(std::lround(p.x)),
                              static_cast<std::int32_t>(std::lround(p.y))};
    });
  }
  Result<PhysicalSize> inner_size() override {
    return query<PhysicalSize>([](HeadlessState& s, const HeadlessState::WindowEntry& e) {
      Size size = e.model.inner_size.to_physical(s.scale_locked(e));
      return PhysicalSize{static_cast<std::uint32_t>(std::lround(size.width)),
                          static_cast<std::uint32_t>(std::lround(size.height))};
    });
  }
  Result<double> scale_factor() override {
    return query<double>(
        [](HeadlessState& s, const HeadlessState::WindowEntry& e) { return s.scale_locked(e); });
  }

  void deliver_event(const std::string& event, const std::string& payload_text) override {
    auto state = state_.lock();
    if (!state) return;
    std::lock_guard<std::mutex> lock(state->mutex_);
    if (auto* entry = state->entry_locked(serial_))
      entry->inbox.push_back(ReceivedEvent{event, payload_text});
  }

  void destroy() override {
    auto state = state_.lock();
    if (!state) return;
    std::lock_guard<std::mutex> lock(state->mutex_);
    auto& windows = state->windows_;
    windows.erase(
        std::remove_if(windows.begin(), windows.end(),
                       [&](const HeadlessState::WindowEntry& e) { return e.serial == serial_; }),
        windows.end());
  }

 private:
  template <typename Op>
  Status change(Op op) {
    auto state = state_.lock();
    if (!state) return make_error(ErrorCode::kNotRunning, "the headless backend is gone");
    HeadlessState::FocusChanges focus;
    Status status;
    {
      std::lock_guard<std::mutex> lock(state->mutex_);
      auto* entry = state->entry_locked(serial_);
      if (entry == nullptr) return make_error(ErrorCode::kNotFound, "the window is gone");
      status = op(*state, *entry, focus);
    }
    // Like a real system, focus changes arrive as later events.
    for (auto& [label, focused] : focus) {
      state->post_host([label = label, focused = focused](BackendHost& host) {
        host.focus_changed(label, focused);
      });
    }
    return status;
  }

  template <typename T, typename Op>
  Result<T> query(Op op) {
    auto state = state_.lock();
    if (!state) return make_error(ErrorCode::kNotRunning, "the headless backend is gone");
    std::lock_guard<std::mutex> lock(state->mutex_);
    auto* entry = state->entry_locked(serial_);
    if (entry == nullptr) return make_error(ErrorCode::kNotFound, "the window is gone");
    return op(*state, *entry);
  }

  std::weak_ptr<HeadlessState> state_;
  std::uint64_t serial_;
};

class HeadlessTrayPeer : public TrayPeer {
 public:
  HeadlessTrayPeer(std::weak_ptr<HeadlessState> state, std::string id)
      : state_(std::move(state)), id_(std::move(id)) {}

  Status set_menu(const std::optional<Menu>& menu) override {
    return change([&](TrayIconConfig& c) { c.menu = menu; });
  }
  Status set_tooltip(const std::optional<std::string>& tooltip) override {
    return change([&](TrayIconConfig& c) { c.tooltip = tooltip; });
  }
  Status set_icon(const std::optional<Image>& icon) override {
    return change([&](TrayIconConfig& c) { c.icon = icon; });
  }
  Status set_show_menu_on_left_click(bool on) override {
    return change([&](TrayIconConfig& c) { c.show_menu_on_left_click = on; });
  }
  void destroy() override {
    auto state = state_.lock();
    if (!state) return;
    std::lock_guard<std::mutex> lock(state->mutex_);
    state->trays_.erase(id_);
  }

 private:
  template <typename Op>
  Status change(Op op) {
    auto state = state_.lock();
    if (!state) return make_error(ErrorCode::kNotRunning, "the headless backend is gone");
    std::lock_guard<std::mutex> lock(state->mutex_);
    auto it = state->trays_.find(id_);
    if (it == state->trays_.end()) return make_error(ErrorCode::kNotFound, "the tray icon is gone");
    op(it->second.config);
    return {};
  }

  std::weak_ptr<HeadlessState> state_;
  std::string id_;
};

}  // namespace

HeadlessState::HeadlessState() {
  monitors_.push_back(Monitor{"Headless Display", {0, 0}, {1920, 1080}, 1.0});
  primary_ = 0;
}

// ---- life ------------------------------------------------------------------

Status HeadlessState::start(BackendHost* host) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (fail_start_) {
    std::string message = std::move(*fail_start_);
    fail_start_.reset();
    return make_error(ErrorCode::kFailed, message);
  }
  if (host_ != nullptr)
    return make_error(ErrorCode::kFailed, "this headless backend already serves an app");
  host_ = host;
  return {};
}

void HeadlessState::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  host_ = nullptr;
}

BackendHost* HeadlessState::host() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return host_;
}

// ---- the loop --------------------------------------------------------------

bool HeadlessState::post(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> lock(loop_mutex_);
    if (loop_state_ == LoopState::kEnding || loop_state_ == LoopState::kEnded) return false;
    queue_.push_back(std::move(work));
  }
  loop_wake_.notify_one();
  return true;
}

bool HeadlessState::is_main_thread() const {
  std::lock_guard<std::mutex> lock(loop_mutex_);
  return has_main_ && main_ == std::this_thread::get_id();
}

std::size_t HeadlessState::queued() const {
  std::lock_guard<std::mutex> lock(loop_mutex_);
  return queue_.size();
}

void HeadlessState::run_loop(std::function<void()> on_ready) {
  {
    std::lock_guard<std::mutex> lock(loop_mutex_);
    main_ = std::this_thread::get_id();
    has_main_ = true;
    loop_state_ = quit_ ? LoopState::kEnding : LoopState::kRunning;
  }
  if (on_ready) on_ready();
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(loop_mutex_);
      loop_wake_.wait(lock, [&] { return quit_ || !queue_.empty(); });
      if (quit_) break;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    job();
  }
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> lock(loop_mutex_);
    loop_state_ = LoopState::kEnded;
    dropped.swap(queue_);
  }
  // Dropping the closures may answer waiters; that takes no loop lock.
  dropped.clear();
}

void HeadlessState::quit_loop() {
  {
    std::lock_guard<std::mutex> lock(loop_mutex_);
    quit_ = true;
    if (loop_state_ != LoopState::kEnded) loop_state_ = LoopState::kEnding;
  }
  loop_wake_.notify_all();
}

void HeadlessState::post_host(std::function<void(BackendHost&)> call) {
  std::weak_ptr<HeadlessState> weak = weak_from_this();
  post([weak, call = std::move(call)] {
    auto state = weak.lock();
    if (!state) return;
    if (BackendHost* host = state->host()) call(*host);
  });
}

// ---- windows ---------------------------------------------------------------

HeadlessState::WindowEntry* HeadlessState::entry_locked(std::uint64_t serial) {
  for (auto& entry : windows_) {
    if (entry.serial == serial) return &entry;
  }
  return nullptr;
}

HeadlessState::WindowEntry* HeadlessState::entry_locked(std::string_view label) {
  for (auto& entry : windows_) {
    if (entry.model.config.label == label) return &entry;
  }
  return nullptr;
}

std::optional<Monitor> HeadlessState::primary_locked() const {
  if (!primary_ || *primary_ >= monitors_.size()) return std::nullopt;
  return monitors_[*primary_];
}

double HeadlessState::scale_locked(const WindowEntry& entry) const {
  for (const auto& monitor : monitors_) {
    Position p = entry.model.position.to_physical(monitor.scale_factor);
    if (monitor.contains(p.x, p.y)) return monitor.scale_factor;
  }
  auto primary = primary_locked();
  return primary ? primary->scale_factor : 1.0;
}

Size HeadlessState::clamped_locked(const WindowEntry& entry, Size size) const {
  return clamp_inner_size(entry.model.config, size, scale_locked(entry));
}

HeadlessState::FocusChanges HeadlessState::focus_locked(WindowEntry* target) {
  FocusChanges changes;
  for (auto& entry : windows_) {
    if (&entry != target && entry.model.focused) {
      entry.model.focused = false;
      changes.emplace_back(entry.model.config.label, false);
    }
  }
  if (target != nullptr && !target->model.focused) {
    target->model.focused = true;
    changes.emplace_back(target->model.config.label, true);
  }
  return changes;
}

HeadlessState::FocusChanges HeadlessState::blur_locked(WindowEntry& entry) {
  if (!entry.model.focused) return {};
  entry.model.focused = false;
  return {{entry.model.config.label, false}};
}

Result<std::shared_ptr<WindowPeer>> HeadlessState::create_window(const WindowCreate& request) {
  FocusChanges focus;
  std::uint64_t serial = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fail_window_) {
      std::string message = std::move(*fail_window_);
      fail_window_.reset();
      return make_error(ErrorCode::kFailed, message);
    }
    const WindowConfig& config = request.config;
    WindowEntry entry;
    entry.serial = serial = ++next_serial_;
    entry.model.config = config;
    entry.model.url = request.url;
    entry.model.title = config.title;
    auto primary = primary_locked();
    double scale = primary ? primary->scale_factor : 1.0;
    entry.model.position =
        config.position ? config.position->to_logical(scale) : logical_position(0, 0);
    entry.model.inner_size = clamped_locked(entry, config.inner_size);
    if (!config.position && config.center && primary) {
      double mx = primary->position.x / scale;
      double my = primary->position.y / scale;
      entry.model.position =
          logical_position(mx + (primary->size.width / scale - entry.model.inner_size.width) / 2,
                           my + (primary->size.height / scale - entry.model.inner_size.height) / 2);
    }
    entry.model.visible = config.visible;
    entry.model.content_protected = config.content_protected;
    entry.model.always_on_top = config.always_on_top;
    windows_.push_back(std::move(entry));
    if (config.visible && config.focused) focus = focus_locked(&windows_.back());
  }
  for (auto& [label, focused] : focus) {
    post_host([label = label, focused = focused](BackendHost& host) {
      host.focus_changed(label, focused);
    });
  }
  return std::shared_ptr<WindowPeer>(
      std::make_shared<HeadlessWindowPeer>(weak_from_this(), serial));
}

Result<std::vector<Monitor>> HeadlessState::available_monitors() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (fail_monitors_) return make_error(ErrorCode::kFailed, "the monitor list cannot be read");
  return monitors_;
}

Result<std::optional<Monitor>> HeadlessState::primary_monitor() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (fail_monitors_) return make_error(ErrorCode::kFailed, "the primary monitor cannot be read");
  return primary_locked();
}

// ---- tray and shortcuts ----------------------------------------------------

Result<std::shared_ptr<TrayPeer>> HeadlessState::create_tray(const TrayIconConfig& config) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (trays_.count(config.id) != 0) {
    return make_error(ErrorCode::kAlreadyExists,
                      "a tray icon with id \"" + config.id + "\" already exists");
  }
  trays_[config.id] = HeadlessTrayModel{config, 0};
  return std::shared_ptr<TrayPeer>(std::make_shared<HeadlessTrayPeer>(weak_from_this(), config.id));
}

Status HeadlessState::register_shortcut(const Shortcut& shortcut) {
  std::function<void()> before;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    before = std::exchange(before_next_registration_, nullptr);
  }
  if (before) before();
  std::lock_guard<std::mutex> lock(mutex_);
  if (std::find(elsewhere_.begin(), elsewhere_.end(), shortcut) != elsewhere_.end()) {
    return make_error(ErrorCode::kInUse, shortcut.to_string() + " is held by another program");
  }
  if (std::find(registered_.begin(), registered_.end(), shortcut) != registered_.end()) {
    return make_error(ErrorCode::kInUse, shortcut.to_string() + " is already registered");
  }
  registered_.push_back(shortcut);
  return {};
}

Status HeadlessState::unregister_shortcut(const Shortcut& shortcut) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = std::find(registered_.begin(), registered_.end(), shortcut);
  if (it == registered_.end())
    return make_error(ErrorCode::kNotFound, shortcut.to_string() + " is not registered");
  registered_.erase(it);
  return {};
}

}  // namespace deskapp::detail
