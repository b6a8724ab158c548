#include "src/services/window_lock_records.h"

namespace hushcurtain_apex_lib::apex_services {

std::string default_quick_shortcut() {
  return std::string(kDefaultQuickShortcut);
}
std::string default_quick_scope() {
  return std::string(kScopeSingleWindow);
}
std::string default_window_theme() {
  return std::string(kDefaultWindowTheme);
}

json::ReadResult read_json(const json::Value& v, WindowLockGlobalSettings& out) {
  return json::RecordReader("WindowLockGlobalSettings")
      .field("quickShortcutEnabled", out.quick_shortcut_enabled)
      .field("quickShortcut", out.quick_shortcut)
      .field("quickLockScope", out.quick_lock_scope)
      .field("defaultCurtainTheme", out.default_curtain_theme)
      .field("defaultAllowAgentClickThrough", out.default_allow_agent_click_through)
      .field("defaultInactiveDelaySec", out.default_inactive_delay_sec)
      .read(v);
}

json::ReadResult read_json(const json::Value& v, AutoLockAppRule& out) {
  return json::RecordReader("AutoLockAppRule")
      .field("id", out.id, json::kRequired)
      .field("bundleId", out.bundle_id, json::kRequired)
      .field("appName", out.app_name, json::kRequired)
      .field("enabled", out.enabled, json::kRequired)
      .field("themeOverride", out.theme_override)
      .field("customPasswordHash", out.custom_password_hash)
      .field("allowAgentClickThrough", out.allow_agent_click_through)
      .read(v);
}

void write_json(json::Stream& out, const WindowLockGlobalSettings& s) {
  json::ObjectStream(out)
      .field("quickShortcutEnabled", s.quick_shortcut_enabled)
      .field("quickShortcut", s.quick_shortcut)
      .field("quickLockScope", s.quick_lock_scope)
      .field("defaultCurtainTheme", s.default_curtain_theme)
      .field("defaultAllowAgentClickThrough", s.default_allow_agent_click_through)
      .field("defaultInactiveDelaySec", s.default_inactive_delay_sec);
}

void write_json(json::Stream& out, const AutoLockAppRule& r) {
  json::ObjectStream(out)
      .field("id", r.id)
      .field("bundleId", r.bundle_id)
      .field("appName", r.app_name)
      .field("enabled", r.enabled)
      .field("themeOverride", r.theme_override)
      .field("customPasswordHash", r.custom_password_hash)
      .field("allowAgentClickThrough", r.allow_agent_click_through);
}

}  // namespace hushcurtain_apex_lib::apex_services
