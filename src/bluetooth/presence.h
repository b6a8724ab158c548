// The decision core of the Bluetooth away lock: which heard samples belong
// to a device, one signal from them, and one guard step that turns the
// heard set and the paired devices into near and absent devices and moves
// the guard through its states. No input or output, no lock, no clock: the
// caller passes the time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/bluetooth/answers.h"
#include "src/bluetooth/records.h"

namespace hushcurtain_apex_lib::apex_services::bluetooth {

using apex_platform::bluetooth::Heard;
using apex_platform::bluetooth::HeardDevice;
using apex_platform::bluetooth::ListenState;
using apex_platform::bluetooth::PairedDevice;
using apex_platform::bluetooth::Sample;

// The guard's fixed values.
inline constexpr std::uint64_t kRecentMs = 10'000;
inline constexpr std::uint64_t kSilenceMs = kSilenceSec * 1000;
inline constexpr std::int32_t kConnectedWithoutRssiDbm = -50;
inline constexpr std::uint64_t kShortestGraceSec = 2;

namespace presence {

// A device of the guard's list: a paired device, or a selected one that is
// not paired.
struct DeviceItem {
  std::string address;
  std::string name;
};

// The samples of every heard device whose name has the same words as the
// device's match name (the paired partner's name, else its own), plus one
// of age 0 when the partner is connected.
std::vector<Sample> samples_for(const DeviceItem& item, const std::vector<HeardDevice>& heard,
                                const std::vector<PairedDevice>& paired);

// The median of the samples of the last 10 s; else the freshest of the
// last 15 s; else none (the device is silent).
std::optional<std::int32_t> signal(const std::vector<Sample>& samples);

}  // namespace presence

struct ObserveResult {
  bool lock_now = false;  // only on the step that enters locked_waiting_return
  bool changed = false;   // something the front end shows differs
};

// One guard step at `now_ms` (milliseconds since the epoch).
ObserveResult observe(BluetoothState& state, const BluetoothGuardConfig& config,
                      const std::vector<PairedDevice>& paired, const Heard& heard,
                      std::uint64_t now_ms);

}  // namespace hushcurtain_apex_lib::apex_services::bluetooth
