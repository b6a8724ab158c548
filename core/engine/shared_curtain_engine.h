// SharedCurtainEngine: the handle through which everything else acts on the
// lock. Clones share one EngineInner (behind one mutex), one transition
// queue and the engine's helper threads; the handle is safe to share
// between threads.
//
//   auto engine = SharedCurtainEngine::create(std::move(config));
//   auto reply = engine.request_lock(app, std::nullopt, std::nullopt);
//   Result<void> r = lock_requests::wait(std::move(reply));  // not on the main thread
//
// Snapshots are composed under the mutex and emitted outside it; lock and
// unlock only ever run as jobs on the queue.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/engine/engine_inner.h"
#include "core/engine/engine_threads.h"
#include "core/engine/traits.h"
#include "core/engine/transition_queue.h"
#include "core/models/settings.h"
#include "core/models/snapshot.h"
#include "core/platform/input_bridge.h"
#include "deskapp/app.h"

namespace curtain_core::engine {

inline constexpr const char* kSnapshotEvent = "curtain://snapshot";
inline constexpr std::size_t kBridgeTokenLength = 32;

// What the runtime builder hands to the engine.
struct EngineConfig {
  std::string app_id;
  std::string config_file_name;
  std::string bridge_file_name;
  std::uint16_t preferred_bridge_port = 0;
  models::ExtensionMap default_extensions;
  traits::StrategyList strategies;
  traits::ProviderList content_providers;
  traits::GuardList sleep_guards;
};

using LockReply = transition::ReplyReceiver<Result<void>>;
using ShieldUpdateReply = transition::ReplyReceiver<std::monostate>;

class WeakCurtainEngine;

class SharedCurtainEngine {
 public:
  // Loads the config file and the away history, pushes the agent whitelist,
  // reads the cursor and the Accessibility trust, makes the per-run bridge
  // token and starts the transition worker.
  static SharedCurtainEngine create(EngineConfig config);

  // ---- state (callers lock the mutex for single fields) ----
  const std::shared_ptr<EngineMutex>& inner() const { return inner_; }
  const std::shared_ptr<transition::TransitionQueue>& queue() const { return queue_; }
  const std::shared_ptr<EngineThreads>& threads() const { return threads_; }

  // ---- snapshots ----
  // Which parts a snapshot is composed with: all of them, or only those the
  // bridge's status carries (the rest stay at their defaults). Both read
  // the system and refresh the engine alike.
  enum class SnapshotParts { kAll, kStatus };
  // Reads the displays and system services, then composes under the mutex.
  models::FullAppSnapshot snapshot(const deskapp::App& app,
                                   SnapshotParts parts = SnapshotParts::kAll) const;
  // Sets (or with none clears) lock_error, shows the main window for an
  // error, and emits the snapshot.
  void publish(const deskapp::App& app, std::optional<Text> error) const;
  void broadcast_snapshot(const deskapp::App& app) const;

  // ---- lock requests (jobs on the transition queue) ----
  // Locks (or, while locked, does nothing). Without ids every display.
  LockReply request_lock(const deskapp::App& app, std::optional<std::uint64_t> preview_seconds,
                         std::optional<std::vector<std::string>> screen_ids) const;
  // An absence lock: does nothing while the system lock screen is up,
  // extends a running lock, and publishes a repeated failure only once.
  LockReply request_absence_lock(const deskapp::App& app,
                                 std::optional<std::vector<std::string>> screen_ids) const;
  // The lock job of both; `absence` marks an absence lock.
  LockReply submit_lock(const deskapp::App& app, std::optional<std::uint64_t> preview_seconds,
                        std::optional<std::vector<std::string>> screen_ids, bool absence) const;
  LockReply request_unlock(const deskapp::App& app, std::uint64_t lock_number, Text method) const;
  // Submits request_unlock and waits for it (not on the main thread).
  Result<void> unlock_screens(const deskapp::App& app, std::uint64_t lock_number,
                              Text method) const;
  LockReply end_preview(const deskapp::App& app, std::uint64_t lock_number) const;
  ShieldUpdateReply request_shield_update(const deskapp::App& app, std::uint64_t lock_number) const;
  // Retries the clean-up a failed unlock left (tap, shields); answers
  // success once nothing is left.
  LockReply request_cleanup_retry(const deskapp::App& app) const;
  // Unlocks whatever lock runs when the job runs, then exits the
  // application with code 0, at the latest 10 s after this call.
  void request_quit(const deskapp::App& app) const;

  // ---- transactions (run on the transition worker only) ----
  Result<void> lock_now(const deskapp::App& app, std::optional<std::uint64_t> preview_seconds,
                        std::optional<std::vector<std::string>> screen_ids) const;
  Result<bool> extend_now(const deskapp::App& app,
                          std::optional<std::vector<std::string>> screen_ids) const;
  Result<void> unlock_now(const deskapp::App& app, std::uint64_t lock_number, Text method) const;

  // ---- input while locked ----
  // One captured event from the lock's input thread; answers whether the
  // virtual pointer moved.
  bool handle_raw_physical_hid(const deskapp::App& app,
                               const platform::RawPhysicalHidEvent& event) const;
  // A press of `button` (0 left) at global (x, y) points: other buttons are
  // only counted; a left click goes to the strategies on its display.
  void handle_click(const deskapp::App& app, std::int32_t button, double x, double y) const;
  // A key typed on the locked screens (DOM code name, typed text). Also the
  // body of "frontend_shield_key_input" while no input tap runs.
  void process_key_attempt(const deskapp::App& app, const std::string& code,
                           const std::string& text) const;
  // A left click at (x, y) fractions of display `hardware_id`, which is
  // `width` x `height` points. Also "frontend_shield_click_input".
  void process_pointer_click_attempt(const deskapp::App& app, const std::string& hardware_id,
                                     double x, double y, double width, double height) const;
  // With no password stored any key or click unlocks, from 800 ms after the
  // lock start on; true when the input was consumed by that rule.
  bool unlock_without_password(const deskapp::App& app) const;

  // ---- unlock paths (wait for the unlock job: not on the main thread) ----
  // The password from the lock screen or an agent, trimmed, through the
  // attempt limiter. Succeeds at once while unlocked.
  Result<void> verify_password_unlock(const deskapp::App& app, const std::string& password) const;
  // Proves a secret (trimmed) against `expected_hash`, else the stored
  // password hash, through the attempt limiter. With neither: success.
  Result<void> verify_secret(const std::string& secret,
                             const std::optional<std::string>& expected_hash = std::nullopt) const;
  // Sets or changes the password and saves the config file
  // ("backend:settings.saveFailed" when it cannot be written, and then
  // nothing changes). The first password is set only from the app
  // (`from_app`) and not while locked.
  Result<void> change_password(const std::optional<std::string>& current_password,
                               const std::string& new_password, bool from_app) const;
  // The recovery code (trimmed, letter case ignored) unlocks and resets the
  // attempt limiter.
  Result<void> emergency_unlock(const deskapp::App& app, const std::string& recovery_code) const;
  // Opens the Touch ID prompt; the result arrives later (as an unlock job or
  // a message on the lock screen). Never call it holding the engine mutex.
  void trigger_biometric_unlock(const deskapp::App& app) const;

  // ---- background watcher ----
  // Starts the thread that every 750 ms follows displays, the idle lock,
  // preview ends, the system lock screen and the Accessibility trust.
  void start_background_watcher(const deskapp::App& app) const;

  // ---- agent telemetry ----
  // Merges an agent's report into the status card and broadcasts it.
  void update_agent_telemetry(const deskapp::App& app, std::optional<std::string> agent_name,
                              std::optional<std::string> current_task,
                              std::optional<std::uint8_t> progress_pct,
                              std::optional<std::string> status,
                              std::optional<std::string> log_line) const;

  // A handle that does not keep the engine alive (for callbacks that may
  // outlive every user of the engine, such as a Touch ID completion).
  WeakCurtainEngine downgrade() const;

 private:
  friend class WeakCurtainEngine;
  SharedCurtainEngine() = default;

  std::shared_ptr<EngineMutex> inner_;
  std::shared_ptr<transition::TransitionQueue> queue_;
  std::shared_ptr<EngineThreads> threads_;
};

class WeakCurtainEngine {
 public:
  WeakCurtainEngine() = default;
  // The engine, when some handle still holds it.
  std::optional<SharedCurtainEngine> upgrade() const;
  bool expired() const { return inner_.expired() || queue_.expired() || threads_.expired(); }

 private:
  friend class SharedCurtainEngine;
  std::weak_ptr<EngineMutex> inner_;
  std::weak_ptr<transition::TransitionQueue> queue_;
  std::weak_ptr<EngineThreads> threads_;
};

// The per-run bridge token: 32 characters from A-Z, a-z and 0-9, drawn from
// the cryptographically secure generator.
std::string make_bridge_token();

}  // namespace curtain_core::engine
