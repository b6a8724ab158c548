// The real machine's Bluetooth behind macsim's: the application declares
// its use of Bluetooth, and where BlueZ is built in (the GTK build) a feed
// keeps macsim's central state, advertisements and paired devices in step
// with BlueZ on the system D-Bus. Without BlueZ the system's Bluetooth
// stays what macsim starts with: unsupported.
#pragma once

#include <memory>

namespace hushcurtain_apex_lib::apex_platform::bluetooth {

class LiveBluetooth {
 public:
  virtual ~LiveBluetooth() = default;
};

// For the life of the returned object.
std::unique_ptr<LiveBluetooth> start_live_bluetooth();

}  // namespace hushcurtain_apex_lib::apex_platform::bluetooth
