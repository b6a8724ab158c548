#include "src/services/services_snapshot.h"

namespace hushcurtain_apex_lib::apex_services {

void write_json(json::Stream& out, const QuickLockView& v) {
  json::ObjectStream(out)
      .field("key", v.key)
      .field("scope", v.scope)
      .field("windowId", v.window_id)
      .field("bundleId", v.bundle_id)
      .field("appName", v.app_name)
      .field("windowTitle", v.window_title)
      .field("themeOverride", v.theme_override)
      .field("effectiveTheme", v.effective_theme)
      .field("allowAgentClickThrough", v.allow_agent_click_through)
      .field("lastError", v.last_error);
}

void write_json(json::Stream& out, const AutoLockAppRuleView& v) {
  json::ObjectStream(out)
      .field("id", v.id)
      .field("bundleId", v.bundle_id)
      .field("appName", v.app_name)
      .field("enabled", v.enabled)
      .field("themeOverride", v.theme_override)
      .field("effectiveTheme", v.effective_theme)
      .field("hasCustomPassword", v.has_custom_password)
      .field("allowAgentClickThrough", v.allow_agent_click_through)
      .field("isLocked", v.is_locked)
      .field("coveredWindowCount", v.covered_window_count)
      .field("lastError", v.last_error);
}

void write_json(json::Stream& out, const ApexServicesSnapshot& s) {
  json::ObjectStream(out)
      .field("windowSettings", s.window_settings)
      .field("shortcutError", s.shortcut_error)
      .field("quickLocks", s.quick_locks)
      .field("autoAppRules", s.auto_app_rules)
      .field("perWindowThemes", per_window_themes_json(s.per_window_themes))
      .field("runningApps", s.running_apps)
      .field("openWindows", s.open_windows)
      .field("bluetoothConfig", s.bluetooth_config)
      .field("bluetoothRuntime", s.bluetooth_runtime);
}

void write_json(json::Stream& out, const ActiveWindowOverlayInfo& o) {
  json::ObjectStream(out)
      .field("targetKey", o.target_key)
      .field("windowId", o.window_id)
      .field("titleLabel", o.title_label)
      .field("subtitleLabel", o.subtitle_label)
      .field("effectiveTheme", o.effective_theme)
      .field("hasCustomPassword", o.has_custom_password)
      .field("allowAgentClickThrough", o.allow_agent_click_through)
      .field("lastError", o.last_error);
}

nlohmann::json sorted_json(const json::Out& value) {
  return nlohmann::json(value);
}

}  // namespace hushcurtain_apex_lib::apex_services
