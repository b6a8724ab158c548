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
  // Reads the displays and system services, then composes under the mutex.
  models::FullAppSnapshot snapshot(const deskapp::App& app) const;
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

  // ---- agent telemetry ----
  // Merges an agent's report into the status card and broadcasts it.
  void update_agent_telemetry(const deskapp::App& app, std::optional<std::string> agent_name,
                              std::optional<std::string> current_task,
                              std::optional<std::uint8_t> progress_pct,
                              std::optional<std::string> status,
                              std::optional<std::string> log_line) const;

 private:
  SharedCurtainEngine() = default;

  std::shared_ptr<EngineMutex> inner_;
  std::shared_ptr<transition::TransitionQueue> queue_;
  std::shared_ptr<EngineThreads> threads_;
};

// The per-run bridge token: 32 characters from A-Z, a-z and 0-9, drawn from
// the cryptographically secure generator.
std::string make_bridge_token();

}  // namespace curtain_core::engine
