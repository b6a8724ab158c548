#include "core/models/settings.h"

#include <algorithm>
#include <array>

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

json::ReadResult read_json(const json::Value& v, UnlockConfig& out) {
  return json::RecordReader("UnlockConfig")
      .field("pinEnabled", out.pin_enabled)
      .field("hasPinSet", out.has_pin_set)
      .field("stealthBlindPin", out.stealth_blind_pin)
      .field("biometricsEnabled", out.biometrics_enabled)
      .field("allowEmergencyRecovery", out.allow_emergency_recovery)
      .read(v);
}

json::ReadResult read_json(const json::Value& v, PowerConfig& out) {
  return json::RecordReader("PowerConfig")
      .field("preventIdleSleep", out.prevent_idle_sleep)
      .field("clamshellKeepAwake", out.clamshell_keep_awake)
      .field("clamshellMinBatteryPct", out.clamshell_min_battery_pct)
      .read(v);
}

json::ReadResult read_json(const json::Value& v, CurtainSettings& out) {
  return json::RecordReader("CurtainSettings")
      .field("globalShortcut", out.global_shortcut)
      .field("defaultMode", out.default_mode)
      .field("defaultSolidColorHex", out.default_solid_color_hex)
      .field("defaultTransparentTintPct", out.default_transparent_tint_pct)
      .field("defaultCustomImageDataUrl", out.default_custom_image_data_url)
      .field("defaultImageFit", out.default_image_fit)
      .field("language", out.language)
      .field("strictAgentWhitelist", out.strict_agent_whitelist)
      .field("agentWhitelist", out.agent_whitelist)
      .field("unlock", out.unlock)
      .field("power", out.power)
      .field("idleLockMinutes", out.idle_lock_minutes)
      .field("extensions", out.extensions)
      .read(v);
}

void write_json(json::Stream& out, const UnlockConfig& u) {
  json::ObjectStream(out)
      .field("pinEnabled", u.pin_enabled)
      .field("hasPinSet", u.has_pin_set)
      .field("stealthBlindPin", u.stealth_blind_pin)
      .field("biometricsEnabled", u.biometrics_enabled)
      .field("allowEmergencyRecovery", u.allow_emergency_recovery);
}

void write_json(json::Stream& out, const PowerConfig& p) {
  json::ObjectStream(out)
      .field("preventIdleSleep", p.prevent_idle_sleep)
      .field("clamshellKeepAwake", p.clamshell_keep_awake)
      .field("clamshellMinBatteryPct", p.clamshell_min_battery_pct);
}

void write_json(json::Stream& out, const CurtainSettings& s) {
  json::ObjectStream(out)
      .field("globalShortcut", s.global_shortcut)
      .field("defaultMode", s.default_mode)
      .field("defaultSolidColorHex", s.default_solid_color_hex)
      .field("defaultTransparentTintPct", s.default_transparent_tint_pct)
      .field("defaultCustomImageDataUrl", s.default_custom_image_data_url)
      .field("defaultImageFit", s.default_image_fit)
      .field("language", s.language)
      .field("strictAgentWhitelist", s.strict_agent_whitelist)
      .field("agentWhitelist", s.agent_whitelist)
      .field("unlock", s.unlock)
      .field("power", s.power)
      .field("idleLockMinutes", s.idle_lock_minutes)
      .field("extensions", s.extensions);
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
