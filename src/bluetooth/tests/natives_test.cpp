// The BLE listener and the paired-device reader against macsim's Bluetooth,
// read back through the same readers the watcher uses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macsim/bluetooth.h"
#include "macsim/bundle.h"
#include "macsim/clock.h"
#include "macsim/processes.h"
#include "macsim/world.h"
#include "src/bluetooth/answers.h"
#include "src/bluetooth/apex_macos_bluetooth.h"
#include "src/bluetooth/native_bluetooth.h"

namespace {

namespace bt = hushcurtain_apex_lib::apex_platform::bluetooth;
namespace sim = macsim::bluetooth;
using bt::ListenState;
using sim::ManagerState;

constexpr double kT0 = 1'700'000'000.0;

class NativesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    macsim::reset();
    bt::native::testing::reset_shared_listener();
    allow_bluetooth();
    macsim::clock::control::set_wall_time_s(kT0);
  }
  void TearDown() override {
    bt::native::testing::reset_shared_listener();
    macsim::reset();
  }

  static void allow_bluetooth() {
    macsim::bundle::control::set_info_value("NSBluetoothAlwaysUsageDescription",
                                            std::string("Locks the screens when you leave."));
    macsim::processes::control::set_responsible_pid(macsim::processes::own_pid());
  }
  static bt::Heard poll(bool listen) { return bt::take_heard(apex_macos_ble_listen_json(listen)); }
  static void at(double seconds) { macsim::clock::control::set_wall_time_s(kT0 + seconds); }
  static void hear(const std::string& id, std::optional<std::string> name, int rssi,
                   std::optional<std::string> local_name = std::nullopt) {
    sim::control::advertise({id, std::move(name)}, {std::move(local_name)}, rssi);
  }
  // Listening, with the scan running.
  static void listening() {
    sim::control::set_state(ManagerState::kPoweredOn);
    poll(true);
    ASSERT_EQ(poll(true).state, ListenState::kOn);
  }
  static std::vector<bt::Sample> samples_of(const bt::Heard& heard, const std::string& name) {
    for (const auto& d : heard.devices) {
      if (d.name == name) return d.samples;
    }
    return {};
  }
};

TEST_F(NativesTest, FirstPollIdleThenStartingThenOn) {
  sim::control::set_state(ManagerState::kPoweredOn);
  EXPECT_EQ(poll(false), (bt::Heard{ListenState::kIdle, {}}));
  EXPECT_EQ(sim::control::live_centrals(), 0u);

  EXPECT_EQ(poll(true), (bt::Heard{ListenState::kStarting, {}}));
  EXPECT_EQ(sim::control::live_centrals(), 1u);
  EXPECT_EQ(poll(true).state, ListenState::kOn);
  EXPECT_TRUE(sim::control::any_scanning());
  EXPECT_EQ(sim::control::last_scan_allows_duplicates(), true);
  EXPECT_EQ(sim::control::scans_started(), 1u);
}

TEST_F(NativesTest, UnsettledAndRefusingCentrals) {
  struct Case {
    ManagerState system;
    ListenState shown;
  };
  for (const auto& c : {Case{ManagerState::kUnsupported, ListenState::kUnsupported},
                        Case{ManagerState::kUnauthorized, ListenState::kUnauthorized},
                        Case{ManagerState::kPoweredOff, ListenState::kOff},
                        Case{ManagerState::kResetting, ListenState::kStarting}}) {
    sim::control::set_state(c.system);
    poll(true);
    EXPECT_EQ(poll(true), (bt::Heard{c.shown, {}})) << static_cast<int>(c.system);
    EXPECT_FALSE(sim::control::any_scanning());
  }
}

TEST_F(NativesTest, RssiBoundsAndNameRules) {
  listening();
  for (int rssi : {127, 0, -127, -128, 5}) hear("p1", "Bounds", rssi);
  hear("p1", "Bounds", -126);
  hear("p1", "Bounds", -1);
  hear("p2", "  Ann's Phone\n", -60);
  hear("p3", "", -61, "Shadow");  // an empty own name wins over the local name
  hear("p4", std::nullopt, -62, "Tag");
  hear("p5", "Pair", -63);
  hear("p6", "Pair", -64);
  hear("p5", "Pair", -65);
  hear("p7", "pair", -66);
  hear("p8", std::nullopt, -67);  // no name at all

  const auto heard = poll(true);
  std::vector<std::string> names;
  for (const auto& d : heard.devices) names.push_back(d.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Ann's Phone", "Bounds", "Pair", "Tag", "pair"}));
  EXPECT_EQ(samples_of(heard, "Bounds"), (std::vector<bt::Sample>{{0, -126}, {0, -1}}));
  EXPECT_EQ(samples_of(heard, "Pair"), (std::vector<bt::Sample>{{0, -63}, {0, -64}, {0, -65}}));
}

TEST_F(NativesTest, ThirtySecondWindowAndAClockSetBack) {
  listening();
  hear("p", "Phone", -60);
  at(30);
  EXPECT_EQ(samples_of(poll(true), "Phone"), (std::vector<bt::Sample>{{30000, -60}}));
  at(30.001);
  EXPECT_TRUE(poll(true).devices.empty());

  // A sample from before the clock went back stays ahead of later ones.
  at(100);
  hear("p", "Phone", -50);
  at(50);
  hear("p", "Phone", -51);
  at(60);
  EXPECT_EQ(samples_of(poll(true), "Phone"), (std::vector<bt::Sample>{{0, -50}, {10000, -51}}));
  at(129);
  EXPECT_EQ(samples_of(poll(true), "Phone"), (std::vector<bt::Sample>{{29000, -50}, {79000, -51}}));
  at(130.5);
  EXPECT_TRUE(poll(true).devices.empty());
}

TEST_F(NativesTest, SwitchingOffClearsAndBluetoothOffPauses) {
  listening();
  hear("p", "Phone", -60);
  EXPECT_EQ(poll(true).devices.size(), 1u);
  EXPECT_EQ(poll(false), (bt::Heard{ListenState::kIdle, {}}));
  EXPECT_FALSE(sim::control::any_scanning());
  EXPECT_EQ(poll(true), (bt::Heard{ListenState::kOn, {}}));  // nothing survives the pause

  hear("p", "Phone", -60);
  sim::control::set_state(ManagerState::kPoweredOff);
  EXPECT_EQ(poll(true), (bt::Heard{ListenState::kOff, {}}));
  sim::control::set_state(ManagerState::kPoweredOn);
  sim::control::settle();
  EXPECT_TRUE(sim::control::any_scanning());  // resumed by the state report, without a poll
  EXPECT_EQ(poll(true).state, ListenState::kOn);
}

TEST_F(NativesTest, PermissionComesFromTheBundleAndTheResponsibleProcess) {
  sim::control::set_state(ManagerState::kPoweredOn);
  macsim::bundle::control::set_info({});
  EXPECT_EQ(poll(true), (bt::Heard{ListenState::kNeedsOwnApp, {}}));
  EXPECT_EQ(sim::control::live_centrals(), 0u);
  EXPECT_EQ(poll(false).state, ListenState::kIdle);  // switching off asks for nothing

  allow_bluetooth();
  macsim::processes::control::set_responsible_pid(macsim::processes::own_pid() + 1);
  EXPECT_EQ(poll(true).state, ListenState::kNeedsOwnApp);
  // Without the system function a bundled application may.
  macsim::processes::control::set_responsible_pid(std::nullopt);
  EXPECT_EQ(poll(true).state, ListenState::kNeedsOwnApp);
  macsim::bundle::control::set_main_bundle_path("/Applications/HushCurtain Apex.app");
  EXPECT_EQ(poll(true).state, ListenState::kStarting);
}

TEST_F(NativesTest, PairedDevices) {
  using Entry = sim::PairedEntry;
  sim::control::set_paired(std::vector<Entry>{
      {true, "aa:bb:cc:dd:ee:01", "Watch", true, -60},
      {true, "aa:bb:cc:dd:ee:02", std::nullopt, false, -60},  // not connected: no rssi
      {true, "aa:bb:cc:dd:ee:03", "", true, 127},             // not available
      {true, "aa:bb:cc:dd:ee:04", "Zero", true, 0},
      {true, "aa:bb:cc:dd:ee:05", "Edge", true, -126},
      {false, "aa:bb:cc:dd:ee:06", "Mouse", true, -40},  // another class
      {true, "", "Nameless", true, -40},
      {true, std::nullopt, "No address", true, -40},
  });
  const auto paired = bt::take_paired(apex_macos_paired_bluetooth_json());
  EXPECT_EQ(paired, (std::vector<bt::PairedDevice>{
                        {"AA:BB:CC:DD:EE:01", "Watch", true, -60},
                        {"AA:BB:CC:DD:EE:02", "aa:bb:cc:dd:ee:02", false, std::nullopt},
                        {"AA:BB:CC:DD:EE:03", "aa:bb:cc:dd:ee:03", true, std::nullopt},
                        {"AA:BB:CC:DD:EE:04", "Zero", true, std::nullopt},
                        {"AA:BB:CC:DD:EE:05", "Edge", true, -126},
                    }));

  macsim::bundle::control::set_info({});
  char* none = apex_macos_paired_bluetooth_json();
  EXPECT_STREQ(none, R"({"devices":[]})");
  EXPECT_TRUE(bt::take_paired(none).empty());
  allow_bluetooth();
  sim::control::set_paired(std::nullopt);
  EXPECT_TRUE(bt::take_paired(apex_macos_paired_bluetooth_json()).empty());
}

// Device names come from the air and from the system's pairing list as any
// bytes: one that is not UTF-8 is written with U+FFFD, the rest as they are.
TEST_F(NativesTest, NamesThatAreNotUtf8AreReplacedNotTheWholeAnswer) {
  const std::string kReplaced = "\xef\xbf\xbd";
  sim::control::set_paired(std::vector<sim::PairedEntry>{
      {true, "aa:bb:cc:dd:ee:01", "Caf\xe9 Watch", true, -60},
      {true, "aa:bb:cc:dd:ee:02", "Phone", false, -60},
  });
  EXPECT_EQ(bt::take_paired(apex_macos_paired_bluetooth_json()),
            (std::vector<bt::PairedDevice>{
                {"AA:BB:CC:DD:EE:01", "Caf" + kReplaced + " Watch", true, -60},
                {"AA:BB:CC:DD:EE:02", "Phone", false, std::nullopt},
            }));

  listening();
  hear("p1", "Tag \xf0\x9f", -60);
  hear("p2", "Keys", -61);
  const auto heard = poll(true);
  EXPECT_EQ(heard.state, ListenState::kOn);
  EXPECT_EQ(samples_of(heard, "Tag " + kReplaced), (std::vector<bt::Sample>{{0, -60}}));
  EXPECT_EQ(samples_of(heard, "Keys"), (std::vector<bt::Sample>{{0, -61}}));
}

}  // namespace
