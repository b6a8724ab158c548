#include "macsim/bluetooth.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "internal.h"

namespace macsim::bluetooth {

struct CentralManager::Impl {
  std::weak_ptr<CentralDelegate> delegate;
  std::shared_ptr<dispatch::SerialQueue> queue;
  std::weak_ptr<CentralManager> self;
  // Guarded by the world's mutex.
  ManagerState state = ManagerState::kUnknown;
  bool scanning = false;
  bool allow_duplicates = false;
  std::set<std::string> reported;  // peripherals of this scan, without duplicates
};

namespace {

struct World {
  std::mutex mutex;
  ManagerState system = ManagerState::kUnsupported;
  std::vector<std::weak_ptr<CentralManager::Impl>> centrals;
  std::function<void(bool)> scan_hook;
  bool hook_told_scanning = false;
  std::uint64_t scans_started = 0;
  std::optional<bool> last_allow_duplicates;
  std::optional<std::vector<PairedEntry>> paired;
};

World& world() {
  static World w;
  return w;
}

std::vector<std::shared_ptr<CentralManager::Impl>> live(World& w) {
  std::vector<std::shared_ptr<CentralManager::Impl>> out;
  std::erase_if(w.centrals, [](const auto& c) { return c.expired(); });
  for (const auto& c : w.centrals) {
    if (auto impl = c.lock()) out.push_back(std::move(impl));
  }
  return out;
}

// Tells the hook when scanning anywhere began or ended. Call without the
// world's mutex.
void tell_scan_hook() {
  World& w = world();
  std::function<void(bool)> hook;
  bool scanning = false;
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    for (const auto& c : live(w)) scanning = scanning || c->scanning;
    if (!w.scan_hook || scanning == w.hook_told_scanning) return;
    w.hook_told_scanning = scanning;
    hook = w.scan_hook;
  }
  hook(scanning);
}

// Runs on the central's queue: it takes `state` and reports it.
void report_state(const std::shared_ptr<CentralManager::Impl>& impl, ManagerState state) {
  {
    std::lock_guard<std::mutex> lock(world().mutex);
    impl->state = state;
    if (state != ManagerState::kPoweredOn) impl->scanning = false;
  }
  tell_scan_hook();
  auto central = impl->self.lock();
  auto delegate = impl->delegate.lock();
  if (central && delegate) delegate->central_did_update_state(*central);
}

}  // namespace

std::shared_ptr<CentralManager> CentralManager::create(
    std::weak_ptr<CentralDelegate> delegate, std::shared_ptr<dispatch::SerialQueue> queue) {
  auto impl = std::make_shared<Impl>();
  impl->delegate = std::move(delegate);
  impl->queue = std::move(queue);
  std::shared_ptr<CentralManager> central(new CentralManager(impl));
  impl->self = central;
  World& w = world();
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    w.centrals.push_back(impl);
  }
  // The first report: whatever the system's state is when it runs.
  impl->queue->async([impl] {
    ManagerState now;
    {
      std::lock_guard<std::mutex> lock(world().mutex);
      now = world().system;
    }
    report_state(impl, now);
  });
  return central;
}

CentralManager::~CentralManager() {
  {
    std::lock_guard<std::mutex> lock(world().mutex);
    impl_->scanning = false;
  }
  tell_scan_hook();
}

ManagerState CentralManager::state() const {
  std::lock_guard<std::mutex> lock(world().mutex);
  return impl_->state;
}

bool CentralManager::is_scanning() const {
  std::lock_guard<std::mutex> lock(world().mutex);
  return impl_->scanning;
}

void CentralManager::scan_for_peripherals(bool allow_duplicates) {
  {
    World& w = world();
    std::lock_guard<std::mutex> lock(w.mutex);
    if (impl_->state != ManagerState::kPoweredOn) return;  // the system refuses
    impl_->scanning = true;
    impl_->allow_duplicates = allow_duplicates;
    impl_->reported.clear();
    ++w.scans_started;
    w.last_allow_duplicates = allow_duplicates;
  }
  tell_scan_hook();
}

void CentralManager::stop_scan() {
  {
    std::lock_guard<std::mutex> lock(world().mutex);
    impl_->scanning = false;
  }
  tell_scan_hook();
}

std::optional<std::vector<PairedEntry>> paired_devices() {
  std::lock_guard<std::mutex> lock(world().mutex);
  return world().paired;
}

namespace control {

void set_state(ManagerState state) {
  std::vector<std::shared_ptr<CentralManager::Impl>> centrals;
  {
    World& w = world();
    std::lock_guard<std::mutex> lock(w.mutex);
    w.system = state;
    centrals = live(w);
  }
  for (const auto& impl : centrals) {
    impl->queue->async([impl, state] { report_state(impl, state); });
  }
}

ManagerState state() {
  std::lock_guard<std::mutex> lock(world().mutex);
  return world().system;
}

void advertise(const Peripheral& peripheral, const Advertisement& advertisement, int rssi) {
  std::vector<std::shared_ptr<CentralManager::Impl>> centrals;
  {
    std::lock_guard<std::mutex> lock(world().mutex);
    centrals = live(world());
  }
  for (const auto& impl : centrals) {
    impl->queue->sync([&] {
      {
        std::lock_guard<std::mutex> lock(world().mutex);
        if (!impl->scanning) return;
        const bool first = impl->reported.insert(peripheral.identifier).second;
        if (!impl->allow_duplicates && !first) return;
      }
      auto central = impl->self.lock();
      auto delegate = impl->delegate.lock();
      if (central && delegate) {
        delegate->central_did_discover(*central, peripheral, advertisement, rssi);
      }
    });
  }
}

void settle() {
  std::vector<std::shared_ptr<CentralManager::Impl>> centrals;
  {
    std::lock_guard<std::mutex> lock(world().mutex);
    centrals = live(world());
  }
  for (const auto& impl : centrals) impl->queue->sync([] {});
}

std::size_t live_centrals() {
  std::lock_guard<std::mutex> lock(world().mutex);
  return live(world()).size();
}

bool any_scanning() {
  std::lock_guard<std::mutex> lock(world().mutex);
  for (const auto& c : live(world())) {
    if (c->scanning) return true;
  }
  return false;
}

std::uint64_t scans_started() {
  std::lock_guard<std::mutex> lock(world().mutex);
  return world().scans_started;
}

std::optional<bool> last_scan_allows_duplicates() {
  std::lock_guard<std::mutex> lock(world().mutex);
  return world().last_allow_duplicates;
}

void set_scan_hook(std::function<void(bool scanning)> hook) {
  std::lock_guard<std::mutex> lock(world().mutex);
  world().scan_hook = std::move(hook);
  world().hook_told_scanning = false;
}

void set_paired(std::optional<std::vector<PairedEntry>> devices) {
  std::lock_guard<std::mutex> lock(world().mutex);
  world().paired = std::move(devices);
}

}  // namespace control
}  // namespace macsim::bluetooth

namespace macsim::detail {
// Centrals belong to their code and stay; they learn the reset state.
void reset_bluetooth() {
  bluetooth::control::set_scan_hook(nullptr);
  {
    std::lock_guard<std::mutex> lock(bluetooth::world().mutex);
    bluetooth::world().scans_started = 0;
    bluetooth::world().last_allow_duplicates.reset();
    bluetooth::world().paired.reset();
  }
  bluetooth::control::set_state(bluetooth::ManagerState::kUnsupported);
}
}  // namespace macsim::detail
