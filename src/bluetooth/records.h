// The Bluetooth away lock's records: its settings (saved in the services
// file and edited by the main window), the runtime view the front end shows,
// and the guard's runtime state that lives beside the window-lock state.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/json.h"

namespace hushcurtain_apex_lib::apex_services::bluetooth {

namespace json = curtain_core::util::json;

// The one normal form of a Bluetooth address: six upper-case hex pairs joined
// by ":" when the text holds exactly twelve hex digits, else the text trimmed
// and with ASCII letters upper-cased.
std::string canonical_address(std::string_view text);

struct SelectedBtTarget {
  std::string address;  // canonical
  std::string name;

  friend bool operator==(const SelectedBtTarget&, const SelectedBtTarget&) = default;
};

inline constexpr std::string_view kLockScopeAllScreens = "all_screens";
inline constexpr std::string_view kLockScopeExternalOnly = "external_only";

struct BluetoothGuardConfig {
  bool enabled = false;
  std::vector<SelectedBtTarget> selected_devices;
  std::uint64_t disconnect_grace_sec = 5;
  bool use_rssi_threshold = false;
  std::int32_t rssi_threshold_dbm = -80;
  std::string lock_scope = std::string(kLockScopeAllScreens);

  friend bool operator==(const BluetoothGuardConfig&, const BluetoothGuardConfig&) = default;
};

struct BluetoothDeviceView {
  std::string address;
  std::string name;
  bool near = false;
  std::optional<std::int32_t> signal_dbm;

  friend bool operator==(const BluetoothDeviceView&, const BluetoothDeviceView&) = default;
};

inline constexpr std::int32_t kReturnMarginDb = 6;
inline constexpr std::uint64_t kSilenceSec = 15;

struct BluetoothGuardRuntime {
  std::string listen_state;
  std::string guard_state;
  std::optional<std::uint64_t> grace_remaining_sec;
  std::vector<BluetoothDeviceView> devices;
  std::int32_t return_margin_db = kReturnMarginDb;
  std::uint64_t silence_sec = kSilenceSec;
};

enum class GuardState : std::uint8_t {
  kDisabled = 0,
  kPausedBtOff = 1,
  kWaitingFirstPresence = 2,
  kArmedPresent = 3,
  kGraceCountdown = 4,
  kLockedWaitingReturn = 5,
};

std::string_view guard_state_name(GuardState state);

inline constexpr std::string_view kListenStarting = "starting";

// The guard's runtime state; never saved.
struct BluetoothState {
  std::optional<std::uint64_t> grace_started_at_ms;
  std::optional<std::uint64_t> grace_remaining_sec;
  GuardState guard_state = GuardState::kDisabled;
  std::vector<BluetoothDeviceView> devices;
  std::map<std::string, bool> near_by_address;  // lower-cased address
  std::string listen_state = std::string(kListenStarting);

  // The state at start-up for these settings.
  static BluetoothState fresh(const BluetoothGuardConfig& config);
  // After the settings were loaded or saved: the guard waits for every chosen
  // device again (or is off) and any grace countdown ends; what was heard
  // stays.
  void restart(const BluetoothGuardConfig& config);

  BluetoothGuardRuntime runtime_view() const;
};

json::ReadResult read_json(const json::Value& v, SelectedBtTarget& out);
json::ReadResult read_json(const json::Value& v, BluetoothGuardConfig& out);
void write_json(json::Stream& out, const SelectedBtTarget& t);
void write_json(json::Stream& out, const BluetoothGuardConfig& c);
void write_json(json::Stream& out, const BluetoothDeviceView& d);
void write_json(json::Stream& out, const BluetoothGuardRuntime& r);

}  // namespace hushcurtain_apex_lib::apex_services::bluetooth
