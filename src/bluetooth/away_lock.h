// The away-lock watcher: every 1.8 s it polls the BLE listener and the
// paired devices, runs one guard step on the services state, asks the
// engine for the absence lock when the guard fires (again 30 s after a
// refusal, for as long as the guard waits for the devices' return) and
// publishes the services snapshot when what it shows changed.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/engine/shared_curtain_engine.h"
#include "core/models/snapshot.h"
#include "core/util/clock.h"
#include "deskapp/app.h"
#include "src/bluetooth/presence.h"
#include "src/services/services_manager.h"

namespace hushcurtain_apex_lib::apex_services::bluetooth {

// What a pass reaches outside the services state. Called without the
// services mutex held.
class AwayLockPorts {
 public:
  virtual ~AwayLockPorts() = default;
  // The BLE listener, listening switched on or off.
  virtual Heard listen(bool wanted) = 0;
  // The paired devices with canonical addresses.
  virtual std::vector<PairedDevice> paired_devices() = 0;
  // The displays of an absence lock for the scope (none: all).
  virtual std::optional<std::vector<std::string>> lock_targets(const std::string& lock_scope) = 0;
  // Asks the engine for the absence lock and waits for its answer.
  virtual curtain_core::Result<void> request_absence_lock(
      std::optional<std::vector<std::string>> targets) = 0;
  virtual void emit_update(const ApexServicesManager& services) = 0;
};

// The application's: the natives, the engine and the web views.
class SystemAwayLockPorts : public AwayLockPorts {
 public:
  SystemAwayLockPorts(deskapp::App app, curtain_core::engine::SharedCurtainEngine engine)
      : app_(std::move(app)), engine_(std::move(engine)) {}

  Heard listen(bool wanted) override;
  std::vector<PairedDevice> paired_devices() override;
  std::optional<std::vector<std::string>> lock_targets(const std::string& lock_scope) override;
  curtain_core::Result<void> request_absence_lock(
      std::optional<std::vector<std::string>> targets) override;
  void emit_update(const ApexServicesManager& services) override;

 private:
  deskapp::App app_;
  curtain_core::engine::SharedCurtainEngine engine_;
};

// "external_only": the hardware ids of the displays that are not built in,
// in display order, and none when that leaves none; any other scope: none.
std::optional<std::vector<std::string>> lock_targets(
    const std::string& lock_scope,
    const std::vector<curtain_core::models::PhysicalDisplay>& displays);

struct AwayLockClocks {
  std::function<std::uint64_t()> wall_ms = curtain_core::util::now_ms;
  std::function<curtain_core::util::MonotonicTime()> monotonic = curtain_core::util::monotonic_now;
};

using AwayLockTiming = BluetoothWatcherTiming;

// The watcher's own state and one pass of it; the thread sleeps between.
class AwayLockWatcher {
 public:
  AwayLockWatcher(AwayLockPorts& ports, AwayLockClocks clocks = {}, AwayLockTiming timing = {})
      : ports_(ports), clocks_(std::move(clocks)), timing_(timing) {}

  void run_pass(const ApexServicesManager& services);

  // When the absence lock is to be asked for (again); none: not pending.
  std::optional<curtain_core::util::MonotonicTime> next_attempt() const { return next_attempt_; }

 private:
  AwayLockPorts& ports_;
  AwayLockClocks clocks_;
  AwayLockTiming timing_;
  std::optional<curtain_core::util::MonotonicTime> next_attempt_;
};

// Sleeps, runs a pass, and again, until `sleep` answers false. The pass
// gets the services from `services`, which answers none once they are gone.
void run_away_lock_loop(AwayLockWatcher& watcher,
                        const std::function<bool(std::chrono::milliseconds)>& sleep,
                        const std::function<std::optional<ApexServicesManager>()>& services,
                        std::chrono::milliseconds period);

}  // namespace hushcurtain_apex_lib::apex_services::bluetooth
