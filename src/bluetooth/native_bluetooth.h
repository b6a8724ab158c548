// What the two Bluetooth natives share, and the test hook of the listener.
#pragma once

#include <nlohmann/json.hpp>

namespace hushcurtain_apex_lib::apex_platform::bluetooth::native {

// True when this process may use Bluetooth: its bundle declares why
// (NSBluetoothAlwaysUsageDescription) and it answers for itself (its own
// responsible process, or where the system cannot tell, a bundled ".app").
bool may_use_bluetooth();

namespace testing {
// Drops the process's listener (and with it its central), so that the next
// poll starts from no listener. Only between test cases.
void reset_shared_listener();
}  // namespace testing

}  // namespace hushcurtain_apex_lib::apex_platform::bluetooth::native
