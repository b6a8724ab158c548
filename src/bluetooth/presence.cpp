#include "src/bluetooth/presence.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "core/util/unicode.h"

namespace hushcurtain_apex_lib::apex_services::bluetooth {

namespace util = curtain_core::util;

namespace {

char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string ascii_lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

bool same_address(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ascii_lowered(a) == ascii_lowered(b);
}

// The words of a text split at Unicode white space; bytes that are not
// valid UTF-8 count as ordinary characters.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = std::string_view::npos;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto seq = util::decode_utf8_front(text.substr(i));
    const std::size_t length = seq ? seq->length : 1;
    const bool blank = seq && util::is_white_space(seq->code_point);
    if (blank && start != std::string_view::npos) {
      words.push_back(text.substr(start, i - start));
      start = std::string_view::npos;
    } else if (!blank && start == std::string_view::npos) {
      start = i;
    }
    i += length;
  }
  if (start != std::string_view::npos) words.push_back(text.substr(start));
  return words;
}

const PairedDevice* partner_of(const std::string& address,
                               const std::vector<PairedDevice>& paired) {
  for (const auto& p : paired) {
    if (same_address(p.address, address)) return &p;
  }
  return nullptr;
}

std::vector<presence::DeviceItem> device_items(const BluetoothGuardConfig& config,
                                               const std::vector<PairedDevice>& paired) {
  std::vector<presence::DeviceItem> items;
  for (const auto& p : paired) items.push_back({p.address, p.name});
  for (const auto& s : config.selected_devices) {
    if (partner_of(s.address, paired) == nullptr) items.push_back({s.address, s.name});
  }
  return items;
}

bool is_near(std::optional<std::int32_t> signal, const BluetoothGuardConfig& config,
             const std::map<std::string, bool>& previous, const std::string& key) {
  if (!signal) return false;
  if (!config.use_rssi_threshold) return true;
  std::int64_t bar = config.rssi_threshold_dbm;
  const auto held = previous.find(key);
  // A device that was away must come back clearly, not hover at the bar.
  if (held != previous.end() && !held->second) bar += kReturnMarginDb;
  return *signal >= bar;
}

// Near first; then the strongest signal, a signal before none; then by name.
bool shown_before(const BluetoothDeviceView& a, const BluetoothDeviceView& b) {
  if (a.near != b.near) return a.near;
  if (a.signal_dbm.has_value() != b.signal_dbm.has_value()) return a.signal_dbm.has_value();
  if (a.signal_dbm && *a.signal_dbm != *b.signal_dbm) return *a.signal_dbm > *b.signal_dbm;
  return a.name < b.name;
}

void clear_grace(BluetoothState& state) {
  state.grace_started_at_ms.reset();
  state.grace_remaining_sec.reset();
}

// Moves the guard; true when it asks for the lock now.
bool step_guard(BluetoothState& state, const BluetoothGuardConfig& config, bool all_near,
                ListenState listen, std::uint64_t now_ms) {
  const GuardState before = state.guard_state;
  if (!config.enabled || config.selected_devices.empty()) {
    state.guard_state = GuardState::kDisabled;
    clear_grace(state);
    return false;
  }
  if (listen == ListenState::kOff) {
    state.guard_state = GuardState::kPausedBtOff;
    clear_grace(state);
    return false;
  }
  if (all_near) {
    state.guard_state = GuardState::kArmedPresent;
    clear_grace(state);
    return false;
  }
  switch (before) {
    case GuardState::kDisabled:
    case GuardState::kPausedBtOff:
      state.guard_state = GuardState::kWaitingFirstPresence;
      clear_grace(state);
      return false;
    case GuardState::kArmedPresent:
    case GuardState::kGraceCountdown: {
      const std::uint64_t grace = std::max(config.disconnect_grace_sec, kShortestGraceSec);
      if (!state.grace_started_at_ms) {
        state.grace_started_at_ms = now_ms;
        state.grace_remaining_sec = grace;
        state.guard_state = GuardState::kGraceCountdown;
        return false;
      }
      // A wall clock set back before the start counts as no time elapsed.
      const std::uint64_t start = *state.grace_started_at_ms;
      const std::uint64_t elapsed = now_ms > start ? (now_ms - start) / 1000 : 0;
      if (elapsed < grace) {
        state.grace_remaining_sec = grace - elapsed;
        state.guard_state = GuardState::kGraceCountdown;
        return false;
      }
      clear_grace(state);
      state.guard_state = GuardState::kLockedWaitingReturn;
      return true;
    }
    case GuardState::kWaitingFirstPresence:
    case GuardState::kLockedWaitingReturn:
      return false;
  }
  return false;
}

}  // namespace

namespace presence {

std::vector<Sample> samples_for(const DeviceItem& item, const std::vector<HeardDevice>& heard,
                                const std::vector<PairedDevice>& paired) {
  const PairedDevice* partner = partner_of(item.address, paired);
  const std::string& match_name = partner != nullptr ? partner->name : item.name;
  std::vector<Sample> samples;
  if (!util::is_blank(match_name)) {
    const auto wanted = words_of(match_name);
    for (const auto& device : heard) {
      if (words_of(device.name) != wanted) continue;
      samples.insert(samples.end(), device.samples.begin(), device.samples.end());
    }
  }
  if (partner != nullptr && partner->connected) {
    samples.push_back({0, partner->rssi.value_or(kConnectedWithoutRssiDbm)});
  }
  return samples;
}

std::optional<std::int32_t> signal(const std::vector<Sample>& samples) {
  std::vector<std::int32_t> recent;
  for (const auto& s : samples) {
    if (s.age_ms <= kRecentMs) recent.push_back(s.rssi_dbm);
  }
  if (!recent.empty()) {
    std::sort(recent.begin(), recent.end());
    const std::size_t mid = recent.size() / 2;
    if (recent.size() % 2 == 1) return recent[mid];
    // Halved toward negative infinity: -61 and -62 give -62.
    const std::int64_t sum = std::int64_t{recent[mid - 1]} + recent[mid];
    return static_cast<std::int32_t>(sum >> 1);
  }
  const Sample* freshest = nullptr;
  for (const auto& s : samples) {
    if (s.age_ms > kSilenceMs) continue;
    if (freshest == nullptr || s.age_ms < freshest->age_ms) freshest = &s;
  }
  if (freshest == nullptr) return std::nullopt;
  return freshest->rssi_dbm;
}

}  // namespace presence

ObserveResult observe(BluetoothState& state, const BluetoothGuardConfig& config,
                      const std::vector<PairedDevice>& paired, const Heard& heard,
                      std::uint64_t now_ms) {
  std::vector<BluetoothDeviceView> views;
  std::map<std::string, bool> near_now;
  for (const auto& item : device_items(config, paired)) {
    const std::string key = ascii_lowered(item.address);
    const auto signal = presence::signal(presence::samples_for(item, heard.devices, paired));
    const bool near = is_near(signal, config, state.near_by_address, key);
    near_now.insert_or_assign(key, near);
    views.push_back({item.address, item.name, near, signal});
  }
  std::stable_sort(views.begin(), views.end(), shown_before);

  bool all_near = true;
  for (const auto& s : config.selected_devices) {
    const auto it = near_now.find(ascii_lowered(s.address));
    if (it == near_now.end() || !it->second) all_near = false;
  }

  const GuardState guard_before = state.guard_state;
  const auto remaining_before = state.grace_remaining_sec;
  const std::string listen_name(apex_platform::bluetooth::listen_state_name(heard.state));
  const bool lock_now = step_guard(state, config, all_near, heard.state, now_ms);

  const bool changed = views != state.devices || listen_name != state.listen_state ||
                       guard_before != state.guard_state ||
                       remaining_before != state.grace_remaining_sec;
  state.listen_state = listen_name;
  state.near_by_address = std::move(near_now);
  state.devices = std::move(views);
  return {lock_now, changed};
}

}  // namespace hushcurtain_apex_lib::apex_services::bluetooth
