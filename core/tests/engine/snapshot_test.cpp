// The snapshot every web view shows: key order, the walks over the
// extension lists, capabilities and lock state, unlocked and locked.
#include <gtest/gtest.h>

#include "core/engine/lock_requests.h"
#include "core/util/clock.h"
#include "engine_fixture.h"
#include "macsim/pointer.h"

namespace engine_test {
namespace {

using Ordered = nlohmann::ordered_json;

std::vector<std::string> keys(const Ordered& object) {
  std::vector<std::string> out;
  for (auto it = object.begin(); it != object.end(); ++it) out.push_back(it.key());
  return out;
}

class SnapshotTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    curtain_core::engine::EngineConfig config;
    StrategyShape first;
    first.id = "test.first";
    first.buffer_len = 3;
    first.required = {{"GONE", "Left screen"}, {kIdA, "Here"}};
    StrategyShape second;
    second.id = "test.second";
    second.enabled = false;
    second.buffer_len = 5;
    second.required = {{"GONE-TOO", "Left screen"}};
    second.state = nlohmann::json{{"progress", 2}};
    config.strategies.push_back(std::make_unique<TestStrategy>(first, probe_));
    config.strategies.push_back(std::make_unique<TestStrategy>(second, probe_));
    config.content_providers.push_back(std::make_unique<TestProvider>("test.inactive", false));
    config.content_providers.push_back(
        std::make_unique<TestProvider>("test.declines", true, false));
    config.content_providers.push_back(std::make_unique<TestProvider>("test.wins", true));
    GuardShape guard;
    guard.caps = nlohmann::json{{"ready", true}};
    GuardShape quiet;
    quiet.id = "test.quiet";
    quiet.should = false;
    config.sleep_guards.push_back(std::make_unique<TestGuard>(guard, probe_));
    config.sleep_guards.push_back(std::make_unique<TestGuard>(quiet, probe_));
    make_engine(std::move(config));
  }

  Ordered snapshot_json() {
    return Ordered::parse(curtain_core::models::to_json_compact(engine_->snapshot(app_)));
  }

  std::shared_ptr<Probe> probe_ = std::make_shared<Probe>();
};

TEST_F(SnapshotTest, UnlockedSnapshotKeysAndContent) {
  const Ordered snap = snapshot_json();
  EXPECT_EQ(keys(snap), (std::vector<std::string>{"settings", "displays", "resolvedScreenCurtains",
                                                  "registeredPlugins", "capabilities", "lockState",
                                                  "agentStatus", "passwordSet", "shortcutError"}));
  EXPECT_EQ(snap["displays"].size(), 2u);
  EXPECT_EQ(snap["displays"][0]["hardwareId"], kIdA);
  ASSERT_EQ(snap["resolvedScreenCurtains"].size(), 2u);
  EXPECT_EQ(snap["resolvedScreenCurtains"][kIdA]["resolvedBy"], "test.wins");
  EXPECT_EQ(snap["resolvedScreenCurtains"][kIdB]["screenHardwareId"], kIdB);

  std::vector<std::pair<std::string, bool>> plugins;
  for (const auto& p : snap["registeredPlugins"]) plugins.emplace_back(p["id"], p["active"]);
  EXPECT_EQ(plugins, (std::vector<std::pair<std::string, bool>>{{"test.first", true},
                                                                {"test.second", false},
                                                                {"core.biometric_touch_id", false},
                                                                {"test.inactive", false},
                                                                {"test.declines", true},
                                                                {"test.wins", true},
                                                                {"test.guard", true},
                                                                {"test.quiet", false}}));
  EXPECT_EQ(snap["registeredPlugins"][2]["name"]["key"], "backend:plugin.biometrics");
  EXPECT_EQ(snap["registeredPlugins"][3]["slot"], "curtain_content");
  EXPECT_EQ(snap["registeredPlugins"][6]["slot"], "sleep_guard");

  const Ordered& caps = snap["capabilities"];
  EXPECT_EQ(keys(caps), (std::vector<std::string>{
                            "os", "appId", "accessibilityGranted", "biometricsAvailable",
                            "ghostPassReady", "idleLockAvailable", "batteryPercent", "onAcPower",
                            "bridgePort", "bridgeConfigPath", "extensionCapabilities"}));
  EXPECT_EQ(caps["os"], "macos");
  EXPECT_EQ(caps["appId"], "com.test.curtain");
  EXPECT_TRUE(caps["accessibilityGranted"].get<bool>());
  EXPECT_TRUE(caps["ghostPassReady"].get<bool>());
  EXPECT_TRUE(caps["idleLockAvailable"].get<bool>());
  EXPECT_EQ(caps["batteryPercent"], 100);
  EXPECT_EQ(caps["bridgePort"], 0);
  EXPECT_EQ(caps["bridgeConfigPath"], (data_dir() / "bridge.json").string());
  EXPECT_EQ(caps["extensionCapabilities"], (Ordered{{"test.guard", {{"ready", true}}}}));

  const Ordered& ls = snap["lockState"];
  EXPECT_EQ(keys(ls), (std::vector<std::string>{
                          "isLocked", "lockError", "lockedScreenIds", "lockedAtMs",
                          "previewAutoUnlockAtMs", "ghostPassActive", "missingBoundScreens",
                          "pinBufferLen", "pinModalVisible", "lastAuthError", "authRetryAtMs",
                          "pointer", "activeSession", "lastCompletedSession", "extensionState"}));
  EXPECT_FALSE(ls["isLocked"].get<bool>());
  EXPECT_TRUE(ls["lockedScreenIds"].empty());
  for (const char* k : {"lockError", "lockedAtMs", "previewAutoUnlockAtMs", "lastAuthError",
                        "authRetryAtMs", "pointer", "activeSession", "lastCompletedSession"}) {
    EXPECT_TRUE(ls[k].is_null()) << k;
  }
  EXPECT_EQ(ls["missingBoundScreens"], Ordered::array({"Left screen"}));
  EXPECT_EQ(ls["pinBufferLen"], 5);  // the last strategy that reports one
  EXPECT_EQ(ls["extensionState"], (Ordered{{"test.second", {{"progress", 2}}}}));
  EXPECT_FALSE(snap["passwordSet"].get<bool>());
  EXPECT_TRUE(snap["shortcutError"].is_null());
  EXPECT_EQ(snap["agentStatus"]["agentName"], "Agent");
}

TEST_F(SnapshotTest, LockedSnapshotShowsTheLock) {
  ASSERT_TRUE(lock().ok());
  const Ordered snap = snapshot_json();
  const Ordered& ls = snap["lockState"];
  EXPECT_TRUE(ls["isLocked"].get<bool>());
  EXPECT_EQ(ls["lockedScreenIds"], Ordered::array({kIdA, kIdB}));
  EXPECT_TRUE(ls["lockedAtMs"].is_number_unsigned());
  EXPECT_TRUE(ls["previewAutoUnlockAtMs"].is_null());
  EXPECT_TRUE(ls["ghostPassActive"].get<bool>());
  EXPECT_TRUE(ls["pointer"].is_null());  // no strategy wants the pointer
  ASSERT_TRUE(ls["activeSession"].is_object());
  EXPECT_EQ(ls["activeSession"]["startedAtMs"], ls["lockedAtMs"]);
  EXPECT_TRUE(ls["activeSession"]["endedAtMs"].is_null());
  EXPECT_TRUE(ls["lastCompletedSession"].is_null());
  EXPECT_EQ(probe_->activations.load(), 1);  // only the guard that asks for it

  // Counters of the tap reach the running session with each snapshot.
  curtain_core::platform::AGENT_PASSTHROUGH_COUNTER = 4;
  EXPECT_EQ(snapshot_json()["lockState"]["activeSession"]["agentSyntheticEventsPassed"], 4);
}

TEST_F(SnapshotTest, KnownDisplaysFollowTheSystemOnlyWhileUnlocked) {
  (void)engine_->snapshot(app_);
  set_sim_displays({sim_display(1, kIdA, 0)});
  EXPECT_EQ(engine_->snapshot(app_).displays.size(), 1u);
  EXPECT_EQ(engine_->inner()->lock()->known_displays.size(), 1u);

  ASSERT_TRUE(lock().ok());
  set_sim_displays({sim_display(1, kIdA, 0), sim_display(2, kIdB, 1440)});
  auto snap = engine_->snapshot(app_);
  EXPECT_EQ(snap.displays.size(), 2u);
  EXPECT_EQ(engine_->inner()->lock()->known_displays.size(), 1u);
  EXPECT_EQ(snap.resolved_screen_curtains.size(), 1u);  // covers of the known displays
}

TEST_F(SnapshotTest, AuthRetryAtMsOnlyWhileTheWaitRuns) {
  curtain_core::util::FakeClock clock;
  curtain_core::util::ScopedClockSource scoped(clock);
  {
    // The third failure imposes a wait of 10 s.
    auto inner = engine_->inner()->lock();
    for (int i = 0; i < 3; ++i) inner->limiter.record_failure(curtain_core::util::monotonic_now());
  }
  EXPECT_EQ(engine_->snapshot(app_).lock_state.auth_retry_at_ms,
            std::optional<std::uint64_t>(curtain_core::util::now_ms() + 10000));
  clock.advance(10s);
  EXPECT_FALSE(engine_->snapshot(app_).lock_state.auth_retry_at_ms.has_value());
}

class PointerSnapshotTest : public EngineTest {};

TEST_F(PointerSnapshotTest, PointerShownOnlyForAFullLockWithAStrategyThatWantsIt) {
  curtain_core::engine::EngineConfig config;
  StrategyShape pointer;
  pointer.id = "test.pointer";
  pointer.needs_pointer = true;
  config.strategies.push_back(std::make_unique<TestStrategy>(pointer, std::make_shared<Probe>()));
  make_engine(std::move(config));
  macsim::pointer::control::set_location(macsim::Point{2000, 5000});

  ASSERT_TRUE(lock(std::nullopt, std::vector<std::string>{kIdA}).ok());
  EXPECT_FALSE(engine_->snapshot(app_).lock_state.pointer.has_value());
  ASSERT_TRUE(unlock().ok());

  ASSERT_TRUE(lock().ok());
  auto p = engine_->snapshot(app_).lock_state.pointer;
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->screen_hardware_id, kIdB);
  EXPECT_EQ(p->x, 2000);
  EXPECT_EQ(p->y, 899);  // clamped onto the display
  EXPECT_DOUBLE_EQ(p->local_x_norm, 560.0 / 1440.0);
}

}  // namespace
}  // namespace engine_test
