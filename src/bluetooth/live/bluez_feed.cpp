#include "src/bluetooth/live/bluez_feed.h"

#include <gio/gio.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

#include "macsim/bluetooth.h"

namespace hushcurtain_apex_lib::apex_platform::bluetooth {

namespace sim = macsim::bluetooth;

namespace {

constexpr const char* kBluez = "org.bluez";
constexpr const char* kAdapterIface = "org.bluez.Adapter1";
constexpr const char* kDeviceIface = "org.bluez.Device1";
constexpr int kCallTimeoutMs = 5000;

// Properties whose change means BlueZ heard the device advertise.
bool is_advertisement_property(const char* name) {
  static constexpr const char* kNames[] = {"RSSI", "ManufacturerData", "ServiceData", "TxPower",
                                           "AdvertisingData"};
  return std::any_of(std::begin(kNames), std::end(kNames),
                     [&](const char* n) { return g_strcmp0(n, name) == 0; });
}

// A cached property of a proxy, owned.
struct Property {
  explicit Property(GDBusProxy* proxy, const char* name)
      : value(proxy ? g_dbus_proxy_get_cached_property(proxy, name) : nullptr) {}
  ~Property() {
    if (value) g_variant_unref(value);
  }
  Property(const Property&) = delete;
  Property& operator=(const Property&) = delete;

  std::optional<std::string> text() const {
    if (!value || !g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) return std::nullopt;
    return std::string(g_variant_get_string(value, nullptr));
  }
  bool flag() const {
    return value && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) &&
           g_variant_get_boolean(value);
  }
  std::optional<int> int16() const {
    if (!value || !g_variant_is_of_type(value, G_VARIANT_TYPE_INT16)) return std::nullopt;
    return g_variant_get_int16(value);
  }
  GVariant* value;
};

// The interface proxy of an object, owned (null when it lacks it).
struct InterfaceRef {
  InterfaceRef(GDBusObject* object, const char* iface)
      : proxy(G_DBUS_PROXY(g_dbus_object_get_interface(object, iface))) {}
  ~InterfaceRef() {
    if (proxy) g_object_unref(proxy);
  }
  InterfaceRef(const InterfaceRef&) = delete;
  InterfaceRef& operator=(const InterfaceRef&) = delete;
  GDBusProxy* proxy;
};

// What the scan hook shares with the loop; outlives the feed while a hook
// call is under way.
struct HookTarget {
  GMainContext* context;
  std::atomic<bool> scanning{false};
  std::atomic<BluezFeed::Loop*> loop{nullptr};
  ~HookTarget() { g_main_context_unref(context); }
};

}  // namespace

struct BluezFeed::Loop {
  std::string bus_address;
  GMainContext* context = g_main_context_new();
  GMainLoop* main_loop = g_main_loop_new(context, FALSE);
  std::shared_ptr<HookTarget> hook = std::make_shared<HookTarget>();
  std::thread thread;
  // Feed thread only.
  GDBusConnection* connection = nullptr;
  GDBusObjectManager* manager = nullptr;
  std::string discovering_on;  // adapter path; empty: not discovering
  std::optional<sim::ManagerState> fed_state;

  Loop() { hook->context = g_main_context_ref(context); }
  ~Loop() {
    g_main_loop_unref(main_loop);
    g_main_context_unref(context);
  }

  void run() {
    g_main_context_push_thread_default(context);
    connect();
    g_main_loop_run(main_loop);
    disconnect();
    g_main_context_pop_thread_default(context);
  }

  void connect() {
    GError* error = nullptr;
    if (bus_address.empty()) {
      connection = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    } else {
      connection = g_dbus_connection_new_for_address_sync(
          bus_address.c_str(),
          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, &error);
    }
    if (connection != nullptr) {
      // Follows bluetoothd as it comes and goes.
      manager = g_dbus_object_manager_client_new_sync(
          connection, G_DBUS_OBJECT_MANAGER_CLIENT_FLAGS_DO_NOT_AUTO_START, kBluez, "/", nullptr,
          nullptr, nullptr, nullptr, &error);
    }
    if (error != nullptr) g_error_free(error);
    if (manager != nullptr) {
      g_signal_connect(manager, "object-added", G_CALLBACK(on_object_added), this);
      g_signal_connect(manager, "object-removed", G_CALLBACK(on_changed), this);
      g_signal_connect(manager, "interface-added", G_CALLBACK(on_interface_added), this);
      g_signal_connect(manager, "interface-removed", G_CALLBACK(on_interface_removed), this);
      g_signal_connect(manager, "interface-proxy-properties-changed",
                       G_CALLBACK(on_properties_changed), this);
    }
    hook->loop.store(this);
    std::weak_ptr<HookTarget> weak = hook;
    sim::control::set_scan_hook([weak](bool scanning) {
      auto target = weak.lock();
      if (!target) return;
      target->scanning.store(scanning);
      g_main_context_invoke_full(target->context, G_PRIORITY_DEFAULT, &Loop::on_scan_wanted,
                                 new std::shared_ptr<HookTarget>(target), &Loop::drop_target);
    });
    // A scan may already run.
    hook->scanning.store(sim::control::any_scanning());
    refresh();
  }

  void disconnect() {
    sim::control::set_scan_hook(nullptr);
    hook->loop.store(nullptr);
    if (manager != nullptr) {
      g_signal_handlers_disconnect_by_data(manager, this);
      g_object_unref(manager);
    }
    if (connection != nullptr) g_object_unref(connection);
  }

  // On the feed's loop, the one thread that dispatches its context; the loop
  // pointer is cleared there too, after the loop stops.
  static gboolean on_scan_wanted(gpointer data) {
    auto& target = *static_cast<std::shared_ptr<HookTarget>*>(data);
    if (Loop* loop = target->loop.load()) loop->refresh();
    return G_SOURCE_REMOVE;
  }
  static void drop_target(gpointer data) { delete static_cast<std::shared_ptr<HookTarget>*>(data); }

  std::vector<GDBusObject*> sorted_objects(GList* list) const {
    std::vector<GDBusObject*> objects;
    for (GList* l = list; l != nullptr; l = l->next) objects.push_back(G_DBUS_OBJECT(l->data));
    std::sort(objects.begin(), objects.end(), [](GDBusObject* a, GDBusObject* b) {
      return g_strcmp0(g_dbus_object_get_object_path(a), g_dbus_object_get_object_path(b)) < 0;
    });
    return objects;
  }

  // The state, the paired list and discovery, read again from BlueZ.
  void refresh() {
    GList* list = manager ? g_dbus_object_manager_get_objects(manager) : nullptr;
    std::optional<std::string> first_adapter;
    std::optional<std::string> powered_adapter;
    std::vector<sim::PairedEntry> paired;
    for (GDBusObject* object : sorted_objects(list)) {
      const std::string path = g_dbus_object_get_object_path(object);
      InterfaceRef adapter(object, kAdapterIface);
      if (adapter.proxy) {
        if (!first_adapter) first_adapter = path;
        if (!powered_adapter && Property(adapter.proxy, "Powered").flag()) powered_adapter = path;
      }
      InterfaceRef device(object, kDeviceIface);
      if (device.proxy && Property(device.proxy, "Paired").flag()) {
        sim::PairedEntry entry;
        entry.address = Property(device.proxy, "Address").text();
        entry.name = Property(device.proxy, "Name").text();
        entry.connected = Property(device.proxy, "Connected").flag();
        const auto rssi = Property(device.proxy, "RSSI").int16();
        entry.raw_rssi = rssi && *rssi >= -128 && *rssi <= 127 ? static_cast<std::int8_t>(*rssi)
                                                               : std::int8_t{127};
        paired.push_back(std::move(entry));
      }
    }
    g_list_free_full(list, g_object_unref);

    const sim::ManagerState state = !first_adapter    ? sim::ManagerState::kUnsupported
                                    : powered_adapter ? sim::ManagerState::kPoweredOn
                                                      : sim::ManagerState::kPoweredOff;
    if (fed_state != state) {
      fed_state = state;
      sim::control::set_state(state);
    }
    sim::control::set_paired(std::move(paired));
    follow_scan(powered_adapter.value_or(""));
  }

  // Discovery runs on the powered adapter while a central scans.
  void follow_scan(const std::string& powered_adapter) {
    const std::string wanted = hook->scanning.load() ? powered_adapter : std::string();
    if (wanted == discovering_on) return;
    if (!discovering_on.empty()) call_adapter(discovering_on, "StopDiscovery", nullptr);
    discovering_on = wanted;
    if (wanted.empty()) return;
    GVariantBuilder filter;
    g_variant_builder_init(&filter, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&filter, "{sv}", "Transport", g_variant_new_string("le"));
    g_variant_builder_add(&filter, "{sv}", "DuplicateData", g_variant_new_boolean(TRUE));
    call_adapter(wanted, "SetDiscoveryFilter", g_variant_new("(a{sv})", &filter));
    call_adapter(wanted, "StartDiscovery", nullptr);
  }

  // Calls in order on the one connection; the replies do not matter (a
  // refusal leaves nothing heard, which the guard treats as absence).
  void call_adapter(const std::string& path, const char* method, GVariant* args) {
    g_dbus_connection_call(connection, kBluez, path.c_str(), kAdapterIface, method, args, nullptr,
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, nullptr,
                           nullptr);
  }

  // One advertisement of the device, when discovery runs.
  void heard(GDBusProxy* device, const char* object_path) {
    if (discovering_on.empty()) return;
    const auto rssi = Property(device, "RSSI").int16();
    if (!rssi) return;
    sim::control::advertise({object_path, Property(device, "Name").text()}, {}, *rssi);
  }

  static void on_changed(GDBusObjectManager*, GDBusObject*, gpointer self) {
    static_cast<Loop*>(self)->refresh();
  }
  static void on_object_added(GDBusObjectManager*, GDBusObject* object, gpointer self) {
    auto* loop = static_cast<Loop*>(self);
    loop->refresh();
    InterfaceRef device(object, kDeviceIface);
    if (device.proxy) loop->heard(device.proxy, g_dbus_object_get_object_path(object));
  }
  static void on_interface_added(GDBusObjectManager*, GDBusObject* object, GDBusInterface* iface,
                                 gpointer self) {
    auto* loop = static_cast<Loop*>(self);
    loop->refresh();
    GDBusProxy* proxy = G_DBUS_PROXY(iface);
    if (g_strcmp0(g_dbus_proxy_get_interface_name(proxy), kDeviceIface) == 0) {
      loop->heard(proxy, g_dbus_object_get_object_path(object));
    }
  }
  static void on_interface_removed(GDBusObjectManager*, GDBusObject*, GDBusInterface*,
                                   gpointer self) {
    static_cast<Loop*>(self)->refresh();
  }
  static void on_properties_changed(GDBusObjectManagerClient*, GDBusObjectProxy* object,
                                    GDBusProxy* proxy, GVariant* changed, GStrv, gpointer self) {
    auto* loop = static_cast<Loop*>(self);
    loop->refresh();
    if (g_strcmp0(g_dbus_proxy_get_interface_name(proxy), kDeviceIface) != 0) return;
    GVariantIter iter;
    const char* name = nullptr;
    GVariant* value = nullptr;
    bool advertised = false;
    g_variant_iter_init(&iter, changed);
    while (g_variant_iter_next(&iter, "{&sv}", &name, &value)) {
      advertised = advertised || is_advertisement_property(name);
      g_variant_unref(value);
    }
    if (advertised) loop->heard(proxy, g_dbus_object_get_object_path(G_DBUS_OBJECT(object)));
  }
};

BluezFeed::BluezFeed(std::unique_ptr<Loop> loop) : loop_(std::move(loop)) {}

std::unique_ptr<BluezFeed> BluezFeed::start(std::string bus_address) {
  auto loop = std::make_unique<Loop>();
  loop->bus_address = std::move(bus_address);
  Loop* raw = loop.get();
  loop->thread = std::thread([raw] { raw->run(); });
  return std::unique_ptr<BluezFeed>(new BluezFeed(std::move(loop)));
}

BluezFeed::~BluezFeed() {
  g_main_context_invoke(
      loop_->context,
      [](gpointer main_loop) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(main_loop));
        return G_SOURCE_REMOVE;
      },
      loop_->main_loop);
  loop_->thread.join();
}

}  // namespace hushcurtain_apex_lib::apex_platform::bluetooth
