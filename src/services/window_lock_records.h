// The window lock's records: the saved settings and auto-lock rules, and the
// two runtime records that are never saved (quick locks and rule tracks).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/models/text.h"
#include "core/util/json.h"

namespace hushcurtain_apex_lib::apex_services {

namespace json = curtain_core::util::json;
using curtain_core::Text;
using curtain_core::TextOrWords;

inline constexpr std::string_view kDefaultQuickShortcut = "CommandOrControl+Shift+W";
inline constexpr std::string_view kScopeSingleWindow = "single_window";
inline constexpr std::string_view kScopeWholeApp = "whole_app";
inline constexpr std::string_view kDefaultWindowTheme = "frosted_obsidian";
inline constexpr std::string_view kTransparentTheme = "transparent_watch";

std::string default_quick_shortcut();
std::string default_quick_scope();
std::string default_window_theme();

struct WindowLockGlobalSettings {
  bool quick_shortcut_enabled = true;
  std::string quick_shortcut = default_quick_shortcut();
  std::string quick_lock_scope = default_quick_scope();
  std::string default_curtain_theme = default_window_theme();
  bool default_allow_agent_click_through = false;
  std::uint64_t default_inactive_delay_sec = 2;

  // The accelerator that should be registered: empty when switched off.
  std::string effective_shortcut() const {
    return quick_shortcut_enabled ? quick_shortcut : std::string();
  }

  friend bool operator==(const WindowLockGlobalSettings&,
                         const WindowLockGlobalSettings&) = default;
};

struct AutoLockAppRule {
  std::string id;  // also the target key of its covers
  std::string bundle_id;
  std::string app_name;
  bool enabled = false;
  std::optional<std::string> theme_override;
  std::optional<std::string> custom_password_hash;  // none: the main password
  bool allow_agent_click_through = false;

  friend bool operator==(const AutoLockAppRule&, const AutoLockAppRule&) = default;
};

struct QuickLockEntry {
  std::string key;  // "quick-win-{windowId}" or "quick-app-{bundleId}"
  std::string scope;
  std::optional<std::uint32_t> window_id;
  std::string bundle_id;
  std::string app_name;
  TextOrWords window_title;
  std::optional<std::string> theme_override;
  bool allow_agent_click_through = false;
  std::optional<Text> last_error;

  bool covers_single_window() const { return scope == kScopeSingleWindow; }

  friend bool operator==(const QuickLockEntry&, const QuickLockEntry&) = default;
};

struct RuleRuntimeTrack {
  bool is_locked = false;
  std::uint64_t last_active_ms = 0;
  std::uint64_t relock_not_before_ms = 0;
  std::uint64_t covered_window_count = 0;
  bool front_focus_done = false;
  std::optional<Text> last_error;

  // A new track: locked when the rule is enabled, active as of `now_ms`.
  static RuleRuntimeTrack fresh(bool enabled, std::uint64_t now_ms) {
    RuleRuntimeTrack t;
    t.is_locked = enabled;
    t.last_active_ms = now_ms;
    return t;
  }

  friend bool operator==(const RuleRuntimeTrack&, const RuleRuntimeTrack&) = default;
};

json::ReadResult read_json(const json::Value& v, WindowLockGlobalSettings& out);
json::ReadResult read_json(const json::Value& v, AutoLockAppRule& out);
void write_json(json::Stream& out, const WindowLockGlobalSettings& s);
void write_json(json::Stream& out, const AutoLockAppRule& r);

}  // namespace hushcurtain_apex_lib::apex_services
