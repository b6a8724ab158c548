#include "src/bluetooth/answers.h"

#include <array>

#include "core/native/utf8.h"
#include "core/util/unicode.h"
#include "src/appwin/apex_macos.h"

namespace hushcurtain_apex_lib::apex_platform::bluetooth {

using json::kRequired;

namespace {
constexpr std::array<std::string_view, 7> kListenStateNames = {
    "on", "off", "unauthorized", "unsupported", "starting", "idle", "needs_own_app"};
}  // namespace

std::string_view listen_state_name(ListenState state) {
  return kListenStateNames.at(static_cast<std::size_t>(state));
}

std::optional<ListenState> listen_state_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kListenStateNames.size(); ++i) {
    if (kListenStateNames[i] == name) return static_cast<ListenState>(i);
  }
  return std::nullopt;
}

json::ReadResult read_json(const json::Value& v, ListenState& out) {
  if (!v.is_string()) return curtain_core::util::Err{json::invalid_type(v, "a listen state")};
  const auto state = listen_state_from_name(v.as_string());
  if (!state) return curtain_core::util::Err{json::invalid_value(v, "a listen state")};
  out = *state;
  return {};
}

// A sample is the pair [age in ms, RSSI in dBm].
json::ReadResult read_json(const json::Value& v, Sample& out) {
  if (!v.is_array()) return curtain_core::util::Err{json::invalid_type(v, "a sample pair")};
  const auto& pair = v.as_array();
  if (pair.size() != 2) return curtain_core::util::Err{json::invalid_value(v, "a sample pair")};
  auto age = json::Reader<std::uint64_t>::read(pair[0], out.age_ms);
  if (!age) return age;
  return json::Reader<std::int32_t>::read(pair[1], out.rssi_dbm);
}

json::ReadResult read_json(const json::Value& v, HeardDevice& out) {
  return json::RecordReader("HeardDevice")
      .field("name", out.name, kRequired)
      .field("samples", out.samples)
      .objects_only()
      .read(v);
}

json::ReadResult read_json(const json::Value& v, Heard& out) {
  return json::RecordReader("Heard")
      .field("state", out.state)
      .field("devices", out.devices)
      .objects_only()
      .read(v);
}

json::ReadResult read_json(const json::Value& v, PairedDevice& out) {
  return json::RecordReader("PairedDevice")
      .field("address", out.address, kRequired)
      .field("name", out.name, kRequired)
      .field("connected", out.connected)
      .field("rssi", out.rssi)
      .objects_only()
      .read(v);
}

json::ReadResult read_json(const json::Value& v, Paired& out) {
  return json::RecordReader("Paired").field("devices", out.devices).objects_only().read(v);
}

std::optional<Heard> read_heard(std::string_view text) {
  auto read = json::read_text<Heard>(text);
  if (!read) return std::nullopt;
  return std::move(read).value();
}

std::optional<Paired> read_paired(std::string_view text) {
  auto read = json::read_text<Paired>(text);
  if (!read) return std::nullopt;
  return std::move(read).value();
}

namespace {
// Takes a native text (freeing it) as valid UTF-8; none for a null text.
std::optional<std::string> take_text(char* raw) {
  if (raw == nullptr) return std::nullopt;
  std::string text(raw);
  apex_macos_free_cstr(raw);
  return curtain_core::util::is_valid_utf8(text) ? text : curtain_native::valid_utf8(text);
}
}  // namespace

Heard take_heard(char* native_text) {
  const auto text = take_text(native_text);
  auto heard = text ? read_heard(*text) : std::nullopt;
  return heard ? std::move(*heard) : Heard{};
}

std::vector<PairedDevice> take_paired(char* native_text) {
  const auto text = take_text(native_text);
  auto paired = text ? read_paired(*text) : std::nullopt;
  if (!paired) return {};
  for (auto& device : paired->devices) device.address = canonical_address(device.address);
  return std::move(paired->devices);
}

}  // namespace hushcurtain_apex_lib::apex_platform::bluetooth
