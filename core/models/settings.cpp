#include "core/models/settings.h"

#include <algorithm>
#include <array>

#include "core/util/json_fields.h"

namespace curtain_core::models::settings {

namespace json = util::json;

std::string default_language() {
  return "system";
}
std::string default_image_fit() {
  return "cover";
}
std::string default_solid_hex() {
  return "#090d16";
}
std::string default_shield_mode() {
  return "shader_aurora";
}
std::string default_global_shortcut() {
  return "CommandOrControl+Shift+L";
}

std::vector<std::string> default_agent_whitelist() {
  return {"antigravity", "agy",      "claude",    "cursor",    "codex",     "windsurf",
          "peekaboo",    "cliclick", "osascript", "shortcuts", "automator", "python",
          "python3",     "node",     "bun",       "deno",      "playwright"};
}

namespace {

constexpr auto kUnlockConfigFields = json::field_table(
    "UnlockConfig", json::member("pinEnabled", &UnlockConfig::pin_enabled),
    json::member("hasPinSet", &UnlockConfig::has_pin_set),
    json::member("stealthBlindPin", &UnlockConfig::stealth_blind_pin),
    json::member("biometricsEnabled", &UnlockConfig::biometrics_enabled),
    json::member("allowEmergencyRecovery", &UnlockConfig::allow_emergency_recovery));

constexpr auto kPowerConfigFields = json::field_table(
    "PowerConfig", json::member("preventIdleSleep", &PowerConfig::prevent_idle_sleep),
    json::member("clamshellKeepAwake", &PowerConfig::clamshell_keep_awake),
    json::member("clamshellMinBatteryPct", &PowerConfig::clamshell_min_battery_pct));

constexpr auto kCurtainSettingsFields = json::field_table(
    "CurtainSettings", json::member("globalShortcut", &CurtainSettings::global_shortcut),
    json::member("defaultMode", &CurtainSettings::default_mode),
    json::member("defaultSolidColorHex", &CurtainSettings::default_solid_color_hex),
    json::member("defaultTransparentTintPct", &CurtainSettings::default_transparent_tint_pct),
    json::member("defaultCustomImageDataUrl", &CurtainSettings::default_custom_image_data_url),
    json::member("defaultImageFit", &CurtainSettings::default_image_fit),
    json::member("language", &CurtainSettings::language),
    json::member("strictAgentWhitelist", &CurtainSettings::strict_agent_whitelist),
    json::member("agentWhitelist", &CurtainSettings::agent_whitelist),
    json::member("unlock", &CurtainSettings::unlock),
    json::member("power", &CurtainSettings::power),
    json::member("idleLockMinutes", &CurtainSettings::idle_lock_minutes),
    json::member("extensions", &CurtainSettings::extensions));

}  // namespace

json::ReadResult read_json(const json::Value& v, UnlockConfig& out) {
  return kUnlockConfigFields.read(v, out);
}

json::ReadResult read_json(const json::Value& v, PowerConfig& out) {
  return kPowerConfigFields.read(v, out);
}

json::ReadResult read_json(const json::Value& v, CurtainSettings& out) {
  return kCurtainSettingsFields.read(v, out);
}

void write_json(json::Stream& out, const UnlockConfig& u) {
  kUnlockConfigFields.write(out, u);
}

void write_json(json::Stream& out, const PowerConfig& p) {
  kPowerConfigFields.write(out, p);
}

void write_json(json::Stream& out, const CurtainSettings& s) {
  kCurtainSettingsFields.write(out, s);
}

util::Result<CurtainSettings, std::string> read_settings_text(std::string_view json_text) {
  return json::read_text<CurtainSettings>(json_text);
}

util::Result<CurtainSettings, std::string> read_settings_value(const nlohmann::json& value) {
  return json::read_value<CurtainSettings>(value);
}

std::string to_json_compact(const CurtainSettings& s) {
  return json::to_text(s);
}

std::string to_json_indented(const CurtainSettings& s) {
  return json::to_text(s, json::Style::kIndented);
}

namespace core_modes {

bool is_core_mode(std::string_view mode) {
  static constexpr std::array<std::string_view, 33> kModes = {"solid_color",
                                                              "pure_blackout",
                                                              "frosted_mask",
                                                              "custom_image",
                                                              "transparent_watch",
                                                              "shader_aurora",
                                                              "shader_silk",
                                                              "shader_cyber_grid",
                                                              "scene_sea",
                                                              "scene_ink",
                                                              "scene_koi",
                                                              "scene_rain",
                                                              "scene_lava",
                                                              "scene_town",
                                                              "scene_bounce",
                                                              "scene_message",
                                                              "scene_shuffle",
                                                              "scene_mountains",
                                                              "scene_black_hole",
                                                              "scene_flip_clock",
                                                              "scene_particle_clock",
                                                              "scene_ascii_rain",
                                                              "scene_ascii_waves",
                                                              "scene_ascii_donut",
                                                              "scene_ascii_pipes",
                                                              "scene_ascii_globe",
                                                              "scene_ascii_bonsai",
                                                              "scene_ascii_horizon",
                                                              "scene_ascii_aquarium",
                                                              "decoy_win_bsod",
                                                              "decoy_win_update",
                                                              "decoy_macos_update",
                                                              "decoy_kernel_build"};
  return std::find(kModes.begin(), kModes.end(), mode) != kModes.end();
}

}  // namespace core_modes

}  // namespace curtain_core::models::settings
