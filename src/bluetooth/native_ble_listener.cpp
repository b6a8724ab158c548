// The BLE advertisement listener on CoreBluetooth: once asked to listen it
// scans every advertisement around (duplicates included) and keeps, per
// trimmed advertised name, the RSSI samples of the last 30 s. All its state
// lives on one serial queue, where the central also reports; a poll runs
// there synchronously.
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/native/utf8.h"
#include "core/util/unicode.h"
#include "macsim/bluetooth.h"
#include "macsim/bundle.h"
#include "macsim/clock.h"
#include "macsim/dispatch_queue.h"
#include "macsim/processes.h"
#include "src/appwin/own_bundle.h"
#include "src/bluetooth/apex_macos_bluetooth.h"
#include "src/bluetooth/native_bluetooth.h"

namespace hushcurtain_apex_lib::apex_platform::bluetooth::native {

namespace cb = macsim::bluetooth;

namespace {

constexpr double kWindowS = 30.0;
constexpr int kLowestRssi = -126;
constexpr int kHighestRssi = -1;
constexpr const char* kQueueLabel = "com.hushcurtain.apex.ble";

struct HeardSample {
  double time_s;  // wall clock, seconds since the epoch
  int rssi;
};
using SampleList = std::vector<HeardSample>;

class CurtainBleListener : public cb::CentralDelegate {
 public:
  CurtainBleListener() : queue_(macsim::dispatch::SerialQueue::create(kQueueLabel)) {}

  macsim::dispatch::SerialQueue& queue() { return *queue_; }

  // On the queue.
  void set_listening(bool wanted, const std::shared_ptr<CurtainBleListener>& self) {
    wanted_ = wanted;
    if (wanted && !central_) {
      // Scanning starts from the central's first state report.
      central_ = cb::CentralManager::create(self, queue_);
      return;
    }
    follow();
  }

  void central_did_update_state(cb::CentralManager&) override { follow(); }

  void central_did_discover(cb::CentralManager&, const cb::Peripheral& peripheral,
                            const cb::Advertisement& advertisement, int rssi) override {
    if (rssi < kLowestRssi || rssi > kHighestRssi) return;  // 127: not available
    // The peripheral's own name, even an empty one, comes first.
    const std::optional<std::string>& raw =
        peripheral.name ? peripheral.name : advertisement.local_name;
    if (!raw) return;
    const std::string name(curtain_core::util::trim_white_space(*raw));
    if (name.empty()) return;
    const double t = macsim::clock::wall_time_s();
    SampleList& list = heard_[name];
    list.push_back({t, rssi});
    forget_before(t - kWindowS, list);
  }

  nlohmann::json snapshot() {
    const double now = macsim::clock::wall_time_s();
    nlohmann::json devices = nlohmann::json::array();
    for (auto it = heard_.begin(); it != heard_.end();) {
      forget_before(now - kWindowS, it->second);
      if (it->second.empty()) {
        it = heard_.erase(it);
        continue;
      }
      nlohmann::json samples = nlohmann::json::array();
      for (const auto& s : it->second) {
        const auto age = static_cast<std::int64_t>((now - s.time_s) * 1000.0);
        samples.push_back({age > 0 ? age : 0, s.rssi});
      }
      devices.push_back({{"name", it->first}, {"samples", std::move(samples)}});
      ++it;
    }
    return {{"state", state_name()}, {"devices", std::move(devices)}};
  }

 private:
  void follow() {
    if (!central_) return;
    if (wanted_ && central_->state() == cb::ManagerState::kPoweredOn) {
      if (!central_->is_scanning()) central_->scan_for_peripherals(/*allow_duplicates=*/true);
      return;
    }
    if (central_->is_scanning()) central_->stop_scan();
    // No sample outlives a pause of listening or of Bluetooth.
    heard_.clear();
  }

  // Drops the leading run older than the cut-off; the list is in time order,
  // so a sample from a clock set back stops the cut and keeps what follows.
  static void forget_before(double cutoff_s, SampleList& list) {
    auto first_kept = list.begin();
    while (first_kept != list.end() && first_kept->time_s < cutoff_s) ++first_kept;
    list.erase(list.begin(), first_kept);
  }

  const char* state_name() const {
    if (!central_) return "idle";
    switch (central_->state()) {
      case cb::ManagerState::kUnsupported:
        return "unsupported";
      case cb::ManagerState::kUnauthorized:
        return "unauthorized";
      case cb::ManagerState::kPoweredOff:
        return "off";
      case cb::ManagerState::kPoweredOn:
        return wanted_ ? "on" : "idle";
      default:
        return "starting";
    }
  }

  std::shared_ptr<macsim::dispatch::SerialQueue> queue_;
  std::shared_ptr<cb::CentralManager> central_;
  std::map<std::string, SampleList> heard_;
  bool wanted_ = false;
};

std::mutex g_listener_mutex;
std::shared_ptr<CurtainBleListener> g_listener;

std::shared_ptr<CurtainBleListener> shared_listener() {
  std::lock_guard<std::mutex> lock(g_listener_mutex);
  if (!g_listener) g_listener = std::make_shared<CurtainBleListener>();
  return g_listener;
}

}  // namespace

bool may_use_bluetooth() {
  const auto why = macsim::bundle::info_value("NSBluetoothAlwaysUsageDescription");
  const auto* text = why ? std::get_if<std::string>(&*why) : nullptr;
  if (text == nullptr || text->empty()) return false;
  const std::int32_t own = macsim::processes::own_pid();
  if (const auto responsible = macsim::processes::responsible_pid_for(own)) {
    return *responsible == own;
  }
  return macsim::bundle::main_bundle_path().ends_with(".app");
}

namespace testing {
void reset_shared_listener() {
  std::shared_ptr<CurtainBleListener> old;
  {
    std::lock_guard<std::mutex> lock(g_listener_mutex);
    old = std::move(g_listener);
  }
  if (!old) return;
  // Its central goes on its own queue, behind any report still queued.
  old->queue().sync([&] { old->set_listening(false, old); });
}
}  // namespace testing

}  // namespace hushcurtain_apex_lib::apex_platform::bluetooth::native

extern "C" char* apex_macos_ble_listen_json(int listen) {
  namespace native = hushcurtain_apex_lib::apex_platform::bluetooth::native;
  nlohmann::json answer;
  if (listen != 0 && !native::may_use_bluetooth()) {
    answer = {{"state", "needs_own_app"}, {"devices", nlohmann::json::array()}};
  } else {
    auto listener = native::shared_listener();
    listener->queue().sync([&] {
      listener->set_listening(listen != 0, listener);
      answer = listener->snapshot();
    });
  }
  return curtain_native::heap_json_text(answer);
}
