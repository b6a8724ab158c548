// The away-lock watcher over the real engine: scripted radio answers,
// clocks the test moves, and the engine's own lock.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "macsim/accessibility.h"
#include "macsim/session.h"
#include "src/bluetooth/away_lock.h"
#include "src/services/tests/services_world.h"

namespace {

using namespace std::chrono_literals;
namespace bt = hushcurtain_apex_lib::apex_services::bluetooth;
using bt::GuardState;
using bt::ListenState;
using curtain_core::util::MonotonicTime;
using sim_world::kDisplayA;
using sim_world::kDisplayB;

// The natives' answers scripted; the engine and the web views real.
class ScriptedPorts : public bt::SystemAwayLockPorts {
 public:
  using SystemAwayLockPorts::SystemAwayLockPorts;

  bt::Heard listen(bool wanted) override {
    listen_calls.push_back(wanted);
    return heard;
  }
  std::vector<bt::PairedDevice> paired_devices() override {
    ++paired_calls;
    return paired;
  }
  curtain_core::Result<void> request_absence_lock(
      std::optional<std::vector<std::string>> targets) override {
    ++lock_requests;
    return SystemAwayLockPorts::request_absence_lock(std::move(targets));
  }
  void emit_update(const hushcurtain_apex_lib::apex_services::ApexServicesManager& s) override {
    ++emits;
    SystemAwayLockPorts::emit_update(s);
  }

  bt::Heard heard{ListenState::kOn, {}};
  std::vector<bt::PairedDevice> paired;
  std::vector<bool> listen_calls;
  int paired_calls = 0;
  int lock_requests = 0;
  int emits = 0;
};

class AwayLockTest : public services_test::ServicesWorld {
 protected:
  void SetUp() override {
    ServicesWorld::SetUp();
    start(/*with_rpc=*/false);
    ports_.emplace(app_, *engine_);
    watcher_.emplace(*ports_,
                     bt::AwayLockClocks{[this] { return wall_ms_; }, [this] { return mono_; }});
  }
  void TearDown() override {
    watcher_.reset();
    ports_.reset();
    ServicesWorld::TearDown();
  }

  void configure(bool enabled, std::string scope = "all_screens",
                 std::vector<bt::SelectedBtTarget> devices = {{"AA:BB:CC:DD:EE:FF", "Phone"}}) {
    auto inner = services_->lock();
    auto& c = inner->persisted.bluetooth;
    c.enabled = enabled;
    c.selected_devices = std::move(devices);
    c.disconnect_grace_sec = 2;
    c.lock_scope = std::move(scope);
    inner->bluetooth_state.restart(c);
  }
  void phone_near() { ports_->heard = bt::Heard{ListenState::kOn, {{"Phone", {{0, -60}}}}}; }
  void phone_gone() { ports_->heard = bt::Heard{ListenState::kOn, {}}; }
  // One pass, `seconds` after the last one on both clocks.
  void pass_after(double seconds) {
    const auto d = std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000));
    wall_ms_ += static_cast<std::uint64_t>(d.count());
    mono_ += d;
    watcher_->run_pass(*services_);
  }
  GuardState guard() { return services_->lock()->bluetooth_state.guard_state; }
  std::vector<std::string> locked_ids() {
    auto inner = engine_->inner()->lock();
    return inner->locked ? inner->locked_screen_ids : std::vector<std::string>{};
  }
  // Present, then gone through the 2 s grace: the pass that fires.
  void leave_and_fire() {
    phone_near();
    pass_after(0);
    ASSERT_EQ(guard(), GuardState::kArmedPresent);
    phone_gone();
    pass_after(1.8);
    ASSERT_EQ(guard(), GuardState::kGraceCountdown);
    pass_after(1.8);
    pass_after(1.8);
    ASSERT_EQ(guard(), GuardState::kLockedWaitingReturn);
  }

  std::uint64_t wall_ms_ = 1'700'000'000'000;
  MonotonicTime mono_{};
  std::optional<ScriptedPorts> ports_;
  std::optional<bt::AwayLockWatcher> watcher_;
};

TEST(LockTargetsTest, ExternalOnlyOrAll) {
  auto display = [](std::string id, bool builtin) {
    curtain_core::models::PhysicalDisplay d;
    d.hardware_id = std::move(id);
    d.is_builtin = builtin;
    return d;
  };
  const std::vector<curtain_core::models::PhysicalDisplay> three = {
      display("X1", false), display("IN", true), display("X2", false)};
  EXPECT_EQ(bt::lock_targets("external_only", three), (std::vector<std::string>{"X1", "X2"}));
  EXPECT_EQ(bt::lock_targets("external_only", {display("IN", true)}), std::nullopt);
  EXPECT_EQ(bt::lock_targets("all_screens", three), std::nullopt);
  EXPECT_EQ(bt::lock_targets("External_Only", three), std::nullopt);
}

TEST_F(AwayLockTest, TheGuardFiringLocksAllScreens) {
  configure(true);
  leave_and_fire();
  EXPECT_EQ(ports_->lock_requests, 1);
  EXPECT_EQ(locked_ids(), (std::vector<std::string>{kDisplayA, kDisplayB}));
  // Still away: asked once only.
  pass_after(1.8);
  EXPECT_EQ(ports_->lock_requests, 1);
  EXPECT_EQ(ports_->listen_calls, std::vector<bool>(5, true));
  EXPECT_EQ(ports_->paired_calls, 5);
}

TEST_F(AwayLockTest, ExternalOnlyLocksTheExternalDisplay) {
  configure(true, "external_only");
  leave_and_fire();
  EXPECT_EQ(locked_ids(), (std::vector<std::string>{kDisplayB}));
}

TEST_F(AwayLockTest, ARefusedLockIsAskedForEveryThirtySecondsUntilTheReturn) {
  macsim::accessibility::control::set_trusted(false);  // the lock fails: no input tap
  configure(true);
  leave_and_fire();
  EXPECT_EQ(ports_->lock_requests, 1);
  EXPECT_TRUE(locked_ids().empty());
  ASSERT_TRUE(watcher_->next_attempt().has_value());
  EXPECT_EQ(*watcher_->next_attempt(), mono_ + 30s);

  pass_after(29.9);
  EXPECT_EQ(ports_->lock_requests, 1);
  pass_after(0.1);
  EXPECT_EQ(ports_->lock_requests, 2);
  pass_after(30);
  EXPECT_EQ(ports_->lock_requests, 3);

  phone_near();
  pass_after(1.8);
  EXPECT_EQ(guard(), GuardState::kArmedPresent);
  EXPECT_FALSE(watcher_->next_attempt().has_value());
  pass_after(60);
  EXPECT_EQ(ports_->lock_requests, 3);
}

TEST_F(AwayLockTest, TheSystemLockScreenMeansNoLockAndNoRetry) {
  macsim::session::control::set_screen_locked_value(true);
  configure(true);
  leave_and_fire();
  EXPECT_EQ(ports_->lock_requests, 1);
  EXPECT_TRUE(locked_ids().empty());
  EXPECT_FALSE(watcher_->next_attempt().has_value());
  pass_after(31);
  EXPECT_EQ(ports_->lock_requests, 1);
  EXPECT_EQ(guard(), GuardState::kLockedWaitingReturn);
}

TEST_F(AwayLockTest, DisabledListensForNothingAndShowsTheSelectedDevices) {
  configure(false);
  ports_->paired = {{"11:22:33:44:55:66", "Watch", true, -40}};
  phone_near();
  pass_after(1.8);
  EXPECT_EQ(ports_->listen_calls, std::vector<bool>{false});
  EXPECT_EQ(ports_->paired_calls, 0);
  auto inner = services_->lock();
  EXPECT_EQ(inner->bluetooth_state.guard_state, GuardState::kDisabled);
  ASSERT_EQ(inner->bluetooth_state.devices.size(), 1u);
  EXPECT_EQ(inner->bluetooth_state.devices[0].name, "Phone");
}

TEST_F(AwayLockTest, EnabledWithoutDevicesFillsTheListButNeverLocks) {
  configure(true, "all_screens", {});
  ports_->paired = {{"11:22:33:44:55:66", "Watch", true, -40}};
  pass_after(1.8);
  phone_gone();
  pass_after(60);
  EXPECT_EQ(ports_->paired_calls, 2);
  EXPECT_EQ(guard(), GuardState::kDisabled);
  EXPECT_EQ(services_->lock()->bluetooth_state.devices.size(), 1u);
  EXPECT_EQ(ports_->lock_requests, 0);
}

TEST_F(AwayLockTest, AnEventOnlyWhenSomethingShownChanged) {
  configure(true);
  phone_near();
  pass_after(1.8);
  EXPECT_EQ(ports_->emits, 1);
  pass_after(1.8);
  pass_after(1.8);
  EXPECT_EQ(ports_->emits, 1);
  phone_gone();
  pass_after(1.8);
  EXPECT_EQ(ports_->emits, 2);
  const auto events = service_events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events.back().payload()["bluetoothRuntime"]["guardState"], "grace_countdown");
}

TEST_F(AwayLockTest, TheThreadRunsPassesUntilItsServicesGo) {
  configure(true);
  services_->start_bluetooth_watcher(app_, *engine_, {std::chrono::milliseconds(5), 30s});
  // Listening is asked for through the natives: the listener reports back.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (services_->lock()->bluetooth_state.listen_state == "starting" &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_NE(services_->lock()->bluetooth_state.listen_state, "starting");
}

}  // namespace
