// What the two Bluetooth natives answer, read back: the BLE listener's heard
// set (its state and the RSSI samples of the last 30 s by advertised name)
// and the paired devices. A missing or unreadable answer is never an error:
// the heard set then stands by ("starting", nothing heard) and the paired
// list is empty.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/json.h"
#include "src/bluetooth/records.h"

namespace hushcurtain_apex_lib::apex_platform::bluetooth {

using apex_services::bluetooth::canonical_address;

// The listener's state, in declaration order.
enum class ListenState { kOn, kOff, kUnauthorized, kUnsupported, kStarting, kIdle, kNeedsOwnApp };

std::string_view listen_state_name(ListenState state);
std::optional<ListenState> listen_state_from_name(std::string_view name);

// One heard advertisement: how long ago, and its signal.
struct Sample {
  std::uint64_t age_ms = 0;
  std::int32_t rssi_dbm = 0;

  friend bool operator==(const Sample&, const Sample&) = default;
};

struct HeardDevice {
  std::string name;             // trimmed advertised name
  std::vector<Sample> samples;  // oldest first

  friend bool operator==(const HeardDevice&, const HeardDevice&) = default;
};

struct Heard {
  ListenState state = ListenState::kStarting;
  std::vector<HeardDevice> devices;

  friend bool operator==(const Heard&, const Heard&) = default;
};

struct PairedDevice {
  std::string address;  // canonical once the watcher has read it
  std::string name;
  bool connected = false;
  std::optional<std::int32_t> rssi;

  friend bool operator==(const PairedDevice&, const PairedDevice&) = default;
};

struct Paired {
  std::vector<PairedDevice> devices;  // in the system's order
};

namespace json = curtain_core::util::json;
json::ReadResult read_json(const json::Value& v, ListenState& out);
json::ReadResult read_json(const json::Value& v, Sample& out);
json::ReadResult read_json(const json::Value& v, HeardDevice& out);
json::ReadResult read_json(const json::Value& v, Heard& out);
json::ReadResult read_json(const json::Value& v, PairedDevice& out);
json::ReadResult read_json(const json::Value& v, Paired& out);

// A native's text read whole; none when it does not read.
std::optional<Heard> read_heard(std::string_view text);
std::optional<Paired> read_paired(std::string_view text);

// A text handed out by a native (null: none), freed with
// apex_macos_free_cstr. The heard set stands by when there is none or it
// does not read; the paired list is then empty. Paired addresses come back
// in their canonical form.
Heard take_heard(char* native_text);
std::vector<PairedDevice> take_paired(char* native_text);

}  // namespace hushcurtain_apex_lib::apex_platform::bluetooth
