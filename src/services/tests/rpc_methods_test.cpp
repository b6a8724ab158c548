// The "apex.*" methods through "invoke_extension" on the headless app.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/models/secrets.h"
#include "core/shortcuts/accelerator.h"
#include "core/util/clock.h"
#include "macsim/touch_id.h"
#include "src/services/tests/services_world.h"

namespace services_test {
namespace {

using curtain_core::models::secrets::hash_secret;
namespace fs = std::filesystem;

class RpcTest : public ServicesWorld {
 protected:
  void SetUp() override {
    ServicesWorld::SetUp();
    desktop_->set_windows({"com.ed",
                           42,
                           {listed_window(1, 42, "com.ed", "Editor", "One"),
                            listed_window(7, 42, "com.ed", "Editor", "Seven")}});
    before_start();
    start();
  }
  virtual void before_start() {}
  Json ok(const std::string& method, Json params = Json::object()) {
    auto r = rpc(method, std::move(params));
    EXPECT_TRUE(r.ok) << method << ": " << r.json_text;
    return r.value();
  }
  Json refused(const std::string& method, Json params = Json::object()) {
    auto r = rpc(method, std::move(params));
    EXPECT_FALSE(r.ok) << method << ": " << r.json_text;
    return r.value();
  }
  std::size_t events() { return service_events().size(); }
  void add_rule(AutoLockAppRule r, bool locked = true) {
    auto inner = services_->lock();
    inner->rule_tracks[r.id] = RuleRuntimeTrack::fresh(locked, 1);
    inner->persisted.auto_app_rules.push_back(std::move(r));
  }
  fs::path services_file() { return data_dir() / "apex-services-v2.json"; }
  bool registered(const char* accelerator) {
    auto parsed = curtain_core::shortcuts::parse(accelerator);
    if (!parsed.ok() || !parsed.value()) return false;
    return on_main([&] { return app_.global_shortcut().is_registered(*parsed.value()); });
  }
};

TEST_F(RpcTest, SetupRegisteredTheShortcutAndStartedTheTracker) {
  EXPECT_TRUE(registered("CommandOrControl+Shift+W"));
  auto snapshot = ok("apex.get_services_snapshot");
  EXPECT_TRUE(snapshot["shortcutError"].is_null());
  EXPECT_EQ(snapshot["openWindows"].size(), 2u);
  ok("apex.quick_lock_window", {{"windowId", 7}});
  EXPECT_TRUE(eventually([&] { return sim_->window("curtain-appwin-7").has_value(); }, 2s));
}

TEST_F(RpcTest, TheShortcutLocksTheFrontWindowOnItsPress) {
  auto combination = curtain_core::shortcuts::parse("CommandOrControl+Shift+W").value().value();
  ASSERT_TRUE(sim_->press_shortcut(combination, deskapp::ShortcutState::kReleased).ok());
  EXPECT_TRUE(services_->lock()->quick_locks.empty());
  ASSERT_TRUE(sim_->press_shortcut(combination, deskapp::ShortcutState::kPressed).ok());
  auto inner = services_->lock();
  ASSERT_EQ(inner->quick_locks.size(), 1u);
  EXPECT_EQ(inner->quick_locks[0].key, "quick-win-1");
}

class HeldShortcutTest : public RpcTest {
 protected:
  void before_start() override {
    sim_->hold_elsewhere(
        curtain_core::shortcuts::parse("CommandOrControl+Shift+W").value().value());
  }
};

TEST_F(HeldShortcutTest, TheErrorIsShownAndStartUpGoesOn) {
  auto snapshot = ok("apex.get_services_snapshot");
  EXPECT_EQ(snapshot["shortcutError"], text_json("backend:shortcut.inUse"));
  ok("apex.quick_lock_window", {{"windowId", 7}});
  EXPECT_TRUE(eventually([&] { return sim_->window("curtain-appwin-7").has_value(); }, 2s))
      << "the tracker did not start";
}

class DisabledShortcutTest : public RpcTest {
 protected:
  void before_start() override {
    fs::create_directories(data_dir());
    std::ofstream(services_file()) << R"({"windowSettings":{"quickShortcutEnabled":false}})";
  }
};

TEST_F(DisabledShortcutTest, NothingIsRegisteredAndNoErrorShown) {
  EXPECT_FALSE(registered("CommandOrControl+Shift+W"));
  EXPECT_TRUE(ok("apex.get_services_snapshot")["shortcutError"].is_null());
}

TEST_F(RpcTest, UnknownMethodsByExactName) {
  for (const char* name : {"apex.get_services_snapshoT", "apex.get_services_snapsho",
                           "apex.xxx_services_snapshot", "get_services_snapshot"}) {
    EXPECT_EQ(refused(name), Json(std::string("Unknown Apex RPC method: ") + name));
  }
}

TEST_F(RpcTest, WindowIdParameters) {
  struct Case {
    Json id;
    std::string expected_key;  // of "apex.quick_lock_window"
  };
  // The frontmost window is window 1 (the first of the front process).
  const std::vector<Case> cases = {{Json(4294967297ull), "quick-win-1"},
                                   {Json(7), "quick-win-7"},
                                   {Json(-1), "quick-win-1"},
                                   {Json(1.5), "quick-win-1"},
                                   {Json("7"), "quick-win-1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id.dump());
    services_->lock()->quick_locks.clear();
    auto reply = ok("apex.quick_lock_window", {{"windowId", c.id}});
    ASSERT_EQ(reply["quickLocks"].size(), 1u);
    EXPECT_EQ(reply["quickLocks"][0]["key"], c.expected_key);
  }
  // -1, 1.5 and "7" are window 0 for the per-window theme: nothing happens.
  for (const Json& id : {Json(-1), Json(1.5), Json("7")}) {
    ok("apex.set_per_window_theme", {{"windowId", id}, {"themeOverride", "ink"}});
  }
  EXPECT_TRUE(services_->lock()->persisted.per_window_themes.empty());
  ok("apex.set_per_window_theme", {{"windowId", 4294967303ull}, {"themeOverride", "ink"}});
  EXPECT_EQ(services_->lock()->persisted.per_window_themes.at(7), "ink");
}

TEST_F(RpcTest, ThemesAndTheirEmptyForms) {
  ok("apex.quick_lock_window", {{"windowId", 7}});
  ok("apex.set_per_window_theme", {{"windowId", 7}, {"themeOverride", "neon"}});
  EXPECT_EQ(services_->lock()->find_quick_lock("quick-win-7")->theme_override, "neon");
  for (const Json& empty : {Json(""), Json(nullptr)}) {
    ok("apex.set_per_window_theme", {{"windowId", 7}, {"themeOverride", "neon"}});
    auto reply = ok("apex.set_per_window_theme", {{"windowId", 7}, {"themeOverride", empty}});
    EXPECT_EQ(reply["perWindowThemes"], Json::object());
    EXPECT_TRUE(reply["quickLocks"][0]["themeOverride"].is_null());
  }
  ok("apex.set_quick_lock_theme", {{"key", "quick-win-7"}, {"themeOverride", "mist"}});
  {
    auto inner = services_->lock();
    EXPECT_EQ(inner->persisted.per_window_themes.at(7), "mist");
    EXPECT_EQ(inner->find_quick_lock("quick-win-7")->theme_override, "mist");
  }
  // The cover page reads the theme back; a window id it cannot take is 0.
  auto overlay = ok("apex.get_window_overlay_info", {{"targetKey", "quick-win-7"}, {"winId", 7}});
  EXPECT_EQ(overlay["effectiveTheme"], "mist");
  EXPECT_EQ(overlay["titleLabel"], "Editor");
  EXPECT_EQ(overlay["subtitleLabel"], "Seven");
  EXPECT_EQ(overlay.dump().rfind("{\"allowAgentClickThrough\"", 0), 0u) << "keys sorted";
  overlay = ok("apex.get_window_overlay_info", {{"targetKey", "quick-win-7"}, {"winId", "7"}});
  EXPECT_EQ(overlay["windowId"], 0);
}

TEST_F(RpcTest, EveryChangeEmitsBeforeItReplies) {
  const std::size_t before = events();
  auto reply = ok("apex.lock_auto_app_now", {{"ruleId", "nobody"}});
  // Read without waiting for the loop: the event is there when the reply is.
  auto events_now = sim_->events_named("main", kServicesEvent);
  ASSERT_EQ(events_now.size(), before + 1);
  // The event carries no lists; the reply does, with its keys sorted.
  auto event = Json::parse(events_now.back().payload_text);
  EXPECT_EQ(event["openWindows"], Json::array());
  EXPECT_EQ(reply["openWindows"].size(), 2u);
  EXPECT_EQ(events_now.back().payload_text.rfind("{\"windowSettings\"", 0), 0u);
  EXPECT_EQ(ok("apex.get_services_snapshot").dump().rfind("{\"autoAppRules\"", 0), 0u);
  ok("apex.get_window_overlay_info", {{"targetKey", "x"}, {"winId", 7}});
  EXPECT_EQ(events(), before + 1) << "read-only methods emit nothing";
}

TEST_F(RpcTest, ToggleCreatesALockedRuleAndGuardsSwitchingOff) {
  auto reply = ok("apex.toggle_auto_lock_app", {{"bundleId", "com.mail"}, {"appName", "Mail"}});
  ASSERT_EQ(reply["autoAppRules"].size(), 1u);
  const std::string id = reply["autoAppRules"][0]["id"];
  EXPECT_EQ(id.rfind("apprule-", 0), 0u);
  EXPECT_EQ(reply["autoAppRules"][0]["isLocked"], true);
  EXPECT_EQ(reply["autoAppRules"][0]["allowAgentClickThrough"], false);
  EXPECT_TRUE(fs::exists(services_file()));

  set_password("main-secret");
  EXPECT_EQ(refused("apex.toggle_auto_lock_app", {{"bundleId", "com.mail"}, {"enabled", false}}),
            Json("password_required"));
  EXPECT_EQ(refused("apex.toggle_auto_lock_app",
                    {{"bundleId", "com.mail"}, {"enabled", false}, {"password", "nope"}}),
            text_json("backend:password.wrong"));
  reply = ok("apex.toggle_auto_lock_app",
             {{"bundleId", "com.mail"}, {"enabled", false}, {"password", "main-secret"}});
  EXPECT_EQ(reply["autoAppRules"][0]["enabled"], false);
  EXPECT_EQ(reply["autoAppRules"][0]["isLocked"], false);
  // Switching on again locks at once.
  reply = ok("apex.toggle_auto_lock_app", {{"bundleId", "com.mail"}, {"enabled", true}});
  EXPECT_EQ(reply["autoAppRules"][0]["isLocked"], true);
  // Off for an app without a rule: no password, still saved.
  fs::remove(services_file());
  ok("apex.toggle_auto_lock_app", {{"bundleId", "com.none"}, {"enabled", false}});
  EXPECT_TRUE(fs::exists(services_file()));
}

TEST_F(RpcTest, RulesMadeWithinOneMillisecondGetTheirOwnIds) {
  curtain_core::util::FakeClock clock;
  curtain_core::util::ScopedClockSource use(clock);
  ok("apex.toggle_auto_lock_app", {{"bundleId", "com.mail"}, {"appName", "Mail"}});
  auto reply = ok("apex.toggle_auto_lock_app", {{"bundleId", "com.notes"}, {"appName", "Notes"}});
  ASSERT_EQ(reply["autoAppRules"].size(), 2u);
  const std::string first = reply["autoAppRules"][0]["id"];
  const std::string second = reply["autoAppRules"][1]["id"];
  EXPECT_NE(first, second);
  // Deleting one leaves the other and its track.
  reply = ok("apex.delete_auto_app_rule", {{"ruleId", second}, {"password", ""}});
  ASSERT_EQ(reply["autoAppRules"].size(), 1u);
  EXPECT_EQ(reply["autoAppRules"][0]["bundleId"], "com.mail");
  EXPECT_NE(services_->lock()->find_track(first), nullptr);
}

TEST_F(RpcTest, AnEmptyPasswordIsAGivenPassword) {
  add_rule(AutoLockAppRule{"r", "com.mail", "Mail", true, std::nullopt, std::nullopt, false});
  EXPECT_EQ(refused("apex.delete_auto_app_rule", {{"ruleId", "r"}}), Json("password_required"));
  auto reply = ok("apex.delete_auto_app_rule", {{"ruleId", "r"}, {"password", ""}});
  EXPECT_EQ(reply["autoAppRules"], Json::array());
  EXPECT_TRUE(services_->lock()->rule_tracks.empty());
}

TEST_F(RpcTest, UpdateRuleParameters) {
  set_password("main-secret");
  add_rule(AutoLockAppRule{"r", "com.mail", "Mail", true, "ink", std::nullopt, false}, false);
  auto rule = [&] { return *services_->lock()->find_rule("r"); };
  EXPECT_EQ(refused("apex.update_auto_app_rule", {{"ruleId", "r"}, {"customPassword", " ab "}}),
            text_json("backend:password.tooShort", {{"min", 4}}));
  ok("apex.update_auto_app_rule", {{"ruleId", "r"}, {"customPassword", "\u3000 wxyz\u00a0"}});
  EXPECT_EQ(rule().custom_password_hash, hash_secret("wxyz"));
  EXPECT_EQ(rule().theme_override, "ink") << "no themeOverride key keeps the theme";
  ok("apex.update_auto_app_rule",
     {{"ruleId", "r"}, {"themeOverride", nullptr}, {"allowAgentClickThrough", true}});
  EXPECT_FALSE(rule().theme_override.has_value());
  EXPECT_TRUE(rule().allow_agent_click_through);
  ok("apex.update_auto_app_rule", {{"ruleId", "r"}, {"customPassword", "  \t "}});
  EXPECT_FALSE(rule().custom_password_hash.has_value());
  // Too short is judged on bytes: two characters of three bytes each pass.
  ok("apex.update_auto_app_rule", {{"ruleId", "r"}, {"customPassword", "\u4e00\u4e8c"}});
  EXPECT_EQ(rule().custom_password_hash, hash_secret("\u4e00\u4e8c"));
  // Now locked, it asks for its own password; the main one is refused.
  services_->lock()->rule_tracks["r"].is_locked = true;
  EXPECT_EQ(
      refused("apex.update_auto_app_rule",
              {{"ruleId", "r"}, {"allowAgentClickThrough", false}, {"password", "main-secret"}}),
      text_json("backend:password.wrong"));
  ok("apex.update_auto_app_rule",
     {{"ruleId", "r"}, {"allowAgentClickThrough", false}, {"password", "\u4e00\u4e8c"}});
  EXPECT_FALSE(rule().allow_agent_click_through);
}

TEST_F(RpcTest, SaveWindowSettingsAndTheShortcutError) {
  // A record the reader refuses comes back as its message.
  EXPECT_TRUE(refused("apex.save_window_settings", {{"quickShortcut", 5}}).is_string());
  auto bad = refused("apex.save_window_settings", {{"quickShortcut", "Hyper+Nothing"}});
  EXPECT_EQ(bad, text_json("backend:shortcut.unsupported"));
  EXPECT_TRUE(registered("CommandOrControl+Shift+W"));

  auto reply = ok("apex.save_window_settings", {{"quickShortcut", "Alt+KeyQ"}, {"password", "x"}});
  EXPECT_EQ(reply["windowSettings"]["quickShortcut"], "Alt+KeyQ");
  EXPECT_TRUE(registered("Alt+KeyQ"));
  EXPECT_FALSE(registered("CommandOrControl+Shift+W"));
  reply = ok("apex.save_window_settings", {{"quickShortcutEnabled", false}});
  EXPECT_FALSE(registered("Alt+KeyQ"));

  // A stored error stays while the shortcut does not change, and goes once a
  // registration succeeds.
  services_->lock()->shortcut_error = Text("backend:shortcut.inUse");
  reply = ok("apex.save_window_settings",
             {{"quickShortcutEnabled", false}, {"defaultInactiveDelaySec", 5}});
  EXPECT_EQ(reply["shortcutError"], text_json("backend:shortcut.inUse"));
  EXPECT_EQ(reply["windowSettings"]["defaultInactiveDelaySec"], 5);
  reply = ok("apex.save_window_settings", {{"quickShortcut", "Alt+KeyZ"}});
  EXPECT_TRUE(reply["shortcutError"].is_null());
  EXPECT_TRUE(registered("Alt+KeyZ"));
}

// The guard is asked again after the shortcut moved: when something locked
// meanwhile, the old shortcut comes back and so does everything else.
TEST_F(RpcTest, ASaveRefusedAfterTheShortcutMovedRollsBackWholly) {
  set_password("main-secret");
  services_->lock()->shortcut_error = Text("backend:shortcut.inUse");
  sim_->before_next_shortcut_registration([&] {
    add_rule(
        AutoLockAppRule{"r", "com.mail", "Mail", true, std::nullopt, hash_secret("own1"), false});
  });
  EXPECT_EQ(refused("apex.save_window_settings",
                    {{"quickShortcut", "Alt+KeyQ"}, {"defaultCurtainTheme", "transparent_watch"}}),
            text_json("apexBackend:window.chooseOwnTheme", {{"app", "Mail"}}));
  EXPECT_TRUE(registered("CommandOrControl+Shift+W"));
  EXPECT_FALSE(registered("Alt+KeyQ"));
  auto inner = services_->lock();
  EXPECT_EQ(inner->shortcut_error, Text("backend:shortcut.inUse"));
  EXPECT_EQ(inner->persisted.window_settings, WindowLockGlobalSettings{});
}

TEST_F(RpcTest, TheTransparentDefaultThemeIsGuarded) {
  set_password("main-secret");
  add_rule(
      AutoLockAppRule{"r", "com.mail", "Mail", true, std::nullopt, hash_secret("own1"), false});
  EXPECT_EQ(refused("apex.save_window_settings", {{"defaultCurtainTheme", "transparent_watch"}}),
            text_json("apexBackend:window.chooseOwnTheme", {{"app", "Mail"}}));
  services_->lock()->find_rule("r")->custom_password_hash.reset();
  EXPECT_EQ(refused("apex.save_window_settings", {{"defaultCurtainTheme", "transparent_watch"}}),
            Json("password_required"));
  ok("apex.save_window_settings",
     {{"defaultCurtainTheme", "transparent_watch"}, {"password", "main-secret"}});
}

TEST_F(RpcTest, SaveBluetoothConfigRestartsTheGuardAndRepliesWithoutLists) {
  const Json config = {{"enabled", true},
                       {"selectedDevices", {{{"address", "aa-bb-cc-dd-ee-ff"}, {"name", "Phone"}}}},
                       {"disconnectGraceSec", 8},
                       {"useRssiThreshold", false},
                       {"rssiThresholdDbm", -75},
                       {"lockScope", "external_only"},
                       {"password", "ignored"}};
  {
    auto inner = services_->lock();
    inner->bluetooth_state.guard_state =
        hushcurtain_apex_lib::apex_services::bluetooth::GuardState::kGraceCountdown;
    inner->bluetooth_state.grace_remaining_sec = 3;
  }
  const std::size_t before = events();
  auto reply = ok("apex.save_bluetooth_config", config);
  EXPECT_EQ(events(), before + 1);
  EXPECT_EQ(reply["openWindows"], Json::array());
  EXPECT_EQ(reply["runningApps"], Json::array());
  EXPECT_EQ(reply["bluetoothRuntime"]["guardState"], "waiting_first_presence");
  EXPECT_TRUE(reply["bluetoothRuntime"]["graceRemainingSec"].is_null());
  EXPECT_EQ(reply["bluetoothConfig"]["selectedDevices"][0]["address"], "AA:BB:CC:DD:EE:FF");

  Json no_devices = config;
  no_devices["selectedDevices"] = Json::array();
  EXPECT_EQ(ok("apex.save_bluetooth_config", no_devices)["bluetoothRuntime"]["guardState"],
            "disabled");

  Json bad = config;
  bad.erase("lockScope");
  auto error = refused("apex.save_bluetooth_config", bad);
  EXPECT_EQ(error["key"], "apexBackend:bluetooth.notSaved");
  EXPECT_NE(error["params"]["reason"].get<std::string>().find("lockScope"), std::string::npos);
  EXPECT_EQ(services_->lock()->persisted.bluetooth.selected_devices.size(), 0u);
}

TEST_F(RpcTest, WindowUnlockAndTouchIdThroughMethods) {
  set_password("main-secret");
  ok("apex.quick_lock_window", {{"windowId", 7}});
  EXPECT_EQ(refused("apex.unlock_window_target", {{"targetKey", "quick-win-7"}}),
            text_json("backend:password.wrong"));
  auto reply =
      ok("apex.unlock_window_target", {{"targetKey", "quick-win-7"}, {"password", "main-secret"}});
  EXPECT_EQ(reply["quickLocks"], Json::array());
  EXPECT_EQ(desktop_->activated(), std::vector<std::string>{"com.ed"});

  macsim::touch_id::control::set_can_evaluate(true);
  ok("apex.quick_lock_window", {{"windowId", 1}});
  EXPECT_EQ(ok("apex.unlock_window_biometrics", {{"targetKey", "quick-win-1"}}),
            Json({{"ok", true}}));
  auto prompts = macsim::touch_id::control::pending_prompts();
  ASSERT_EQ(prompts.size(), 1u);
  ASSERT_TRUE(macsim::touch_id::control::answer(prompts[0].id, true));
  EXPECT_EQ(ok("apex.get_services_snapshot")["quickLocks"], Json::array());
}

}  // namespace
}  // namespace services_test
