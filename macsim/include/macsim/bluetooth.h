// Bluetooth: CoreBluetooth's central manager (the system's Bluetooth state,
// scanning for advertisements with their RSSI and names) and IOBluetooth's
// paired devices (connection state and RSSI). Centrals report to their
// delegate on the queue they were made with, the first report being their
// state. In the real app a live radio feeds the control face (on Linux:
// BlueZ over D-Bus) and learns through the scan hook when to listen.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "macsim/dispatch_queue.h"

namespace macsim::bluetooth {

// System face.

// CBManagerState.
enum class ManagerState : int {
  kUnknown = 0,
  kResetting = 1,
  kUnsupported = 2,
  kUnauthorized = 3,
  kPoweredOff = 4,
  kPoweredOn = 5,
};

struct Peripheral {
  std::string identifier;           // stable per device
  std::optional<std::string> name;  // the peripheral's own name, when it has one
};

struct Advertisement {
  std::optional<std::string> local_name;  // CBAdvertisementDataLocalNameKey
};

class CentralManager;

class CentralDelegate {
 public:
  virtual ~CentralDelegate() = default;
  virtual void central_did_update_state(CentralManager& central) = 0;
  virtual void central_did_discover(CentralManager& central, const Peripheral& peripheral,
                                    const Advertisement& advertisement, int rssi) = 0;
};

class CentralManager {
 public:
  // The delegate is held weakly, as CoreBluetooth does. The central's state
  // is kUnknown until its first report, which is queued at once.
  static std::shared_ptr<CentralManager> create(std::weak_ptr<CentralDelegate> delegate,
                                                std::shared_ptr<dispatch::SerialQueue> queue);
  ~CentralManager();
  CentralManager(const CentralManager&) = delete;
  CentralManager& operator=(const CentralManager&) = delete;

  ManagerState state() const;
  bool is_scanning() const;
  // No service filter. Without duplicates each peripheral is reported once
  // per scan; with them, every advertisement. Only while powered on.
  void scan_for_peripherals(bool allow_duplicates);
  void stop_scan();

  struct Impl;

 private:
  explicit CentralManager(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<Impl> impl_;
};

// One entry of IOBluetooth's paired-device list.
struct PairedEntry {
  bool is_bluetooth_device = true;     // false: an object of another class
  std::optional<std::string> address;  // addressString
  std::optional<std::string> name;
  bool connected = false;
  std::int8_t raw_rssi = 127;  // 127: not available
};

// IOBluetoothDevice pairedDevices; none when the system gives no list.
std::optional<std::vector<PairedEntry>> paired_devices();

namespace control {

// The system's Bluetooth state; every central takes it on its queue and
// reports it. Leaving powered-on stops their scans.
void set_state(ManagerState state);
ManagerState state();

// The radio hears one advertisement: every scanning central reports it (on
// its queue; without duplicates only a peripheral's first). Returns after
// the reports ran. Not from a central's queue.
void advertise(const Peripheral& peripheral, const Advertisement& advertisement, int rssi);

// Waits until every central has run what its queue held.
void settle();

std::size_t live_centrals();
bool any_scanning();
std::uint64_t scans_started();
// The duplicates option of the last scan started; none before any.
std::optional<bool> last_scan_allows_duplicates();

// Told whether any central scans, each time that changes (on the thread
// that changed it; it must not block). Empty: no hook.
void set_scan_hook(std::function<void(bool scanning)> hook);

void set_paired(std::optional<std::vector<PairedEntry>> devices);

}  // namespace control
}  // namespace macsim::bluetooth
