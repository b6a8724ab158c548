#include "src/bluetooth/records.h"

#include <cctype>

#include "core/util/unicode.h"

namespace hushcurtain_apex_lib::apex_services::bluetooth {

namespace {
bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
char ascii_upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
}  // namespace

std::string canonical_address(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (is_hex_digit(c)) digits.push_back(ascii_upper(c));
  }
  if (digits.size() == 12) {
    std::string out;
    for (std::size_t i = 0; i < 12; i += 2) {
      if (i != 0) out.push_back(':');
      out.append(digits, i, 2);
    }
    return out;
  }
  std::string out(curtain_core::util::trim_white_space(text));
  for (char& c : out) c = ascii_upper(c);
  return out;
}

std::string_view guard_state_name(GuardState state) {
  switch (state) {
    case GuardState::kDisabled:
      return "disabled";
    case GuardState::kPausedBtOff:
      return "paused_bt_off";
    case GuardState::kWaitingFirstPresence:
      return "waiting_first_presence";
    case GuardState::kArmedPresent:
      return "armed_present";
    case GuardState::kGraceCountdown:
      return "grace_countdown";
    case GuardState::kLockedWaitingReturn:
      return "locked_waiting_return";
  }
  return "disabled";
}

BluetoothState BluetoothState::fresh(const BluetoothGuardConfig& config) {
  BluetoothState state;
  state.restart(config);
  return state;
}

void BluetoothState::restart(const BluetoothGuardConfig& config) {
  grace_started_at_ms.reset();
  grace_remaining_sec.reset();
  guard_state = (config.enabled && !config.selected_devices.empty())
                    ? GuardState::kWaitingFirstPresence
                    : GuardState::kDisabled;
}

BluetoothGuardRuntime BluetoothState::runtime_view() const {
  BluetoothGuardRuntime view;
  view.listen_state = listen_state;
  view.guard_state = std::string(guard_state_name(guard_state));
  view.grace_remaining_sec = grace_remaining_sec;
  view.devices = devices;
  return view;
}

json::ReadResult read_json(const json::Value& v, SelectedBtTarget& out) {
  std::string address;
  auto r = json::RecordReader("SelectedBtTarget")
               .field("address", address, json::kRequired)
               .field("name", out.name, json::kRequired)
               .read(v);
  if (!r) return r;
  out.address = canonical_address(address);
  return {};
}

json::ReadResult read_json(const json::Value& v, BluetoothGuardConfig& out) {
  return json::RecordReader("BluetoothGuardConfig")
      .field("enabled", out.enabled, json::kRequired)
      .field("selectedDevices", out.selected_devices)
      .field("disconnectGraceSec", out.disconnect_grace_sec, json::kRequired)
      .field("useRssiThreshold", out.use_rssi_threshold, json::kRequired)
      .field("rssiThresholdDbm", out.rssi_threshold_dbm, json::kRequired)
      .field("lockScope", out.lock_scope, json::kRequired)
      .read(v);
}

void write_json(json::Stream& out, const SelectedBtTarget& t) {
  json::ObjectStream(out).field("address", t.address).field("name", t.name);
}

void write_json(json::Stream& out, const BluetoothGuardConfig& c) {
  json::ObjectStream(out)
      .field("enabled", c.enabled)
      .field("selectedDevices", c.selected_devices)
      .field("disconnectGraceSec", c.disconnect_grace_sec)
      .field("useRssiThreshold", c.use_rssi_threshold)
      .field("rssiThresholdDbm", c.rssi_threshold_dbm)
      .field("lockScope", c.lock_scope);
}

void write_json(json::Stream& out, const BluetoothDeviceView& d) {
  json::ObjectStream(out)
      .field("address", d.address)
      .field("name", d.name)
      .field("near", d.near)
      .field("signalDbm", d.signal_dbm);
}

void write_json(json::Stream& out, const BluetoothGuardRuntime& r) {
  json::ObjectStream(out)
      .field("listenState", r.listen_state)
      .field("guardState", r.guard_state)
      .field("graceRemainingSec", r.grace_remaining_sec)
      .field("devices", r.devices)
      .field("returnMarginDb", r.return_margin_db)
      .field("silenceSec", r.silence_sec);
}

}  // namespace hushcurtain_apex_lib::apex_services::bluetooth
