#include "core/models/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace curtain_core::models::settings {
namespace {

using ::testing::HasSubstr;

const char kDefaultCompact[] =
    R"({"globalShortcut":"CommandOrControl+Shift+L","defaultMode":"shader_aurora",)"
    R"("defaultSolidColorHex":"#090d16","defaultTransparentTintPct":0,)"
    R"("defaultCustomImageDataUrl":null,"defaultImageFit":"cover","language":"system",)"
    R"("strictAgentWhitelist":true,"agentWhitelist":["antigravity","agy","claude","cursor",)"
    R"("codex","windsurf","peekaboo","cliclick","osascript","shortcuts","automator","python",)"
    R"("python3","node","bun","deno","playwright"],"unlock":{"pinEnabled":true,"hasPinSet":true,)"
    R"("stealthBlindPin":true,"biometricsEnabled":true,"allowEmergencyRecovery":true},)"
    R"("power":{"preventIdleSleep":true,"clamshellKeepAwake":false,"clamshellMinBatteryPct":15},)"
    R"("idleLockMinutes":null,"extensions":{}})";

TEST(SettingsRead, EmptyObjectIsTheDefaultRecord) {
  auto s = read_settings_text("{}");
  ASSERT_TRUE(s.ok()) << s.error();
  EXPECT_EQ(s.value(), CurtainSettings{});
  EXPECT_EQ(s->agent_whitelist.size(), 17u);
  EXPECT_EQ(s->agent_whitelist.front(), "antigravity");
  EXPECT_EQ(s->agent_whitelist.back(), "playwright");
  EXPECT_EQ(s->unlock, UnlockConfig{});
  EXPECT_TRUE(s->unlock.has_pin_set);
}

TEST(SettingsRead, NestedRecordsFillMissingMembers) {
  auto s = read_settings_text(
      R"({"unlock":{"hasPinSet":false},"power":{"clamshellKeepAwake":true},"idleLockMinutes":5})");
  ASSERT_TRUE(s.ok()) << s.error();
  EXPECT_FALSE(s->unlock.has_pin_set);
  EXPECT_TRUE(s->unlock.pin_enabled && s->unlock.stealth_blind_pin &&
              s->unlock.biometrics_enabled && s->unlock.allow_emergency_recovery);
  EXPECT_TRUE(s->power.clamshell_keep_awake);
  EXPECT_TRUE(s->power.prevent_idle_sleep);
  EXPECT_EQ(s->power.clamshell_min_battery_pct, 15);
  EXPECT_EQ(s->idle_lock_minutes, 5u);
  EXPECT_TRUE(read_settings_text(R"({"unlock":{}})")->unlock.has_pin_set);
  EXPECT_EQ(read_settings_text(R"({"idleLockMinutes":null})")->idle_lock_minutes, std::nullopt);
}

TEST(SettingsRead, FieldsAreTypeChecked) {
  struct Case {
    const char* json;
    const char* error;  // empty: reads
  };
  const Case cases[] = {
      {R"({"defaultTransparentTintPct":100})", ""},
      {R"({"defaultTransparentTintPct":255})", ""},
      {R"({"defaultTransparentTintPct":256})", "invalid value: integer `256`, expected u8"},
      {R"({"defaultTransparentTintPct":300})", "expected u8"},
      {R"({"idleLockMinutes":5.0})", "invalid type: floating point `5.0`, expected u32"},
      {R"({"idleLockMinutes":-1})", "expected u32"},
      {R"({"idleLockMinutes":4294967296})", "expected u32"},
      {R"({"language":"en","language":"de"})", "duplicate field `language`"},
      {R"({"unlock":{"pinEnabled":true,"pinEnabled":true}})", "duplicate field `pinEnabled`"},
      {R"({"language":null})", "invalid type: null, expected a string"},
      {R"({"unlock":null})", "expected struct UnlockConfig"},
      {R"({"power":{"clamshellMinBatteryPct":-20}})", ""},
      {R"({"power":{"clamshellMinBatteryPct":1.5}})", "expected i32"},
      {R"({"agentWhitelist":"claude"})", "expected a sequence"},
      {R"({"extensions":[]})", "expected a map"},
      {R"({"unknown":[1,2],"unknown":{"a":1}})", ""},
      {R"([])", ""},
      {"5", "expected struct CurtainSettings"},
  };
  for (const auto& c : cases) {
    auto s = read_settings_text(c.json);
    if (std::string(c.error).empty()) {
      EXPECT_TRUE(s.ok()) << c.json << ": " << s.error();
    } else {
      ASSERT_FALSE(s.ok()) << c.json;
      EXPECT_THAT(s.error(), HasSubstr(c.error)) << c.json;
    }
  }
}

TEST(SettingsRead, ArrayFormTakesDefaultsForMissingTrailingValues) {
  auto s = read_settings_text(
      R"(["Alt+K","solid_color","#ffffff",40,null,"contain","en",false,["x"],[true,false]])");
  ASSERT_TRUE(s.ok()) << s.error();
  EXPECT_EQ(s->global_shortcut, "Alt+K");
  EXPECT_EQ(s->default_transparent_tint_pct, 40);
  EXPECT_FALSE(s->strict_agent_whitelist);
  EXPECT_EQ(s->agent_whitelist, std::vector<std::string>{"x"});
  EXPECT_TRUE(s->unlock.pin_enabled);
  EXPECT_FALSE(s->unlock.has_pin_set);
  EXPECT_TRUE(s->unlock.stealth_blind_pin);  // missing trailing member of the nested array
  EXPECT_EQ(s->power, PowerConfig{});
  EXPECT_EQ(s->idle_lock_minutes, std::nullopt);

  auto too_many =
      read_settings_text(R"(["a","b","#000000",0,null,"cover","en",true,[],{},{},null,{},1])");
  ASSERT_FALSE(too_many.ok());
  EXPECT_THAT(too_many.error(), HasSubstr("invalid length 14"));
}

TEST(SettingsWrite, DefaultRecordKeyOrderAndNulls) {
  EXPECT_EQ(to_json_compact(CurtainSettings{}), kDefaultCompact);
  auto indented = to_json_indented(CurtainSettings{});
  EXPECT_TRUE(indented.starts_with("{\n  \"globalShortcut\": \"CommandOrControl+Shift+L\",\n"));
  EXPECT_THAT(indented, HasSubstr("\n  \"unlock\": {\n    \"pinEnabled\": true,"));
  EXPECT_EQ(indented.back(), '}');
}

TEST(SettingsWrite, UnknownKeysAreDroppedAndRecordsRoundTrip) {
  auto s =
      read_settings_text(R"({"mystery":{"deep":[1]},"extensions":{"core.scenes":{"a":1,"a":2}}})");
  ASSERT_TRUE(s.ok()) << s.error();
  auto text = to_json_compact(*s);
  EXPECT_THAT(text, ::testing::Not(HasSubstr("mystery")));
  EXPECT_THAT(text, HasSubstr(R"("extensions":{"core.scenes":{"a":2}})"));

  CurtainSettings custom;
  custom.default_custom_image_data_url = "data:image/png;base64,AAAA";
  custom.idle_lock_minutes = 12;
  custom.extensions["apex.hotspot"] = {{"enabled", false}, {"points", nlohmann::json::array()}};
  EXPECT_EQ(read_settings_text(to_json_compact(custom)).value(), custom);
  EXPECT_EQ(read_settings_text(to_json_indented(custom)).value(), custom);
  EXPECT_EQ(read_settings_value(nlohmann::json::parse(to_json_compact(custom))).value(), custom);
}

TEST(CoreModes, ExactIdsOnly) {
  EXPECT_TRUE(core_modes::is_core_mode("scene_ascii_aquarium"));
  EXPECT_TRUE(core_modes::is_core_mode("decoy_kernel_build"));
  EXPECT_TRUE(core_modes::is_core_mode("solid_color"));
  EXPECT_FALSE(core_modes::is_core_mode("Solid_Color"));
  EXPECT_FALSE(core_modes::is_core_mode("scene_ascii"));
  EXPECT_FALSE(core_modes::is_core_mode(" solid_color"));
  EXPECT_FALSE(core_modes::is_core_mode(""));
  EXPECT_FALSE(core_modes::is_core_mode("apex.custom"));
}

}  // namespace
}  // namespace curtain_core::models::settings
