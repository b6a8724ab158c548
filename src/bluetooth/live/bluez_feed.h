// Feeds macsim's Bluetooth from BlueZ over D-Bus (GDBus), on a thread with
// a GLib main context of its own:
// - the central state: unsupported without an adapter (no BlueZ, or none
//   plugged in), powered on or off by the first adapter's "Powered";
// - while any central scans: LE discovery on the first powered adapter,
//   with duplicate data, and every advertisement BlueZ reports (a device
//   appearing with an RSSI, or a change of its RSSI or advertised data) as
//   one advertisement with the device's current RSSI and name;
// - the paired devices with their address, name, connection and RSSI.
#pragma once

#include <memory>
#include <string>

namespace hushcurtain_apex_lib::apex_platform::bluetooth {

class BluezFeed {
 public:
  // `bus_address` empty: the system bus. Never fails: a bus that cannot be
  // reached leaves the state unsupported.
  static std::unique_ptr<BluezFeed> start(std::string bus_address = {});
  ~BluezFeed();
  BluezFeed(const BluezFeed&) = delete;
  BluezFeed& operator=(const BluezFeed&) = delete;

  struct Loop;

 private:
  explicit BluezFeed(std::unique_ptr<Loop> loop);
  std::unique_ptr<Loop> loop_;
};

}  // namespace hushcurtain_apex_lib::apex_platform::bluetooth
