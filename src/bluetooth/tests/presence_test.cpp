// The guard step: samples by name, the signal, near with the return margin,
// sorting, and the six-state guard as timelines of steps.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "src/bluetooth/presence.h"

namespace {

namespace bt = hushcurtain_apex_lib::apex_services::bluetooth;
using bt::GuardState;
using bt::Heard;
using bt::HeardDevice;
using bt::ListenState;
using bt::PairedDevice;
using bt::Sample;

constexpr std::uint64_t kT0 = 1'700'000'000'000;

bt::BluetoothGuardConfig guard_for(std::vector<bt::SelectedBtTarget> devices,
                                   std::uint64_t grace_sec = 5) {
  bt::BluetoothGuardConfig c;
  c.enabled = true;
  c.selected_devices = std::move(devices);
  c.disconnect_grace_sec = grace_sec;
  return c;
}

Heard heard_one(const std::string& name, std::int32_t rssi, ListenState state = ListenState::kOn) {
  return Heard{state, {HeardDevice{name, {Sample{100, rssi}}}}};
}
Heard heard_nothing(ListenState state = ListenState::kOn) {
  return Heard{state, {}};
}

TEST(PresenceSignalTest, MedianFreshestAndSilence) {
  struct Case {
    const char* what;
    std::vector<Sample> samples;
    std::optional<std::int32_t> signal;
  };
  const std::vector<Case> cases = {
      {"even count halves toward minus infinity", {{0, -61}, {500, -62}}, -62},
      {"odd count takes the middle", {{0, -70}, {1, -60}, {2, -65}}, -65},
      {"recent samples only take part", {{10'000, -40}, {10'001, -90}, {3, -44}}, -42},
      {"none recent: the freshest of 15 s", {{12'000, -70}, {11'000, -75}, {14'000, -60}}, -75},
      {"equal ages: the first in order", {{12'000, -70}, {12'000, -75}}, -70},
      {"15 s exactly still counts", {{15'000, -66}}, -66},
      {"older than 15 s is silence", {{15'001, -66}, {20'000, -50}}, std::nullopt},
      {"no samples is silence", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bt::presence::signal(c.samples), c.signal) << c.what;
  }
}

TEST(PresenceSamplesTest, WordForWordNamesAndConnectedPartners) {
  const std::vector<HeardDevice> heard = {
      {"Ann's  Phone ", {{1, -60}}},
      {"ann's phone", {{2, -61}}},
      {"Ann's Phone", {{3, -62}, {4, -63}}},
      {"Ann's Phone X", {{5, -64}}},
  };
  const auto samples = bt::presence::samples_for({"AA", "Ann's Phone"}, heard, {});
  EXPECT_EQ(samples, (std::vector<Sample>{{1, -60}, {3, -62}, {4, -63}}));

  // Blank names match nothing.
  EXPECT_TRUE(bt::presence::samples_for({"AA", "  "}, {{" ", {{1, -1}}}}, {}).empty());

  // A paired partner lends its name and, when connected, a sample of age 0.
  const std::vector<PairedDevice> paired = {{"AA:BB", "Watch", true, std::nullopt}};
  EXPECT_EQ(bt::presence::samples_for({"aa:bb", "Old name"}, {{"Watch", {{9, -70}}}}, paired),
            (std::vector<Sample>{{9, -70}, {0, -50}}));
  const std::vector<PairedDevice> with_rssi = {{"AA:BB", "Watch", true, -58}};
  EXPECT_EQ(bt::presence::samples_for({"AA:BB", "Watch"}, {}, with_rssi),
            (std::vector<Sample>{{0, -58}}));
  const std::vector<PairedDevice> offline = {{"AA:BB", "Watch", false, -58}};
  EXPECT_TRUE(bt::presence::samples_for({"AA:BB", "Watch"}, {}, offline).empty());
}

TEST(ObserveTest, DeviceListMergesSortsAndKeepsPairedEntries) {
  bt::BluetoothState state = bt::BluetoothState::fresh({});
  auto config = guard_for({{"aa:bb:cc:dd:ee:01", "Phone"},
                           {"11:22:33:44:55:66", "Keys"},
                           {"77:88:99:AA:BB:CC", "Zed"}});
  const std::vector<PairedDevice> paired = {
      {"AA:BB:CC:DD:EE:01", "Paired Phone", false, std::nullopt},
      {"DD:DD:DD:DD:DD:DD", "Beta", true, -70},
      {"EE:EE:EE:EE:EE:EE", "Alpha", true, -70},
  };
  Heard heard{ListenState::kOn,
              {{"Keys", {{1, -40}}}, {"Paired Phone", {{1, -80}}}, {"Phone", {{1, -30}}}}};
  bt::observe(state, config, paired, heard, kT0);

  std::vector<std::string> order;
  for (const auto& v : state.devices) order.push_back(v.name);
  // Near first, strongest first, then by name; silent devices last.
  EXPECT_EQ(order, (std::vector<std::string>{"Keys", "Alpha", "Beta", "Paired Phone", "Zed"}));
  // The selected device whose address differs only in case is the paired entry.
  EXPECT_EQ(state.devices[3].address, "AA:BB:CC:DD:EE:01");
  EXPECT_EQ(state.devices[3].signal_dbm, -80);
  EXPECT_FALSE(state.devices[4].near);
  EXPECT_EQ(state.devices[4].signal_dbm, std::nullopt);
  EXPECT_EQ(state.near_by_address.at("77:88:99:aa:bb:cc"), false);

  // Enabled without a selected device: disabled, but the list still shows.
  bt::BluetoothState bare = bt::BluetoothState::fresh({});
  bt::observe(bare, guard_for({}), paired, heard, kT0);
  EXPECT_EQ(bare.guard_state, GuardState::kDisabled);
  EXPECT_EQ(bare.devices.size(), 3u);
}

// One step of a timeline: the input and what the guard shows after it.
struct Step {
  std::uint64_t at_ms;
  Heard heard;
  GuardState state;
  std::optional<std::uint64_t> remaining;
  bool lock_now = false;
};

void run_timeline(const bt::BluetoothGuardConfig& config, const std::vector<Step>& steps) {
  bt::BluetoothState state = bt::BluetoothState::fresh(config);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const auto& s = steps[i];
    const auto result = bt::observe(state, config, {}, s.heard, kT0 + s.at_ms);
    EXPECT_EQ(state.guard_state, s.state) << "step " << i;
    EXPECT_EQ(state.grace_remaining_sec, s.remaining) << "step " << i;
    EXPECT_EQ(result.lock_now, s.lock_now) << "step " << i;
    EXPECT_EQ(state.grace_started_at_ms.has_value(), s.remaining.has_value()) << "step " << i;
  }
}

const bt::SelectedBtTarget kPhone{"AA:BB:CC:DD:EE:FF", "Phone"};

TEST(GuardTimelineTest, GraceThenOneLock) {
  run_timeline(guard_for({kPhone}, 5),
               {
                   {0, heard_nothing(), GuardState::kWaitingFirstPresence, std::nullopt},
                   {1000, heard_one("Phone", -60), GuardState::kArmedPresent, std::nullopt},
                   {2000, heard_nothing(), GuardState::kGraceCountdown, 5},
                   {3999, heard_nothing(), GuardState::kGraceCountdown, 4},
                   {6999, heard_nothing(), GuardState::kGraceCountdown, 1},
                   {7000, heard_nothing(), GuardState::kLockedWaitingReturn, std::nullopt, true},
                   {9000, heard_nothing(), GuardState::kLockedWaitingReturn, std::nullopt},
                   {60000, heard_nothing(), GuardState::kLockedWaitingReturn, std::nullopt},
                   {61000, heard_one("Phone", -60), GuardState::kArmedPresent, std::nullopt},
               });
}

TEST(GuardTimelineTest, ReturnDuringTheGraceAndTheShortestGrace) {
  run_timeline(guard_for({kPhone}, 5),
               {
                   {0, heard_one("Phone", -60), GuardState::kArmedPresent, std::nullopt},
                   {1000, heard_nothing(), GuardState::kGraceCountdown, 5},
                   {3000, heard_one("Phone", -60), GuardState::kArmedPresent, std::nullopt},
                   {4000, heard_nothing(), GuardState::kGraceCountdown, 5},
               });
  for (std::uint64_t grace : {0u, 1u}) {
    run_timeline(guard_for({kPhone}, grace),
                 {
                     {0, heard_one("Phone", -60), GuardState::kArmedPresent, std::nullopt},
                     {1000, heard_nothing(), GuardState::kGraceCountdown, 2},
                     {2999, heard_nothing(), GuardState::kGraceCountdown, 1},
                     {3000, heard_nothing(), GuardState::kLockedWaitingReturn, std::nullopt, true},
                 });
  }
}

TEST(GuardTimelineTest, BluetoothOffPausesAndOnWaitsAgain) {
  run_timeline(guard_for({kPhone}, 5),
               {
                   {0, heard_one("Phone", -60), GuardState::kArmedPresent, std::nullopt},
                   {1000, heard_nothing(), GuardState::kGraceCountdown, 5},
                   {2000, heard_nothing(ListenState::kOff), GuardState::kPausedBtOff, std::nullopt},
                   {9000, heard_nothing(ListenState::kOff), GuardState::kPausedBtOff, std::nullopt},
                   {10000, heard_nothing(), GuardState::kWaitingFirstPresence, std::nullopt},
                   {20000, heard_nothing(), GuardState::kWaitingFirstPresence, std::nullopt},
                   {21000, heard_one("Phone", -60), GuardState::kArmedPresent, std::nullopt},
               });
}

TEST(GuardTimelineTest, WallClockSetBackCountsAsNoTimeElapsed) {
  run_timeline(guard_for({kPhone}, 5),
               {
                   {10000, heard_one("Phone", -60), GuardState::kArmedPresent, std::nullopt},
                   {11000, heard_nothing(), GuardState::kGraceCountdown, 5},
                   {2000, heard_nothing(), GuardState::kGraceCountdown, 5},
                   {16000, heard_nothing(), GuardState::kLockedWaitingReturn, std::nullopt, true},
               });
}

TEST(GuardTimelineTest, ThresholdWithItsReturnMargin) {
  auto config = guard_for({kPhone}, 5);
  config.use_rssi_threshold = true;
  config.rssi_threshold_dbm = -80;
  struct Level {
    std::int32_t rssi;
    bool near;
  };
  // First seen at the bar: near; held near down to -80, leaves at -81; back
  // only at -74.
  const std::vector<Level> levels = {{-80, true}, {-80, true}, {-81, false}, {-75, false},
                                     {-74, true}, {-80, true}, {-90, false}, {-60, true}};
  bt::BluetoothState state = bt::BluetoothState::fresh(config);
  for (std::size_t i = 0; i < levels.size(); ++i) {
    bt::observe(state, config, {}, heard_one("Phone", levels[i].rssi), kT0 + i * 1000);
    ASSERT_EQ(state.devices.size(), 1u);
    EXPECT_EQ(state.devices[0].near, levels[i].near) << "step " << i;
  }
}

TEST(ObserveTest, ChangedOnlyWhenSomethingShownDiffers) {
  const auto config = guard_for({kPhone}, 5);
  bt::BluetoothState state = bt::BluetoothState::fresh(config);
  EXPECT_TRUE(bt::observe(state, config, {}, heard_one("Phone", -60), kT0).changed);
  EXPECT_FALSE(bt::observe(state, config, {}, heard_one("Phone", -60), kT0 + 1000).changed);
  EXPECT_TRUE(bt::observe(state, config, {}, heard_one("Phone", -61), kT0 + 2000).changed);
  EXPECT_TRUE(bt::observe(state, config, {}, heard_nothing(), kT0 + 3000).changed);  // grace 5
  EXPECT_FALSE(bt::observe(state, config, {}, heard_nothing(), kT0 + 3500).changed);
  EXPECT_TRUE(bt::observe(state, config, {}, heard_nothing(), kT0 + 4000).changed);  // 5 to 4
  EXPECT_TRUE(
      bt::observe(state, config, {}, heard_nothing(ListenState::kIdle), kT0 + 4100).changed);
}

TEST(ObserveTest, UnpairedDeviceWithBlankNameNeverArms) {
  const auto config = guard_for({{"AA:BB:CC:DD:EE:FF", " "}}, 5);
  bt::BluetoothState state = bt::BluetoothState::fresh(config);
  bt::observe(state, config, {}, Heard{ListenState::kOn, {{" ", {{1, -40}}}}}, kT0);
  EXPECT_EQ(state.guard_state, GuardState::kWaitingFirstPresence);
}

}  // namespace
