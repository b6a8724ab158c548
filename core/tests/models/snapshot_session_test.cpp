#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/models/session.h"
#include "core/models/snapshot.h"
#include "core/util/clock.h"

namespace curtain_core::models {
namespace {

namespace json = util::json;
using ::testing::HasSubstr;

TEST(SnapshotWrite, UnlockedSnapshotKeepsEveryKeyInOrder) {
  util::FakeClock clock(1000);
  util::ScopedClockSource use(clock);
  FullAppSnapshot s;
  s.capabilities.app_id = "com.example";
  s.capabilities.bridge_port = 47833;
  auto text = to_json_compact(s);
  const std::string expected_tail =
      R"("displays":[],"resolvedScreenCurtains":{},"registeredPlugins":[],)"
      R"("capabilities":{"os":"macos","appId":"com.example","accessibilityGranted":false,)"
      R"("biometricsAvailable":false,"ghostPassReady":false,"idleLockAvailable":false,)"
      R"("batteryPercent":0,"onAcPower":false,"bridgePort":47833,"bridgeConfigPath":"",)"
      R"("extensionCapabilities":{}},)"
      R"("lockState":{"isLocked":false,"lockError":null,"lockedScreenIds":[],"lockedAtMs":null,)"
      R"("previewAutoUnlockAtMs":null,"ghostPassActive":false,"missingBoundScreens":[],)"
      R"("pinBufferLen":0,"pinModalVisible":false,"lastAuthError":null,"authRetryAtMs":null,)"
      R"("pointer":null,"activeSession":null,"lastCompletedSession":null,"extensionState":{}},)"
      R"("agentStatus":{"agentName":"Agent","currentTask":"","progressPct":null,"status":"running",)"
      R"("recentLogs":[],"updatedAtMs":1000},"passwordSet":false,"shortcutError":null})";
  EXPECT_EQ(text, R"({"settings":)" + settings::to_json_compact(s.settings) + "," + expected_tail);
}

TEST(SnapshotWrite, NestedRecords) {
  ResolvedCurtainContent c{"hw-1",
                           "Built-in",
                           "solid_color",
                           "#000000",
                           std::nullopt,
                           "cover",
                           {{"showAgentHud", true}},
                           "core.unified_curtain_content"};
  EXPECT_EQ(json::to_text(c),
            R"({"screenHardwareId":"hw-1","screenName":"Built-in","mode":"solid_color",)"
            R"("solidColorHex":"#000000","customImageDataUrl":null,"imageFit":"cover",)"
            R"("metadata":{"showAgentHud":true},"resolvedBy":"core.unified_curtain_content"})");

  PhysicalDisplay d{1, "hw-1", "Built-in", 0, -1080, 1920, 1080, 2, true, true};
  EXPECT_EQ(
      json::to_text(d),
      R"({"displayId":1,"hardwareId":"hw-1","name":"Built-in","x":0.0,"y":-1080.0,)"
      R"("width":1920.0,"height":1080.0,"scaleFactor":2.0,"isBuiltin":true,"isPrimary":true})");
  auto other = d;
  other.scale_factor = 1;
  EXPECT_NE(d, other);

  SlotPluginMeta m{"core.password_unlock", "unlock_strategy", Text("backend:plugin.password"),
                   "core", true};
  EXPECT_EQ(json::to_text(m),
            R"({"id":"core.password_unlock","slot":"unlock_strategy",)"
            R"("name":{"key":"backend:plugin.password"},"source":"core","active":true})");

  RuntimeLockState lock;
  lock.is_locked = true;
  lock.lock_error = Text("backend:lock.noDisplay");
  lock.pointer = pointer::PointerPosition{10.5, 20, "hw-1", 0.25, 1};
  auto text = json::to_text(lock);
  EXPECT_THAT(text, HasSubstr(R"("lockError":{"key":"backend:lock.noDisplay"})"));
  EXPECT_THAT(text, HasSubstr(R"("pointer":{"x":10.5,"y":20.0,"screenHardwareId":"hw-1",)"
                              R"("localXNorm":0.25,"localYNorm":1.0})"));
}

TEST(Session, PushEventKeepsTheNewest150) {
  util::FakeClock clock(0);
  util::ScopedClockSource use(clock);
  AwaySessionSummary s;
  for (int i = 1; i <= 151; ++i) {
    clock.set_wall_ms(i);
    s.push_event("physical_click_blocked", Text("backend:history.clickBlocked"));
  }
  ASSERT_EQ(s.events.size(), 150u);
  EXPECT_EQ(s.events.front().timestamp_ms, 2u);
  EXPECT_EQ(s.events.back().timestamp_ms, 151u);
  EXPECT_EQ(s.events.back().detail, TextOrWords(Text("backend:history.clickBlocked")));
}

TEST(Session, WriteAndReadBack) {
  AwaySessionSummary s;
  s.started_at_ms = 100;
  s.failed_unlock_attempts = 2;
  s.events.push_back({150, "wrong_pin", TextOrWords(Text("backend:password.wrong"))});
  s.events.push_back({160, "custom", TextOrWords::words("plain")});
  auto text = json::to_text(s);
  EXPECT_EQ(
      text,
      R"({"startedAtMs":100,"endedAtMs":null,"physicalKeyPressesBlocked":0,)"
      R"("physicalMouseClicksBlocked":0,"physicalMouseMovesBlocked":0,"failedUnlockAttempts":2,)"
      R"("displayUnplugEvents":0,"agentSyntheticEventsPassed":0,"events":[)"
      R"({"timestampMs":150,"kind":"wrong_pin","detail":{"key":"backend:password.wrong"}},)"
      R"({"timestampMs":160,"kind":"custom","detail":"plain"}]})");
  EXPECT_EQ(json::read_text<AwaySessionSummary>(text).value(), s);
}

TEST(Session, ReaderRules) {
  const std::string counters =
      R"("physicalKeyPressesBlocked":0,"physicalMouseClicksBlocked":0,"physicalMouseMovesBlocked":0,)"
      R"("failedUnlockAttempts":0,"displayUnplugEvents":0,"agentSyntheticEventsPassed":0)";
  auto no_end =
      json::read_text<AwaySessionSummary>(R"({"startedAtMs":5,)" + counters + R"(,"events":[]})");
  ASSERT_TRUE(no_end.ok()) << no_end.error();
  EXPECT_EQ(no_end->ended_at_ms, std::nullopt);

  auto no_events = json::read_text<AwaySessionSummary>(R"({"startedAtMs":5,)" + counters + "}");
  EXPECT_THAT(no_events.error(), HasSubstr("missing field `events`"));

  auto as_array = json::read_text<AwaySessionSummary>("[5,9,1,2,3,4,5,6,[[7,\"k\",\"w\"]]]");
  ASSERT_TRUE(as_array.ok()) << as_array.error();
  EXPECT_EQ(as_array->ended_at_ms, 9u);
  EXPECT_EQ(as_array->events.at(0).detail, TextOrWords::words("w"));
  EXPECT_FALSE(json::read_text<AwaySessionSummary>("[5,9,1,2,3,4,5,6]").ok());

  EXPECT_THAT(json::read_text<TamperEvent>(R"({"timestampMs":1,"kind":"k"})").error(),
              HasSubstr("missing field `detail`"));
  EXPECT_THAT(json::read_text<TamperEvent>(R"({"timestampMs":1,"kind":"k","detail":3})").error(),
              HasSubstr("untagged enum TextOrWords"));
}

TEST(AgentStatus, DefaultCardCarriesCreationTime) {
  util::FakeClock clock(1'234);
  util::ScopedClockSource use(clock);
  EXPECT_EQ(json::to_text(AgentLiveStatus{}),
            R"({"agentName":"Agent","currentTask":"","progressPct":null,"status":"running",)"
            R"("recentLogs":[],"updatedAtMs":1234})");
  AgentLiveStatus s;
  s.progress_pct = 40;
  s.recent_logs.push_back({5, "built"});
  EXPECT_THAT(
      json::to_text(s),
      HasSubstr(
          R"("progressPct":40,"status":"running","recentLogs":[{"timestampMs":5,"text":"built"}])"));
}

}  // namespace
}  // namespace curtain_core::models
