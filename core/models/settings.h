// The user's settings: lock shortcut, default cover, language, agent
// whitelist, unlock and power options, idle lock and extension settings.
// Every field has a default, so `{}` reads as the default record.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/util/json.h"

namespace curtain_core::models::settings {

std::string default_language();
std::string default_image_fit();
std::string default_solid_hex();
std::string default_shield_mode();
std::vector<std::string> default_agent_whitelist();
std::string default_global_shortcut();

struct UnlockConfig {
  bool pin_enabled = true;
  bool has_pin_set = true;
  bool stealth_blind_pin = true;
  bool biometrics_enabled = true;
  bool allow_emergency_recovery = true;

  friend bool operator==(const UnlockConfig&, const UnlockConfig&) = default;
};

struct PowerConfig {
  bool prevent_idle_sleep = true;
  bool clamshell_keep_awake = false;
  std::int32_t clamshell_min_battery_pct = 15;

  friend bool operator==(const PowerConfig&, const PowerConfig&) = default;
};

// Extension settings by key; the core never looks inside the values.
using ExtensionMap = std::map<std::string, nlohmann::json>;

struct CurtainSettings {
  std::string global_shortcut = default_global_shortcut();
  std::string default_mode = default_shield_mode();
  std::string default_solid_color_hex = default_solid_hex();
  std::uint8_t default_transparent_tint_pct = 0;
  std::optional<std::string> default_custom_image_data_url;
  std::string default_image_fit = settings::default_image_fit();
  std::string language = default_language();
  bool strict_agent_whitelist = true;
  std::vector<std::string> agent_whitelist = default_agent_whitelist();
  UnlockConfig unlock;
  PowerConfig power;
  std::optional<std::uint32_t> idle_lock_minutes;  // null: no idle lock
  ExtensionMap extensions;

  friend bool operator==(const CurtainSettings&, const CurtainSettings&) = default;
};

util::json::ReadResult read_json(const util::json::Value& v, UnlockConfig& out);
util::json::ReadResult read_json(const util::json::Value& v, PowerConfig& out);
util::json::ReadResult read_json(const util::json::Value& v, CurtainSettings& out);

void write_json(util::json::Stream& out, const UnlockConfig& u);
void write_json(util::json::Stream& out, const PowerConfig& p);
void write_json(util::json::Stream& out, const CurtainSettings& s);

// File reader (a JSON text) and value reader (an IPC argument).
util::Result<CurtainSettings, std::string> read_settings_text(std::string_view json_text);
util::Result<CurtainSettings, std::string> read_settings_value(const nlohmann::json& value);

// Compact text (snapshots, replies) and two-space indented text (config file).
std::string to_json_compact(const CurtainSettings& s);
std::string to_json_indented(const CurtainSettings& s);

namespace core_modes {
// True exactly for the cover modes that the core draws itself.
bool is_core_mode(std::string_view mode);
}  // namespace core_modes

}  // namespace curtain_core::models::settings

namespace curtain_core::models {
using settings::CurtainSettings;
using settings::ExtensionMap;
using settings::PowerConfig;
using settings::UnlockConfig;
}  // namespace curtain_core::models
