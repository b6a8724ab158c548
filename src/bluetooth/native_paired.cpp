// The paired Bluetooth devices from IOBluetooth, with their connection state
// and, for a connected device, its RSSI. Holds nothing between calls.
#include "core/native/utf8.h"
#include "macsim/bluetooth.h"
#include "src/bluetooth/apex_macos_bluetooth.h"
#include "src/bluetooth/native_bluetooth.h"

namespace {
constexpr int kLowestRssi = -126;
constexpr int kHighestRssi = -1;
}  // namespace

extern "C" char* apex_macos_paired_bluetooth_json(void) {
  namespace native = hushcurtain_apex_lib::apex_platform::bluetooth::native;
  nlohmann::json devices = nlohmann::json::array();
  if (native::may_use_bluetooth()) {
    const auto listed = macsim::bluetooth::paired_devices();
    for (const auto& entry : listed ? *listed : std::vector<macsim::bluetooth::PairedEntry>{}) {
      if (!entry.is_bluetooth_device) continue;
      const std::string address = entry.address.value_or("");
      if (address.empty()) continue;
      const std::string name = entry.name && !entry.name->empty() ? *entry.name : address;
      nlohmann::json device = {
          {"address", address}, {"name", name}, {"connected", entry.connected}};
      // 127 is "not available"; 0, -127 and -128 carry nothing either.
      const int rssi = entry.raw_rssi;
      if (entry.connected && rssi >= kLowestRssi && rssi <= kHighestRssi) device["rssi"] = rssi;
      devices.push_back(std::move(device));
    }
  }
  return curtain_native::heap_json_text({{"devices", std::move(devices)}});
}
