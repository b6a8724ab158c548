// ApexServicesManager: the handle of the edition services. Clones share one
// state (ServicesInner) behind one mutex: the window lock's quick locks,
// auto-lock rules, per-window themes and rule tracks, the Bluetooth guard's
// settings and state, and the quick-lock shortcut's last error.
//
// Nobody holds the services mutex across a window operation, a native call,
// an engine call or an emission, and it is never held while the engine's
// mutex is taken.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/engine/shared_curtain_engine.h"
#include "core/models/text.h"
#include "deskapp/app.h"
#include "deskapp/shortcuts.h"
#include "src/bluetooth/records.h"
#include "src/services/desktop_platform.h"
#include "src/services/persisted_services.h"
#include "src/services/services_snapshot.h"
#include "src/services/stoppable_thread.h"
#include "src/services/window_lock_records.h"

namespace hushcurtain_apex_lib::apex_services {

inline constexpr const char* kServicesEvent = "curtain-apex://services";

struct ServicesInner {
  PersistedApexServices persisted;
  std::vector<QuickLockEntry> quick_locks;  // in the order they were made
  std::map<std::string, RuleRuntimeTrack> rule_tracks;
  std::optional<Text> shortcut_error;
  bluetooth::BluetoothState bluetooth_state;
  // Numbers the copies of `persisted` handed to the file writer.
  std::uint64_t save_generation = 0;

  // The first quick lock with that key, or null.
  QuickLockEntry* find_quick_lock(const std::string& key);
  const QuickLockEntry* find_quick_lock(const std::string& key) const;
  // The first rule with that id, or null.
  AutoLockAppRule* find_rule(const std::string& id);
  const AutoLockAppRule* find_rule(const std::string& id) const;
  RuleRuntimeTrack* find_track(const std::string& id);
  const RuleRuntimeTrack* find_track(const std::string& id) const;
  // Enabled, and locked (or without a track yet).
  bool rule_is_active(const AutoLockAppRule& rule) const;
};

// Waits `d` for the tracker; false when the tracker is to stop.
using TrackerSleeper = std::function<bool(const StopSignal& stop, std::chrono::milliseconds d)>;

// The tracker's waits: one pass after every `pass_sleep`, and
// `idle_extra_sleep` more after a pass with nothing to cover.
struct TrackerTiming {
  std::chrono::milliseconds pass_sleep{160};
  std::chrono::milliseconds idle_extra_sleep{450};
  // How it waits; empty: on the stop signal, so that a stop wakes it.
  TrackerSleeper sleep;
};

// The Bluetooth away-lock watcher's waits: one pass every `pass_period`,
// and a refused absence lock asked for again after `retry_delay`.
struct BluetoothWatcherTiming {
  std::chrono::milliseconds pass_period{1800};
  std::chrono::milliseconds retry_delay{30'000};
};

class ApexServicesManager {
 public:
  // Holds the services mutex; unlock() releases it early.
  class Lock {
   public:
    ServicesInner* operator->() const { return inner_; }
    ServicesInner& operator*() const { return *inner_; }
    void unlock() { lock_.unlock(); }

   private:
    friend class ApexServicesManager;
    Lock(std::mutex& m, ServicesInner* inner) : lock_(m), inner_(inner) {}
    std::unique_lock<std::mutex> lock_;
    ServicesInner* inner_;
  };

  // Loads the services file of the data folder (defaults when it is missing
  // or does not read) and makes one track per saved rule. Never fails.
  static ApexServicesManager create(
      std::shared_ptr<DesktopPlatform> platform = system_desktop_platform());

  Lock lock() const;
  DesktopPlatform& platform() const;

  // Hands a copy of the saved part to the file writer and releases `lock`
  // before writing. Write failures are dropped.
  void save(Lock& lock) const;

  // With `include_system` the running applications and on-screen windows
  // are listed (before the mutex is taken); without, both lists are empty.
  ApexServicesSnapshot build_snapshot(bool include_system) const;
  // Emits the snapshot without lists as "curtain-apex://services", compact
  // and in record order. Call without the services mutex held.
  void emit_update(const deskapp::App& app) const;
  // What the cover of `target_key` over window `window_id` shows.
  ActiveWindowOverlayInfo overlay_info(const std::string& target_key,
                                       std::uint32_t window_id) const;

  // Setup hook (main thread, once): registers the quick-lock shortcut and
  // starts the window-curtain tracker and the Bluetooth away-lock watcher.
  void on_setup(const deskapp::App& app,
                const curtain_core::engine::SharedCurtainEngine& engine) const;
  // The quick-lock shortcut's handler: a press locks the frontmost window
  // (or application); the release does nothing.
  deskapp::ShortcutHandler window_shortcut_handler() const;

  // Locks `window_id`, or without one the frontmost window, as a quick lock.
  // Emits the update (also when the lock existed already).
  void lock_frontmost_window_or_app(const deskapp::App& app,
                                    std::optional<std::uint32_t> window_id) const;

  // Starts the tracker thread (once; later calls do nothing). It ends when
  // the last handle of the services goes.
  void start_window_curtain_tracker(const deskapp::App& app, TrackerTiming timing = {}) const;

  // Starts the Bluetooth away-lock watcher (once; later calls do nothing).
  // It ends when the last handle of the services goes.
  void start_bluetooth_watcher(const deskapp::App& app,
                               const curtain_core::engine::SharedCurtainEngine& engine,
                               BluetoothWatcherTiming timing = {}) const;

  // Window unlock by password: a quick lock with the main password, a rule
  // with its own password or else the main one. An unknown key succeeds.
  curtain_core::Result<void> unlock_target_with_password(
      const deskapp::App& app, const curtain_core::engine::SharedCurtainEngine& engine,
      const std::string& target_key, const std::string& password) const;
  // Starts Touch ID for the target (not for a rule with its own password).
  void start_biometric_unlock(const deskapp::App& app,
                              const curtain_core::engine::SharedCurtainEngine& engine,
                              const std::string& target_key) const;
  // The end of that Touch ID check.
  void unlock_target_with_biometrics(const deskapp::App& app, const std::string& target_key,
                                     bool success, const std::string& reason) const;

  // Serves one "apex.*" method.
  curtain_core::util::Result<nlohmann::json, TextOrWords> handle_rpc(
      const deskapp::App& app, const curtain_core::engine::SharedCurtainEngine& engine,
      const std::string& method, const nlohmann::json& params) const;

  // Both handles share one state.
  bool same_as(const ApexServicesManager& other) const { return shared_ == other.shared_; }

 private:
  struct Shared;
  explicit ApexServicesManager(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  // The common end of a successful window unlock.
  void finish_window_unlock(const deskapp::App& app, const std::string& target_key) const;

  std::shared_ptr<Shared> shared_;
};

}  // namespace hushcurtain_apex_lib::apex_services
