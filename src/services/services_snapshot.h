// What the web front end sees of the edition services: the services
// snapshot with its views, and the record a window-cover page shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/models/text.h"
#include "core/util/json.h"
#include "src/bluetooth/records.h"
#include "src/services/desktop_platform.h"
#include "src/services/persisted_services.h"
#include "src/services/window_lock_records.h"

namespace hushcurtain_apex_lib::apex_services {

struct QuickLockView {
  std::string key;
  std::string scope;
  std::optional<std::uint32_t> window_id;
  std::string bundle_id;
  std::string app_name;
  TextOrWords window_title;
  std::optional<std::string> theme_override;
  std::string effective_theme;
  bool allow_agent_click_through = false;
  std::optional<Text> last_error;
};

struct AutoLockAppRuleView {
  std::string id;
  std::string bundle_id;
  std::string app_name;
  bool enabled = false;
  std::optional<std::string> theme_override;
  std::string effective_theme;
  bool has_custom_password = false;
  bool allow_agent_click_through = false;
  bool is_locked = false;
  std::uint64_t covered_window_count = 0;
  std::optional<Text> last_error;
};

struct ApexServicesSnapshot {
  WindowLockGlobalSettings window_settings;
  std::optional<Text> shortcut_error;
  std::vector<QuickLockView> quick_locks;
  std::vector<AutoLockAppRuleView> auto_app_rules;
  PerWindowThemes per_window_themes;
  std::vector<RunningAppInfo> running_apps;
  std::vector<OnScreenWindowInfo> open_windows;
  bluetooth::BluetoothGuardConfig bluetooth_config;
  bluetooth::BluetoothGuardRuntime bluetooth_runtime;
};

struct ActiveWindowOverlayInfo {
  std::string target_key;
  std::uint32_t window_id = 0;
  TextOrWords title_label;
  TextOrWords subtitle_label;
  std::string effective_theme;
  bool has_custom_password = false;
  bool allow_agent_click_through = false;
  std::optional<Text> last_error;
};

void write_json(json::Stream& out, const QuickLockView& v);
void write_json(json::Stream& out, const AutoLockAppRuleView& v);
void write_json(json::Stream& out, const ApexServicesSnapshot& s);
void write_json(json::Stream& out, const ActiveWindowOverlayInfo& o);

// The JSON of a record as method replies carry it: members of every object
// in ascending byte order of their keys.
nlohmann::json sorted_json(const json::Out& value);

}  // namespace hushcurtain_apex_lib::apex_services
