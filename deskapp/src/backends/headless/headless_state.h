// The headless backend's world: its event loop, windows, tray icons,
// shortcuts and monitors, all in memory behind one mutex (and the loop's own).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "deskapp/backend.h"
#include "deskapp/headless.h"

namespace deskapp::detail {

class HeadlessState : public Backend, public std::enable_shared_from_this<HeadlessState> {
 public:
  HeadlessState();

  // ---- Backend ----
  std::string name() const override { return "headless"; }
  Status start(BackendHost* host) override;
  void stop() override;
  bool post(std::function<void()> work) override;
  bool is_main_thread() const override;
  void run_loop(std::function<void()> on_ready) override;
  void quit_loop() override;
  Result<std::shared_ptr<WindowPeer>> create_window(const WindowCreate& request) override;
  Result<std::vector<Monitor>> available_monitors() override;
  Result<std::optional<Monitor>> primary_monitor() override;
  Result<std::shared_ptr<TrayPeer>> create_tray(const TrayIconConfig& config) override;
  Status register_shortcut(const Shortcut& shortcut) override;
  Status unregister_shortcut(const Shortcut& shortcut) override;

  // ---- for the peers and the driver ----
  struct WindowEntry {
    std::uint64_t serial = 0;
    HeadlessWindowModel model;
    std::vector<ReceivedEvent> inbox;
  };
  // A focus change to report: (label, focused).
  using FocusChanges = std::vector<std::pair<std::string, bool>>;

  // Queues a call of the host on the main thread (dropped when none is attached).
  void post_host(std::function<void(BackendHost&)> call);
  BackendHost* host() const;
  std::size_t queued() const;

  // Under mutex_:
  WindowEntry* entry_locked(std::uint64_t serial);
  WindowEntry* entry_locked(std::string_view label);
  double scale_locked(const WindowEntry& entry) const;
  std::optional<Monitor> primary_locked() const;
  // Moves the focus to `entry` (or away from every window with nullptr).
  FocusChanges focus_locked(WindowEntry* entry);
  FocusChanges blur_locked(WindowEntry& entry);
  Size clamped_locked(const WindowEntry& entry, Size size) const;

  mutable std::mutex mutex_;
  BackendHost* host_ = nullptr;
  std::vector<WindowEntry> windows_;  // open windows, in creation order
  std::map<std::string, HeadlessTrayModel, std::less<>> trays_;
  std::vector<Shortcut> registered_;
  std::vector<Shortcut> elsewhere_;
  std::function<void()> before_next_registration_;
  std::vector<Monitor> monitors_;
  std::optional<std::size_t> primary_;
  bool fail_monitors_ = false;
  std::optional<std::string> fail_window_;
  std::optional<std::string> fail_start_;
  std::uint64_t next_serial_ = 0;

 private:
  enum class LoopState { kIdle, kRunning, kEnding, kEnded };
  mutable std::mutex loop_mutex_;
  std::condition_variable loop_wake_;
  std::deque<std::function<void()>> queue_;
  LoopState loop_state_ = LoopState::kIdle;
  bool quit_ = false;
  bool has_main_ = false;
  std::thread::id main_;
};

}  // namespace deskapp::detail
