// The BlueZ feed against python-dbusmock's BlueZ template on a private bus
// that each test starts, read back through the Bluetooth natives.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

#include "macsim/bluetooth.h"
#include "macsim/bundle.h"
#include "macsim/processes.h"
#include "macsim/world.h"
#include "src/bluetooth/answers.h"
#include "src/bluetooth/apex_macos_bluetooth.h"
#include "src/bluetooth/live/bluez_feed.h"
#include "src/bluetooth/native_bluetooth.h"

namespace {

using namespace std::chrono_literals;
namespace bt = hushcurtain_apex_lib::apex_platform::bluetooth;
using bt::ListenState;

constexpr const char* kPhone = "AA:BB:CC:DD:EE:01";
constexpr const char* kPhonePath = "/org/bluez/hci0/dev_AA_BB_CC_DD_EE_01";
constexpr const char* kAdapterPath = "/org/bluez/hci0";

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

void stop(GSubprocess*& process) {
  if (process == nullptr) return;
  g_subprocess_send_signal(process, SIGTERM);
  g_subprocess_wait(process, nullptr, nullptr);
  g_object_unref(process);
  process = nullptr;
}

class BluezFeedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    macsim::reset();
    bt::native::testing::reset_shared_listener();
    macsim::bundle::control::set_info_value("NSBluetoothAlwaysUsageDescription",
                                            std::string("Away lock"));
    macsim::processes::control::set_responsible_pid(macsim::processes::own_pid());

    GError* error = nullptr;
    daemon_ = g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error, "dbus-daemon", "--session",
                               "--nofork", "--print-address", nullptr);
    ASSERT_NE(daemon_, nullptr) << error->message;
    daemon_out_ = g_data_input_stream_new(g_subprocess_get_stdout_pipe(daemon_));
    char* line = g_data_input_stream_read_line(daemon_out_, nullptr, nullptr, &error);
    ASSERT_NE(line, nullptr);
    address_ = line;
    g_free(line);
    bus_ = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    ASSERT_NE(bus_, nullptr) << error->message;
  }

  void TearDown() override {
    feed_.reset();
    stop(mock_);
    if (bus_ != nullptr) g_object_unref(bus_);
    if (daemon_out_ != nullptr) g_object_unref(daemon_out_);
    stop(daemon_);
    bt::native::testing::reset_shared_listener();
    macsim::reset();
  }

  void start_mock() {
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_SILENCE);
    g_subprocess_launcher_setenv(launcher, "DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), TRUE);
    GError* error = nullptr;
    mock_ = g_subprocess_launcher_spawn(launcher, &error, "/usr/bin/python3", "-m", "dbusmock",
                                        "--template", "bluez5", nullptr);
    g_object_unref(launcher);
    ASSERT_NE(mock_, nullptr) << error->message;
    ASSERT_TRUE(eventually([&] { return bluez_present(); }, 20s));
  }

  bool bluez_present() {
    GVariant* reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "NameHasOwner", g_variant_new("(s)", "org.bluez"));
    if (reply == nullptr) return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
  }

  GVariant* call(const char* name, const char* path, const char* iface, const char* method,
                 GVariant* args) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus_, name, path, iface, method, args, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (error != nullptr) {
      ADD_FAILURE() << method << ": " << error->message;
      g_error_free(error);
    }
    return reply;
  }
  void mock(const char* method, GVariant* args) {
    if (GVariant* r = call("org.bluez", "/", "org.bluez.Mock", method, args)) g_variant_unref(r);
  }
  // Sets properties of a mocked object, with the signal BlueZ would send.
  void update(const char* path, const char* iface, const char* property, GVariant* value) {
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&props, "{sv}", property, value);
    if (GVariant* r = call("org.bluez", path, "org.freedesktop.DBus.Mock", "UpdateProperties",
                           g_variant_new("(sa{sv})", iface, &props))) {
      g_variant_unref(r);
    }
  }
  bool discovering() {
    GVariant* reply = call("org.bluez", kAdapterPath, "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", "org.bluez.Adapter1", "Discovering"));
    if (reply == nullptr) return false;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    const bool on = g_variant_get_boolean(value);
    g_variant_unref(value);
    g_variant_unref(reply);
    return on;
  }

  static bt::Heard poll() { return bt::take_heard(apex_macos_ble_listen_json(1)); }
  static bool polls(ListenState state) {
    return eventually([&] { return poll().state == state; });
  }
  static std::vector<std::int32_t> rssi_heard(const std::string& name) {
    for (const auto& d : poll().devices) {
      if (d.name != name) continue;
      std::vector<std::int32_t> out;
      for (const auto& s : d.samples) out.push_back(s.rssi_dbm);
      return out;
    }
    return {};
  }
  static std::vector<bt::PairedDevice> paired() {
    return bt::take_paired(apex_macos_paired_bluetooth_json());
  }

  GSubprocess* daemon_ = nullptr;
  GDataInputStream* daemon_out_ = nullptr;
  GSubprocess* mock_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  std::string address_;
  std::unique_ptr<bt::BluezFeed> feed_;
};

TEST_F(BluezFeedTest, WithoutBluezBluetoothIsUnsupported) {
  namespace sim = macsim::bluetooth;
  sim::control::set_state(sim::ManagerState::kPoweredOn);
  poll();
  ASSERT_TRUE(polls(ListenState::kOn));
  feed_ = bt::BluezFeed::start(address_);  // a bus without org.bluez
  EXPECT_TRUE(polls(ListenState::kUnsupported));
  feed_.reset();
  sim::control::set_state(sim::ManagerState::kPoweredOn);
  ASSERT_TRUE(polls(ListenState::kOn));
  feed_ = bt::BluezFeed::start("unix:path=/nonexistent/bus");
  EXPECT_TRUE(polls(ListenState::kUnsupported));
  EXPECT_TRUE(paired().empty());
}

TEST_F(BluezFeedTest, AdapterPowerDiscoveryAndAdvertisements) {
  start_mock();
  feed_ = bt::BluezFeed::start(address_);
  poll();
  EXPECT_TRUE(polls(ListenState::kUnsupported));  // BlueZ without an adapter

  mock("AddAdapter", g_variant_new("(ss)", "hci0", "Desk"));
  ASSERT_TRUE(polls(ListenState::kOn));
  ASSERT_TRUE(eventually([&] { return discovering(); }));

  // A device appears with its name and RSSI, then its RSSI changes.
  mock("AddDevice", g_variant_new("(sss)", "hci0", kPhone, "Ann's Phone"));
  ASSERT_TRUE(eventually([&] { return rssi_heard("Ann's Phone") == std::vector<int>{-79}; }));
  update(kPhonePath, "org.bluez.Device1", "RSSI", g_variant_new_int16(-55));
  EXPECT_TRUE(eventually([&] { return rssi_heard("Ann's Phone") == std::vector<int>{-79, -55}; }));

  // Powered off and on: off, nothing heard; on again, discovery resumes.
  update(kAdapterPath, "org.bluez.Adapter1", "Powered", g_variant_new_boolean(FALSE));
  EXPECT_TRUE(polls(ListenState::kOff));
  EXPECT_TRUE(poll().devices.empty());
  update(kAdapterPath, "org.bluez.Adapter1", "Discovering", g_variant_new_boolean(FALSE));
  update(kAdapterPath, "org.bluez.Adapter1", "Powered", g_variant_new_boolean(TRUE));
  EXPECT_TRUE(polls(ListenState::kOn));
  EXPECT_TRUE(eventually([&] { return discovering(); }));

  // Listening off: discovery stops.
  apex_macos_ble_listen_json(0);
  EXPECT_TRUE(eventually([&] { return !discovering(); }));
}

TEST_F(BluezFeedTest, PairedDeviceConnectsAndBluezGoes) {
  start_mock();
  mock("AddAdapter", g_variant_new("(ss)", "hci0", "Desk"));
  mock("AddDevice", g_variant_new("(sss)", "hci0", kPhone, "Ann's Phone"));
  feed_ = bt::BluezFeed::start(address_);
  EXPECT_TRUE(eventually([&] {
    return macsim::bluetooth::control::state() == macsim::bluetooth::ManagerState::kPoweredOn;
  }));
  EXPECT_TRUE(paired().empty());  // known, not paired

  mock("PairDevice", g_variant_new("(ssi)", "hci0", kPhone, 5898764));
  ASSERT_TRUE(eventually([&] { return paired().size() == 1; }));
  EXPECT_EQ(paired()[0], (bt::PairedDevice{kPhone, "Ann's Phone", false, std::nullopt}));

  mock("ConnectDevice", g_variant_new("(ss)", "hci0", kPhone));
  EXPECT_TRUE(eventually([&] {
    const auto p = paired();
    return p.size() == 1 && p[0] == bt::PairedDevice{kPhone, "Ann's Phone", true, -79};
  }));

  // bluetoothd goes away: no Bluetooth, no paired devices.
  stop(mock_);
  poll();
  EXPECT_TRUE(polls(ListenState::kUnsupported));
  EXPECT_TRUE(paired().empty());
}

}  // namespace
