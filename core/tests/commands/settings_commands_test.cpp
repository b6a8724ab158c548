// "save_settings" and "set_lock_shortcut": what is stored, saved and
// published, the lock shortcut kept apart, refusals while locked, registry
// errors and config files that cannot be written.
#include "command_fixture.h"
#include "core/native/tap_filter.h"
#include "core/util/file_io.h"
#include "macsim/processes.h"

namespace command_test {
namespace {

class SettingsCommandsTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    start();
  }
  Json stored_settings() { return call_main("get_snapshot").value()["settings"]; }
  std::string config_file() { return contents(data_dir() / "config.json"); }
  void block_saving() { engine_->inner()->lock()->disk.save_blocked = "kept for the test"; }
};

TEST_F(SettingsCommandsTest, SaveStoresEverythingButTheLockShortcut) {
  Json settings = stored_settings();
  settings["language"] = "zh-Hans";
  settings["idleLockMinutes"] = 5;
  settings["globalShortcut"] = "CommandOrControl+Shift+J";
  const std::size_t before = snapshots_received();

  auto reply = call_main("save_settings", {{"settings", settings}});
  ASSERT_TRUE(reply.ok) << reply.json_text;
  EXPECT_EQ(reply.value()["settings"]["language"], "zh-Hans");
  EXPECT_EQ(reply.value()["settings"]["idleLockMinutes"], 5);
  EXPECT_EQ(reply.value()["settings"]["globalShortcut"], "CommandOrControl+Shift+L");
  EXPECT_EQ(snapshots_received(), before + 1);
  EXPECT_EQ(last_snapshot()["settings"]["language"], "zh-Hans");

  auto file = curtain_core::util::read_file(data_dir() / "config.json");
  ASSERT_TRUE(file.ok());
  const Json saved = Json::parse(file.value());
  EXPECT_EQ(saved["settings"]["language"], "zh-Hans");
  EXPECT_EQ(saved["settings"]["globalShortcut"], "CommandOrControl+Shift+L");
}

TEST_F(SettingsCommandsTest, SaveHandsTheWhitelistAndStrictFlagToTheInputFilter) {
  namespace filter = curtain_native::tap_filter;
  constexpr std::int32_t kAgentPid = 4321;
  constexpr std::int32_t kToolPid = 4322;
  macsim::processes::control::set_path(kAgentPid, "/opt/bin/my-agent");
  macsim::processes::control::set_path(kToolPid, "/usr/bin/some-tool");
  const auto verdict = [](std::int32_t pid) {
    char name[filter::kNameCapacity] = {};
    return filter::verdict_for(pid, name);
  };
  ASSERT_EQ(verdict(kAgentPid), filter::kBlocked);  // not on the default list

  Json settings = stored_settings();
  settings["strictAgentWhitelist"] = true;
  settings["agentWhitelist"] = Json::array({"my-agent"});
  ASSERT_TRUE(call_main("save_settings", {{"settings", settings}}).ok);
  EXPECT_EQ(verdict(kAgentPid), filter::kAgent);
  EXPECT_EQ(verdict(kToolPid), filter::kBlocked);

  settings["strictAgentWhitelist"] = false;
  ASSERT_TRUE(call_main("save_settings", {{"settings", settings}}).ok);
  EXPECT_EQ(verdict(kToolPid), filter::kAgent);
}

TEST_F(SettingsCommandsTest, EveryKeyOfTheSettingsIsOptional) {
  auto reply = call_main("save_settings", {{"settings", Json::object()}});
  ASSERT_TRUE(reply.ok) << reply.json_text;
  EXPECT_EQ(reply.value()["settings"]["language"], stored_settings()["language"]);
}

TEST_F(SettingsCommandsTest, WhileLockedNeitherCommandChangesOrPublishesAnything) {
  ASSERT_TRUE(lock().ok());
  const Json before = stored_settings();
  const std::string file_before = config_file();
  const std::size_t published = snapshots_received();
  for (auto [command, args] : std::vector<std::pair<const char*, Json>>{
           {"save_settings", {{"settings", {{"language", "zh-Hans"}}}}},
           {"set_lock_shortcut", {{"shortcut", "CommandOrControl+Shift+J"}}}}) {
    auto reply = call_main(command, args);
    EXPECT_FALSE(reply.ok) << command;
    EXPECT_EQ(reply.value(), text_json("backend:settings.locked")) << command;
  }
  EXPECT_EQ(snapshots_received(), published);
  EXPECT_EQ(stored_settings(), before);
  EXPECT_EQ(config_file(), file_before);
  EXPECT_EQ(sim_->registered_shortcuts().size(), 0u);
}

TEST_F(SettingsCommandsTest, AnUnwritableConfigFileTakesTheChangeBack) {
  const Json before = stored_settings();
  block_saving();
  const std::size_t published = snapshots_received();
  auto reply = call_main("save_settings", {{"settings", {{"language", "zh-Hans"}}}});
  ASSERT_FALSE(reply.ok);
  EXPECT_EQ(reply.value()["key"], "backend:settings.saveFailed");
  EXPECT_TRUE(reply.value()["params"].contains("reason"));
  EXPECT_EQ(stored_settings(), before);
  EXPECT_EQ(snapshots_received(), published);
}

TEST_F(SettingsCommandsTest, SetLockShortcutRegistersStoresSavesAndClearsTheError) {
  engine_->inner()->lock()->shortcut_error = Text("backend:shortcut.inUse");
  auto reply = call_main("set_lock_shortcut", {{"shortcut", "CommandOrControl+Shift+J"}});
  ASSERT_TRUE(reply.ok) << reply.json_text;
  EXPECT_EQ(reply.value()["settings"]["globalShortcut"], "CommandOrControl+Shift+J");
  EXPECT_TRUE(reply.value()["shortcutError"].is_null());
  EXPECT_EQ(last_snapshot()["settings"]["globalShortcut"], "CommandOrControl+Shift+J");
  EXPECT_EQ(Json::parse(config_file())["settings"]["globalShortcut"], "CommandOrControl+Shift+J");
  EXPECT_EQ(sim_->registered_shortcuts(),
            (std::vector<deskapp::Shortcut>{
                {deskapp::modifiers::kControl | deskapp::modifiers::kShift, "KeyJ"}}));

  // The empty text means no shortcut.
  reply = call_main("set_lock_shortcut", {{"shortcut", ""}});
  ASSERT_TRUE(reply.ok) << reply.json_text;
  EXPECT_EQ(reply.value()["settings"]["globalShortcut"], "");
  EXPECT_TRUE(sim_->registered_shortcuts().empty());
}

TEST_F(SettingsCommandsTest, ARefusedShortcutLeavesEverythingAsItWas) {
  sim_->hold_elsewhere({deskapp::modifiers::kControl | deskapp::modifiers::kShift, "KeyJ"});
  const Json before = call_main("get_snapshot").value();
  const std::size_t published = snapshots_received();
  for (auto [shortcut, error] : std::vector<std::pair<const char*, const char*>>{
           {"CommandOrControl+Shift+J", "backend:shortcut.inUse"},
           {"CommandOrControl+Shift+NoSuchKey", "backend:shortcut.unsupported"}}) {
    auto reply = call_main("set_lock_shortcut", {{"shortcut", shortcut}});
    ASSERT_FALSE(reply.ok) << shortcut;
    EXPECT_EQ(reply.value()["key"], error) << shortcut;
  }
  const Json after = call_main("get_snapshot").value();
  EXPECT_EQ(after["settings"], before["settings"]);
  EXPECT_EQ(after["shortcutError"], before["shortcutError"]);
  EXPECT_EQ(snapshots_received(), published);
}

TEST_F(SettingsCommandsTest, AShortcutThatCannotBeSavedGoesBackToTheOldKeys) {
  ASSERT_TRUE(call_main("set_lock_shortcut", {{"shortcut", "CommandOrControl+Shift+J"}}).ok);
  block_saving();
  auto reply = call_main("set_lock_shortcut", {{"shortcut", "CommandOrControl+Shift+K"}});
  ASSERT_FALSE(reply.ok);
  EXPECT_EQ(reply.value()["key"], "backend:settings.saveFailed");
  EXPECT_EQ(stored_settings()["globalShortcut"], "CommandOrControl+Shift+J");
  EXPECT_EQ(sim_->registered_shortcuts(),
            (std::vector<deskapp::Shortcut>{
                {deskapp::modifiers::kControl | deskapp::modifiers::kShift, "KeyJ"}}));
}

}  // namespace
}  // namespace command_test
