#include "src/services/window_lock_records.h"

#include "core/util/json_fields.h"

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

namespace {

constexpr auto kWindowLockGlobalSettingsFields = json::field_table(
    "WindowLockGlobalSettings",
    json::member("quickShortcutEnabled", &WindowLockGlobalSettings::quick_shortcut_enabled),
    json::member("quickShortcut", &WindowLockGlobalSettings::quick_shortcut),
    json::member("quickLockScope", &WindowLockGlobalSettings::quick_lock_scope),
    json::member("defaultCurtainTheme", &WindowLockGlobalSettings::default_curtain_theme),
    json::member("defaultAllowAgentClickThrough",
                 &WindowLockGlobalSettings::default_allow_agent_click_through),
    json::member("defaultInactiveDelaySec", &WindowLockGlobalSettings::default_inactive_delay_sec));

constexpr auto kAutoLockAppRuleFields = json::field_table(
    "AutoLockAppRule", json::member("id", &AutoLockAppRule::id, json::kRequired),
    json::member("bundleId", &AutoLockAppRule::bundle_id, json::kRequired),
    json::member("appName", &AutoLockAppRule::app_name, json::kRequired),
    json::member("enabled", &AutoLockAppRule::enabled, json::kRequired),
    json::member("themeOverride", &AutoLockAppRule::theme_override),
    json::member("customPasswordHash", &AutoLockAppRule::custom_password_hash),
    json::member("allowAgentClickThrough", &AutoLockAppRule::allow_agent_click_through));

}  // namespace

json::ReadResult read_json(const json::Value& v, WindowLockGlobalSettings& out) {
  return kWindowLockGlobalSettingsFields.read(v, out);
}

json::ReadResult read_json(const json::Value& v, AutoLockAppRule& out) {
  return kAutoLockAppRuleFields.read(v, out);
}

void write_json(json::Stream& out, const WindowLockGlobalSettings& s) {
  kWindowLockGlobalSettingsFields.write(out, s);
}

void write_json(json::Stream& out, const AutoLockAppRule& r) {
  kAutoLockAppRuleFields.write(out, r);
}

}  // namespace hushcurtain_apex_lib::apex_services
