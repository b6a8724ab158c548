#include "src/bluetooth/live/live_bluetooth.h"

#include <string>

#include "macsim/bundle.h"
#include "macsim/processes.h"

#ifdef HUSH_HAVE_BLUEZ
#include "src/bluetooth/live/bluez_feed.h"
#endif

namespace hushcurtain_apex_lib::apex_platform::bluetooth {

namespace {

// The application's Info.plist entry.
constexpr const char* kUsageDescription =
    "HushCurtain Apex locks your screens when your chosen Bluetooth devices leave.";

class Live : public LiveBluetooth {
 public:
  Live() {
    macsim::bundle::control::set_info_value("NSBluetoothAlwaysUsageDescription",
                                            std::string(kUsageDescription));
    // Linux has no responsible-process rule and no Bluetooth privacy
    // prompt: the application answers for itself.
    macsim::processes::control::set_responsible_pid(macsim::processes::own_pid());
#ifdef HUSH_HAVE_BLUEZ
    feed_ = BluezFeed::start();
#endif
  }

 private:
#ifdef HUSH_HAVE_BLUEZ
  std::unique_ptr<BluezFeed> feed_;
#endif
};

}  // namespace

std::unique_ptr<LiveBluetooth> start_live_bluetooth() {
  return std::make_unique<Live>();
}

}  // namespace hushcurtain_apex_lib::apex_platform::bluetooth
