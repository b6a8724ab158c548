// The services snapshot and its views, the overlay record of a cover page,
// and the services event versus a reply.
#include <gtest/gtest.h>

#include "src/services/services_manager.h"
#include "src/services/tests/services_world.h"

namespace services_test {
namespace {

namespace json = curtain_core::util::json;

QuickLockEntry single(std::uint32_t id, std::string title, std::optional<std::string> theme = {}) {
  QuickLockEntry q;
  q.key = "quick-win-" + std::to_string(id);
  q.scope = "single_window";
  q.window_id = id;
  q.bundle_id = "com.example.ed";
  q.app_name = "Editor";
  q.window_title = TextOrWords::words(std::move(title));
  q.theme_override = std::move(theme);
  return q;
}

QuickLockEntry whole(std::string bundle) {
  QuickLockEntry q;
  q.key = "quick-app-" + bundle;
  q.scope = "whole_app";
  q.bundle_id = bundle;
  q.app_name = "Browser";
  q.window_title = Text("apexBackend:window.all");
  q.theme_override = "ink";
  q.allow_agent_click_through = true;
  q.last_error = Text("backend:password.wrong");
  return q;
}

class SnapshotTest : public ServicesWorld {
 protected:
  void SetUp() override {
    ServicesWorld::SetUp();
    services_.emplace(ApexServicesManager::create(desktop_));
  }
  void fill() {
    auto inner = services_->lock();
    inner->persisted.window_settings.default_curtain_theme = "paper";
    inner->persisted.per_window_themes = {{7, "neon"}, {9, "mist"}};
    inner->quick_locks = {single(7, "Notes.txt", "ignored"), single(8, "Other", "own"),
                          whole("com.example.web")};
    AutoLockAppRule rule{"apprule-1",  "com.example.mail",   "Mail", true,
                         std::nullopt, std::string(64, 'b'), false};
    AutoLockAppRule untracked{"apprule-2", "", "Chat", false, "ink", std::nullopt, true};
    inner->persisted.auto_app_rules = {rule, untracked};
    RuleRuntimeTrack track = RuleRuntimeTrack::fresh(true, 5);
    track.covered_window_count = 2;
    track.last_error = Text("backend:password.wait").with("count", 10);
    inner->rule_tracks = {{"apprule-1", track}};
  }
};

TEST_F(SnapshotTest, EmptyServices) {
  auto s = services_->build_snapshot(false);
  auto j = json::write(s);
  EXPECT_EQ(j["quickLocks"], json::Out::array());
  EXPECT_EQ(j["autoAppRules"], json::Out::array());
  EXPECT_TRUE(j["shortcutError"].is_null());
  EXPECT_EQ(j["bluetoothRuntime"].dump(),
            R"({"listenState":"starting","guardState":"disabled","graceRemainingSec":null,)"
            R"("devices":[],"returnMarginDb":6,"silenceSec":15})");
}

TEST_F(SnapshotTest, ViewsOfQuickLocksAndRules) {
  fill();
  auto j = json::write(services_->build_snapshot(false));
  const auto& q = j["quickLocks"];
  ASSERT_EQ(q.size(), 3u);
  // The per-window theme of the window wins over the entry's own.
  EXPECT_EQ(q[0]["themeOverride"], "neon");
  EXPECT_EQ(q[0]["effectiveTheme"], "neon");
  EXPECT_EQ(q[1]["themeOverride"], "own");
  EXPECT_EQ(q[2].dump(),
            R"({"key":"quick-app-com.example.web","scope":"whole_app","windowId":null,)"
            R"("bundleId":"com.example.web","appName":"Browser",)"
            R"("windowTitle":{"key":"apexBackend:window.all"},"themeOverride":"ink",)"
            R"("effectiveTheme":"ink","allowAgentClickThrough":true,)"
            R"("lastError":{"key":"backend:password.wrong"}})");
  const auto& r = j["autoAppRules"];
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].dump(),
            R"({"id":"apprule-1","bundleId":"com.example.mail","appName":"Mail","enabled":true,)"
            R"("themeOverride":null,"effectiveTheme":"paper","hasCustomPassword":true,)"
            R"("allowAgentClickThrough":false,"isLocked":true,"coveredWindowCount":2,)"
            R"("lastError":{"key":"backend:password.wait","params":{"count":10}}})");
  EXPECT_EQ(r[1]["isLocked"], false);
  EXPECT_EQ(r[1]["coveredWindowCount"], 0);
  EXPECT_TRUE(r[1]["lastError"].is_null());
  EXPECT_EQ(r[1]["effectiveTheme"], "ink");
  EXPECT_EQ(j["perWindowThemes"].dump(), R"({"7":"neon","9":"mist"})");
  EXPECT_EQ(j.dump().find("bbbb"), std::string::npos) << "a password hash left the services";
}

TEST_F(SnapshotTest, ListsOnlyWithTheSystemFlag) {
  desktop_->set_apps({RunningAppInfo{42, "com.example.ed", "Editor", true, false}});
  desktop_->set_windows({"com.example.ed", 42, {listed_window(7, 42, "com.example.ed", "Editor")}});
  auto without = services_->build_snapshot(false);
  EXPECT_TRUE(without.running_apps.empty());
  EXPECT_TRUE(without.open_windows.empty());
  EXPECT_EQ(desktop_->window_listings(), 0);
  auto with = json::write(services_->build_snapshot(true));
  EXPECT_EQ(
      with["runningApps"].dump(),
      R"([{"pid":42,"bundleId":"com.example.ed","name":"Editor","isFrontmost":true,"isHidden":false}])");
  EXPECT_EQ(with["openWindows"][0].dump(),
            R"({"windowId":7,"pid":42,"bundleId":"com.example.ed","ownerName":"Editor",)"
            R"("title":"Doc","x":100.0,"y":80.0,"width":800.0,"height":600.0})");
}

TEST_F(SnapshotTest, OverlayInfoTable) {
  fill();
  struct Case {
    std::string key;
    std::uint32_t window;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"quick-win-7", 7,
       R"({"targetKey":"quick-win-7","windowId":7,"titleLabel":"Editor","subtitleLabel":"Notes.txt",)"
       R"("effectiveTheme":"neon","hasCustomPassword":false,"allowAgentClickThrough":false,"lastError":null})"},
      {"quick-win-8", 8,
       R"({"targetKey":"quick-win-8","windowId":8,"titleLabel":"Editor","subtitleLabel":"Other",)"
       R"("effectiveTheme":"own","hasCustomPassword":false,"allowAgentClickThrough":false,"lastError":null})"},
      {"quick-app-com.example.web", 3,
       R"({"targetKey":"quick-app-com.example.web","windowId":3,"titleLabel":"Browser",)"
       R"("subtitleLabel":{"key":"apexBackend:window.allLocked"},"effectiveTheme":"ink",)"
       R"("hasCustomPassword":false,"allowAgentClickThrough":true,"lastError":{"key":"backend:password.wrong"}})"},
      {"apprule-1", 9,
       R"({"targetKey":"apprule-1","windowId":9,"titleLabel":"Mail",)"
       R"("subtitleLabel":{"key":"apexBackend:window.autoLocked"},"effectiveTheme":"mist",)"
       R"("hasCustomPassword":true,"allowAgentClickThrough":false,)"
       R"("lastError":{"key":"backend:password.wait","params":{"count":10}}})"},
      {"apprule-2", 4,
       R"({"targetKey":"apprule-2","windowId":4,"titleLabel":"Chat",)"
       R"("subtitleLabel":{"key":"apexBackend:window.autoLocked"},"effectiveTheme":"ink",)"
       R"("hasCustomPassword":false,"allowAgentClickThrough":true,"lastError":null})"},
      // Unknown keys show the generic texts and the default theme, even over
      // a window with a theme of its own.
      {"nobody", 7,
       R"({"targetKey":"nobody","windowId":7,"titleLabel":{"key":"apexBackend:window.locked"},)"
       R"("subtitleLabel":{"key":"apexBackend:window.enterPassword"},"effectiveTheme":"paper",)"
       R"("hasCustomPassword":false,"allowAgentClickThrough":false,"lastError":null})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json::to_text(services_->overlay_info(c.key, c.window)), c.expected) << c.key;
  }
}

TEST_F(SnapshotTest, TheEventKeepsRecordOrderAndAReplySortsKeys) {
  start();
  fill();
  services_->emit_update(app_);
  auto events = service_events();
  ASSERT_EQ(events.size(), 1u);
  const std::string& text = events[0].payload_text;
  EXPECT_EQ(text, json::to_text(services_->build_snapshot(false)));
  EXPECT_EQ(text.rfind("{\"windowSettings\":{\"quickShortcutEnabled\":true,", 0), 0u) << text;
  EXPECT_LT(text.find("\"quickLocks\""), text.find("\"autoAppRules\""));

  const nlohmann::json reply = sorted_json(json::write(services_->build_snapshot(false)));
  EXPECT_EQ(reply.dump().rfind("{\"autoAppRules\":[{\"allowAgentClickThrough\":false,", 0), 0u)
      << reply.dump();
  EXPECT_EQ(reply, nlohmann::json::parse(text));
}

}  // namespace
}  // namespace services_test
