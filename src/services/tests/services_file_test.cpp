// The services file: records, round trips, the whole-file fallback with the
// bad file kept, the tracks made at start and the file's mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/models/disk.h"
#include "core/util/clock.h"
#include "models/temp_home.h"
#include "src/services/services_manager.h"
#include "src/services/tests/fake_desktop.h"

namespace services_test {
namespace {

namespace fs = std::filesystem;
namespace json = curtain_core::util::json;
namespace bt = hushcurtain_apex_lib::apex_services::bluetooth;

class ServicesFileTest : public curtain_core::testing::TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    fs::create_directories(data_dir());
    fs::permissions(data_dir(), fs::perms::owner_all);
  }
  fs::path file() const { return data_dir() / "apex-services-v2.json"; }
  // The first kept copy, then "apex-services-v2.unreadable-2.json", ...
  fs::path kept(unsigned copy = 1) const {
    return copy == 1 ? data_dir() / "apex-services-v2.unreadable.json"
                     : curtain_core::models::disk::unreadable_path(file(), copy);
  }
  void write_file(const std::string& text) { std::ofstream(file()) << text; }
  void write_kept(const std::string& text) { std::ofstream(kept()) << text; }
  ApexServicesManager load() {
    return ApexServicesManager::create(std::make_shared<FakeDesktop>());
  }
};

PersistedApexServices sample_record() {
  PersistedApexServices p;
  p.window_settings.quick_shortcut = "Alt+KeyQ";
  p.window_settings.default_inactive_delay_sec = 10;
  AutoLockAppRule rule{"apprule-1", "com.example.mail", "Mail", true, "ink", std::nullopt, true};
  AutoLockAppRule off{"apprule-2", "", "Notes", false, std::nullopt, std::string(64, 'a'), false};
  p.auto_app_rules = {rule, off};
  p.per_window_themes = {{7, "frosted_obsidian"}, {4294967295u, "ink"}};
  p.bluetooth.enabled = true;
  p.bluetooth.selected_devices = {{"AA:BB:CC:DD:EE:FF", "Phone"}};
  return p;
}

TEST(WindowLockRecordsTest, DefaultsAndPartialObjects) {
  auto empty = json::read_text<WindowLockGlobalSettings>("{}");
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty.value(), WindowLockGlobalSettings{});
  EXPECT_EQ(empty->quick_shortcut, "CommandOrControl+Shift+W");
  EXPECT_EQ(empty->quick_lock_scope, "single_window");
  EXPECT_EQ(empty->default_curtain_theme, "frosted_obsidian");
  auto delay = json::read_text<WindowLockGlobalSettings>(R"({"defaultInactiveDelaySec":10,"x":1})");
  ASSERT_TRUE(delay.ok());
  EXPECT_EQ(delay->default_inactive_delay_sec, 10u);
  EXPECT_TRUE(delay->quick_shortcut_enabled);

  auto rule =
      json::read_text<AutoLockAppRule>(R"({"id":"r","bundleId":"b","appName":"A","enabled":true})");
  ASSERT_TRUE(rule.ok());
  EXPECT_FALSE(rule->allow_agent_click_through);
  EXPECT_EQ(json::to_text(rule.value()),
            R"({"id":"r","bundleId":"b","appName":"A","enabled":true,"themeOverride":null,)"
            R"("customPasswordHash":null,"allowAgentClickThrough":false})");
  auto no_enabled = json::read_text<AutoLockAppRule>(R"({"id":"r","bundleId":"b","appName":"A"})");
  ASSERT_FALSE(no_enabled.ok());
  EXPECT_NE(no_enabled.error().find("enabled"), std::string::npos);
}

TEST(BluetoothRecordsTest, ReadsWritesAndCanonicalAddresses) {
  auto config = json::read_text<bt::BluetoothGuardConfig>(
      R"({"enabled":true,"disconnectGraceSec":9,"useRssiThreshold":false,"rssiThresholdDbm":-70,)"
      R"("lockScope":"external_only","password":"x",)"
      R"("selectedDevices":[{"address":"  aa-bb-cc-dd-ee-0f ","name":"Phone"}]})");
  ASSERT_TRUE(config.ok()) << config.error();
  EXPECT_EQ(config->selected_devices.at(0).address, "AA:BB:CC:DD:EE:0F");
  auto back = json::read_text<bt::BluetoothGuardConfig>(json::to_text(config.value()));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value(), config.value());

  auto no_scope = json::read_text<bt::BluetoothGuardConfig>(
      R"({"enabled":true,"disconnectGraceSec":9,"useRssiThreshold":false,"rssiThresholdDbm":-70})");
  ASSERT_FALSE(no_scope.ok());
  EXPECT_NE(no_scope.error().find("lockScope"), std::string::npos);
  for (const char* bad : {R"("disconnectGraceSec":-1)", R"("disconnectGraceSec":1.5)",
                          R"("rssiThresholdDbm":3000000000)", R"("enabled":null)"}) {
    std::string text = R"({"enabled":true,"disconnectGraceSec":9,"useRssiThreshold":false,)"
                       R"("rssiThresholdDbm":-70,"lockScope":"all_screens",)" +
                       std::string(bad) + "}";
    EXPECT_FALSE(json::read_text<bt::BluetoothGuardConfig>(text).ok()) << bad;
  }

  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c :
       {Case{"aabbccddeeff", "AA:BB:CC:DD:EE:FF"}, Case{"AA:BB:CC:DD:EE:FF", "AA:BB:CC:DD:EE:FF"},
        Case{" aa-bb-cc-dd-ee-ff ", "AA:BB:CC:DD:EE:FF"}, Case{"aa:bb:cc:dd:ee", "AA:BB:CC:DD:EE"},
        Case{"  ", ""}, Case{"phone aa:bb:cc:dd:ee:ff", "PHONE AA:BB:CC:DD:EE:FF"}}) {
    EXPECT_EQ(bt::canonical_address(c.in), c.out) << c.in;
  }
}

TEST_F(ServicesFileTest, SavedRecordReadsBackAndIsPrivate) {
  auto services = load();
  {
    auto inner = services.lock();
    inner->persisted = sample_record();
    services.save(inner);
  }
  ASSERT_TRUE(fs::exists(file()));
  EXPECT_EQ(mode_of(file()), 0600u);
  const std::string text = contents(file());
  EXPECT_EQ(text.substr(0, 22), "{\n  \"windowSettings\": ");
  EXPECT_NE(text.back(), '\n');
  EXPECT_NE(text.find("\"4294967295\": \"ink\""), std::string::npos);
  // Key order of the four parts.
  EXPECT_LT(text.find("\"autoAppRules\""), text.find("\"perWindowThemes\""));
  EXPECT_LT(text.find("\"perWindowThemes\""), text.find("\"bluetooth\""));

  auto reloaded = load();
  EXPECT_EQ(reloaded.lock()->persisted, sample_record());
}

TEST_F(ServicesFileTest, NoFileGivesDefaultsAndWritesNothing) {
  auto services = load();
  auto inner = services.lock();
  EXPECT_EQ(inner->persisted, PersistedApexServices{});
  EXPECT_TRUE(inner->rule_tracks.empty());
  EXPECT_EQ(inner->bluetooth_state.guard_state, bt::GuardState::kDisabled);
  EXPECT_EQ(inner->bluetooth_state.listen_state, "starting");
  inner.unlock();
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(ServicesFileTest, TracksAreMadeAtStartForEveryRule) {
  curtain_core::util::FakeClock clock(1'800'000'000'000);
  curtain_core::util::ScopedClockSource use(clock);
  write_file(R"({"autoAppRules":[)"
             R"({"id":"a","bundleId":"x","appName":"X","enabled":true},)"
             R"({"id":"b","bundleId":"y","appName":"Y","enabled":false},)"
             R"({"id":"a","bundleId":"z","appName":"Z","enabled":false}],"comment":{"any":[1]}})");
  auto services = load();
  auto inner = services.lock();
  ASSERT_EQ(inner->persisted.auto_app_rules.size(), 3u);
  EXPECT_EQ(inner->persisted.window_settings, WindowLockGlobalSettings{});
  ASSERT_EQ(inner->rule_tracks.size(), 2u);
  // The later of the two "a" rules made the track: disabled, so unlocked.
  EXPECT_FALSE(inner->rule_tracks.at("a").is_locked);
  EXPECT_FALSE(inner->rule_tracks.at("b").is_locked);
  EXPECT_EQ(inner->rule_tracks.at("b").last_active_ms, 1'800'000'000'000u);
  EXPECT_EQ(inner->rule_tracks.at("b").relock_not_before_ms, 0u);
}

TEST_F(ServicesFileTest, EnabledRuleStartsLockedAndBluetoothWaits) {
  write_file(R"({"autoAppRules":[{"id":"a","bundleId":"x","appName":"X","enabled":true}],)"
             R"("bluetooth":{"enabled":true,"disconnectGraceSec":5,"useRssiThreshold":false,)"
             R"("rssiThresholdDbm":-80,"lockScope":"all_screens",)"
             R"("selectedDevices":[{"address":"aabbccddeeff","name":"P"}]}})");
  auto services = load();
  auto inner = services.lock();
  EXPECT_TRUE(inner->rule_tracks.at("a").is_locked);
  EXPECT_EQ(inner->bluetooth_state.guard_state, bt::GuardState::kWaitingFirstPresence);
  EXPECT_EQ(inner->persisted.bluetooth.selected_devices.at(0).address, "AA:BB:CC:DD:EE:FF");
}

TEST_F(ServicesFileTest, ArrayFormReadsWithTrailingDefaults) {
  write_file(R"([{"quickShortcut":"Alt+KeyQ"},[]])");
  auto services = load();
  EXPECT_EQ(services.lock()->persisted.window_settings.quick_shortcut, "Alt+KeyQ");
}

TEST_F(ServicesFileTest, AFileThatDoesNotReadFallsBackWholeAndIsKept) {
  const std::string good_rule = R"({"id":"a","bundleId":"x","appName":"X","enabled":true})";
  const std::vector<std::string> bad_files = {
      R"({"windowSettings":{},"windowSettings":{}})",
      R"({"autoAppRules":[{"id":"a","bundleId":"x","appName":"X","enabled":"yes"}]})",
      R"({"autoAppRules":[)" + good_rule + R"(],"perWindowThemes":{"12a":"ink"}})",
      R"({"autoAppRules":[)" + good_rule + R"(],"perWindowThemes":{"-1":"ink"}})",
      R"({"autoAppRules":[)" + good_rule + R"(],"perWindowThemes":{"4294967296":"ink"}})",
      R"({"autoAppRules":[)" + good_rule + R"(],"perWindowThemes":{"7":3}})",
      R"({"autoAppRules":[)" + good_rule + R"(]} trailing)",
      R"([{},[],{},)"
      R"({"enabled":false,"disconnectGraceSec":5,"useRssiThreshold":false,"rssiThresholdDbm":-80,"lockScope":"x"},1])",
  };
  // An earlier start kept a bad file already: nothing may replace it.
  const std::string earlier = R"({"autoAppRules":"the only copy"})";
  write_kept(earlier);
  unsigned copy = 1;
  for (const auto& bad : bad_files) {
    SCOPED_TRACE(bad);
    write_file(bad);
    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);
    auto services = load();
    auto inner = services.lock();
    EXPECT_EQ(inner->persisted, PersistedApexServices{});
    EXPECT_TRUE(inner->rule_tracks.empty());
    inner.unlock();
    // The bad text is kept aside under a name of its own, owner-only,
    // before any save replaces the file.
    const fs::path aside = kept(++copy);
    EXPECT_EQ(contents(aside), bad);
    EXPECT_EQ(mode_of(aside), 0600u);
    EXPECT_EQ(contents(kept()), earlier);
    EXPECT_FALSE(fs::exists(file()));

    inner = services.lock();
    inner->persisted.window_settings.default_inactive_delay_sec = 3;
    services.save(inner);
    EXPECT_EQ(contents(aside), bad);
    auto rewritten = json::read_text<PersistedApexServices>(contents(file()));
    ASSERT_TRUE(rewritten.ok());
    EXPECT_EQ(rewritten->window_settings.default_inactive_delay_sec, 3u);
    EXPECT_TRUE(rewritten->auto_app_rules.empty());
  }
}

TEST_F(ServicesFileTest, AnOversizedFileIsKeptAsideUnread) {
  write_kept("earlier");
  // Valid, only too large: it must not even be parsed.
  const std::string huge = "{\"comment\":\"" + std::string(kMaxServicesFileBytes, 'x') + "\"}";
  write_file(huge);
  auto services = load();
  EXPECT_EQ(services.lock()->persisted, PersistedApexServices{});
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_EQ(contents(kept()), "earlier");
  EXPECT_EQ(fs::file_size(data_dir() / "apex-services-v2.unreadable-2.json"), huge.size());

  // Nor is a record written that the next start would not read.
  auto inner = services.lock();
  inner->persisted.window_settings.quick_shortcut = std::string(kMaxServicesFileBytes, 'K');
  services.save(inner);
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(ServicesFileTest, AFileThatCannotBeReadIsNeverOverwritten) {
  fs::create_directory(file());  // exists, but is no readable file
  auto services = load();
  auto inner = services.lock();
  inner->persisted.window_settings.default_inactive_delay_sec = 3;
  services.save(inner);
  EXPECT_TRUE(fs::is_directory(file()));
}

TEST_F(ServicesFileTest, AnOlderCopyNeverReplacesANewerOne) {
  ServicesFileWriter writer(file(), std::nullopt);
  PersistedApexServices newer;
  newer.window_settings.default_inactive_delay_sec = 9;
  writer.write(2, newer);
  writer.write(1, PersistedApexServices{});
  auto on_disk = json::read_text<PersistedApexServices>(contents(file()));
  ASSERT_TRUE(on_disk.ok());
  EXPECT_EQ(on_disk->window_settings.default_inactive_delay_sec, 9u);
}

}  // namespace
}  // namespace services_test
