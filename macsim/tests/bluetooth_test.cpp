// macsim's Bluetooth: centrals report on their queue, scans with and
// without duplicates, power changes, the scan hook; and the wall clock.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "macsim/bluetooth.h"
#include "macsim/clock.h"
#include "macsim/dispatch_queue.h"
#include "macsim/world.h"

namespace {

namespace bt = macsim::bluetooth;
using bt::ManagerState;

class Recorder : public bt::CentralDelegate {
 public:
  explicit Recorder(std::shared_ptr<macsim::dispatch::SerialQueue> queue)
      : queue_(std::move(queue)) {}
  void central_did_update_state(bt::CentralManager& central) override {
    std::lock_guard<std::mutex> lock(mutex_);
    states.push_back(central.state());
    on_queue = on_queue && queue_->is_current();
  }
  void central_did_discover(bt::CentralManager&, const bt::Peripheral& p,
                            const bt::Advertisement& a, int rssi) override {
    std::lock_guard<std::mutex> lock(mutex_);
    heard.push_back(p.name.value_or(a.local_name.value_or("?")) + ":" + std::to_string(rssi));
    on_queue = on_queue && queue_->is_current();
  }

  std::vector<ManagerState> states;
  std::vector<std::string> heard;
  bool on_queue = true;

 private:
  std::mutex mutex_;
  std::shared_ptr<macsim::dispatch::SerialQueue> queue_;
};

class BluetoothTest : public ::testing::Test {
 protected:
  void SetUp() override { macsim::reset(); }
  void TearDown() override {
    central_.reset();
    macsim::reset();
  }
  void make_central() {
    central_ = bt::CentralManager::create(recorder_, queue_);
    bt::control::settle();
  }
  std::shared_ptr<macsim::dispatch::SerialQueue> queue_ =
      macsim::dispatch::SerialQueue::create("test.ble");
  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>(queue_);
  std::shared_ptr<bt::CentralManager> central_;
};

TEST_F(BluetoothTest, StateReportsArriveOnTheQueue) {
  bt::control::set_state(ManagerState::kPoweredOff);
  std::promise<void> gate;
  queue_->async([held = gate.get_future().share()] { held.wait(); });  // the queue is busy
  central_ = bt::CentralManager::create(recorder_, queue_);
  EXPECT_EQ(central_->state(), ManagerState::kUnknown);  // until its first report
  gate.set_value();
  bt::control::settle();
  bt::control::set_state(ManagerState::kPoweredOn);
  bt::control::settle();
  EXPECT_EQ(recorder_->states,
            (std::vector<ManagerState>{ManagerState::kPoweredOff, ManagerState::kPoweredOn}));
  EXPECT_TRUE(recorder_->on_queue);
}

TEST_F(BluetoothTest, ScansWithAndWithoutDuplicates) {
  bt::control::set_state(ManagerState::kPoweredOn);
  make_central();
  std::vector<bool> hook;
  bt::control::set_scan_hook([&](bool scanning) { hook.push_back(scanning); });

  bt::control::advertise({"p1", "Phone"}, {}, -60);  // not scanning yet
  central_->scan_for_peripherals(false);
  bt::control::advertise({"p1", "Phone"}, {}, -61);
  bt::control::advertise({"p1", "Phone"}, {}, -62);
  bt::control::advertise({"p2", std::nullopt}, {"Tag"}, -70);
  central_->scan_for_peripherals(true);
  bt::control::advertise({"p1", "Phone"}, {}, -63);
  bt::control::advertise({"p1", "Phone"}, {}, -64);
  EXPECT_EQ(recorder_->heard,
            (std::vector<std::string>{"Phone:-61", "Tag:-70", "Phone:-63", "Phone:-64"}));
  EXPECT_EQ(bt::control::last_scan_allows_duplicates(), true);

  // Powering off ends the scan; powered on again, a new scan is needed.
  bt::control::set_state(ManagerState::kPoweredOff);
  bt::control::settle();
  EXPECT_FALSE(central_->is_scanning());
  central_->scan_for_peripherals(true);  // refused while off
  EXPECT_FALSE(central_->is_scanning());
  EXPECT_EQ(hook, (std::vector<bool>{true, false}));
  EXPECT_EQ(bt::control::scans_started(), 2u);
}

TEST_F(BluetoothTest, PairedListAndWallClock) {
  EXPECT_FALSE(bt::paired_devices().has_value());
  bt::control::set_paired(std::vector<bt::PairedEntry>{{true, "AA", "Watch", true, -50}});
  ASSERT_TRUE(bt::paired_devices().has_value());
  EXPECT_EQ(bt::paired_devices()->at(0).name, "Watch");

  macsim::clock::control::set_wall_time_s(2000.5);
  EXPECT_EQ(macsim::clock::wall_time_s(), 2000.5);
  macsim::clock::control::set_wall_time_s(1000.0);  // set back
  EXPECT_EQ(macsim::clock::wall_time_s(), 1000.0);
  macsim::reset();
  EXPECT_GT(macsim::clock::wall_time_s(), 1.6e9);
  EXPECT_FALSE(bt::paired_devices().has_value());
}

TEST(SerialQueueTest, RunsInOrderAndSyncWaits) {
  auto queue = macsim::dispatch::SerialQueue::create("test.order");
  std::vector<int> order;
  for (int i = 0; i < 50; ++i) queue->async([&order, i] { order.push_back(i); });
  bool current = false;
  queue->sync([&] { current = queue->is_current(); });
  EXPECT_TRUE(current);
  EXPECT_FALSE(queue->is_current());
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
}

}  // namespace
