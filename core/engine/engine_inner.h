// The whole mutable state of the lock engine. One mutex guards all of it
// (EngineMutex); nobody holds that mutex across a window operation, a wait
// for a job, an event emission, a Touch ID start or a history write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/engine/attempt_limiter.h"
#include "core/engine/traits.h"
#include "core/models/disk.h"
#include "core/models/history.h"
#include "core/models/native_texts.h"
#include "core/models/session.h"
#include "core/models/snapshot.h"
#include "core/util/clock.h"

namespace curtain_core::engine {

struct EngineInner {
  // ---- lock state ----
  bool locked = false;
  std::uint64_t lock_number = 0;  // never decreases
  std::optional<std::uint64_t> locked_at_ms;
  std::optional<std::uint64_t> preview_auto_unlock_at_ms;  // only while a preview runs
  std::vector<std::string> locked_screen_ids;              // in the order they were added
  std::vector<models::PhysicalDisplay> locked_displays;    // shields last opened on
  std::vector<models::PhysicalDisplay> known_displays;     // last seen connected displays
  bool all_displays_locked = false;                        // displays connected later join the lock
  bool tap_running = false;
  bool pin_modal_visible = false;
  std::vector<std::string> missing_bound_screens;
  std::optional<Text> lock_error;
  // A lock end could not stop the tap or close every shield; the leftovers
  // are retried until they are gone.
  bool cleanup_pending = false;
  bool cleanup_retry_running = false;  // a retrier thread is on it
  bool watcher_started = false;        // the background watcher runs
  double cursor_x = 0;
  double cursor_y = 0;

  // ---- unlock and input state ----
  std::optional<Text> last_auth_error;
  // Failed attempts and the wait they impose (the snapshot's authRetryAtMs);
  // shared by every password check, reset only by a success.
  attempts::AttemptLimiter limiter;
  std::uint64_t last_mouse_burst_ms = 0;
  bool biometric_pending = false;

  // ---- sessions, configuration and extensions ----
  std::optional<models::AwaySessionSummary> active_session;
  std::optional<models::AwaySessionSummary> last_completed_session;
  history::AwayHistory history;
  models::PersistedDiskData disk;
  native_texts::NativeTexts native_texts;
  std::optional<Text> shortcut_error;
  traits::StrategyList strategies;
  traits::ProviderList content_providers;
  traits::GuardList sleep_guards;

  // ---- identity, agent and bridge ----
  std::string app_id;
  std::string bridge_file_name;
  std::string bridge_token;
  std::uint16_t preferred_bridge_port = 0;
  std::uint16_t bridge_port = 0;  // 0 until the agent bridge has bound
  models::AgentLiveStatus agent_status;
  bool accessibility_granted = false;
  std::filesystem::path data_dir;  // resolved once, at start-up

  const models::CurtainSettings& settings() const { return disk.settings; }
};

// The engine mutex and the state it guards.
class EngineMutex {
 public:
  // Holds the mutex; the state is reached through it. unlock() releases
  // early (for example before emitting), after which it must not be used.
  class Guard {
   public:
    EngineInner* operator->() const { return inner_; }
    EngineInner& operator*() const { return *inner_; }
    void unlock() { lock_.unlock(); }
    bool owns_lock() const { return lock_.owns_lock(); }

   private:
    friend class EngineMutex;
    Guard(std::mutex& m, EngineInner* inner) : lock_(m), inner_(inner) {}
    std::unique_lock<std::mutex> lock_;
    EngineInner* inner_;
  };

  explicit EngineMutex(EngineInner inner) : inner_(std::move(inner)) {}
  EngineMutex(const EngineMutex&) = delete;
  EngineMutex& operator=(const EngineMutex&) = delete;

  Guard lock() { return Guard(mutex_, &inner_); }

 private:
  std::mutex mutex_;
  EngineInner inner_;
};

// Read under the engine mutex: the missing screens of the strategies'
// required screens against the known displays.
std::vector<std::string> compute_missing_bound_screens(const EngineInner& inner);

// Read under the engine mutex: the cover of every known display.
std::map<std::string, models::ResolvedCurtainContent> resolve_all_screen_curtains(
    const EngineInner& inner);

}  // namespace curtain_core::engine
