#include "src/bluetooth/away_lock.h"

#include <cstdio>
#include <cstdlib>

#include "core/engine/lock_requests.h"
#include "core/platform/displays.h"
#include "src/bluetooth/apex_macos_bluetooth.h"
#include "src/services/services_shared.h"

namespace hushcurtain_apex_lib::apex_services::bluetooth {

namespace platform_bt = apex_platform::bluetooth;

Heard SystemAwayLockPorts::listen(bool wanted) {
  return platform_bt::take_heard(apex_macos_ble_listen_json(wanted ? 1 : 0));
}

std::vector<PairedDevice> SystemAwayLockPorts::paired_devices() {
  return platform_bt::take_paired(apex_macos_paired_bluetooth_json());
}

std::optional<std::vector<std::string>> SystemAwayLockPorts::lock_targets(
    const std::string& lock_scope) {
  if (lock_scope != kLockScopeExternalOnly) return std::nullopt;  // no display list needed
  return bluetooth::lock_targets(lock_scope, curtain_core::platform::get_connected_displays(app_));
}

curtain_core::Result<void> SystemAwayLockPorts::request_absence_lock(
    std::optional<std::vector<std::string>> targets) {
  return curtain_core::lock_requests::wait(engine_.request_absence_lock(app_, std::move(targets)));
}

void SystemAwayLockPorts::emit_update(const ApexServicesManager& services) {
  services.emit_update(app_);
}

std::optional<std::vector<std::string>> lock_targets(
    const std::string& lock_scope,
    const std::vector<curtain_core::models::PhysicalDisplay>& displays) {
  if (lock_scope != kLockScopeExternalOnly) return std::nullopt;
  std::vector<std::string> external;
  for (const auto& d : displays) {
    if (!d.is_builtin) external.push_back(d.hardware_id);
  }
  if (external.empty()) return std::nullopt;
  return external;
}

void AwayLockWatcher::run_pass(const ApexServicesManager& services) {
  auto inner = services.lock();
  const BluetoothGuardConfig config = inner->persisted.bluetooth;
  inner.unlock();

  // Listening follows the enabled flag, a device chosen or not.
  const Heard heard = ports_.listen(config.enabled);
  const std::vector<PairedDevice> paired =
      config.enabled ? ports_.paired_devices() : std::vector<PairedDevice>{};

  inner = services.lock();
  const ObserveResult step =
      observe(inner->bluetooth_state, config, paired, heard, clocks_.wall_ms());
  const GuardState guard = inner->bluetooth_state.guard_state;
  inner.unlock();

  if (step.lock_now) {
    next_attempt_ = clocks_.monotonic();
  } else if (guard != GuardState::kLockedWaitingReturn) {
    next_attempt_.reset();  // the devices are back, or the guard is off
  }
  if (next_attempt_ && clocks_.monotonic() >= *next_attempt_) {
    // The engine reports a refusal itself; here it only means a retry.
    const auto reply = ports_.request_absence_lock(ports_.lock_targets(config.lock_scope));
    if (reply) {
      next_attempt_.reset();
    } else {
      next_attempt_ = clocks_.monotonic() + timing_.retry_delay;
    }
  }
  if (step.changed) ports_.emit_update(services);
}

void run_away_lock_loop(AwayLockWatcher& watcher,
                        const std::function<bool(std::chrono::milliseconds)>& sleep,
                        const std::function<std::optional<ApexServicesManager>()>& services,
                        std::chrono::milliseconds period) {
  while (sleep(period)) {
    const auto current = services();
    if (!current) return;
    watcher.run_pass(*current);
  }
}

}  // namespace hushcurtain_apex_lib::apex_services::bluetooth

namespace hushcurtain_apex_lib::apex_services {

void ApexServicesManager::start_bluetooth_watcher(
    const deskapp::App& app, const curtain_core::engine::SharedCurtainEngine& engine,
    bluetooth::AwayLockTiming timing) const {
  std::weak_ptr<Shared> weak = shared_;
  const auto started =
      shared_->bluetooth_watcher.start([weak, app, engine, timing](const StopSignal& signal) {
        bluetooth::SystemAwayLockPorts ports(app, engine);
        bluetooth::AwayLockWatcher watcher(ports, {}, timing);
        bluetooth::run_away_lock_loop(
            watcher, [&signal](std::chrono::milliseconds d) { return signal.sleep_for(d); },
            [&weak]() -> std::optional<ApexServicesManager> {
              auto shared = weak.lock();
              if (!shared) return std::nullopt;
              return ApexServicesManager(std::move(shared));
            },
            timing.pass_period);
      });
  if (started == StoppableThread::Start::kFailed) {
    std::fprintf(stderr, "failed to spawn thread\n");
    std::abort();
  }
}

}  // namespace hushcurtain_apex_lib::apex_services
