// The whole state that the web views show, and the records inside it.
// These records only travel out (to the views and to agents): writers only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/pointer_position.h"
#include "core/models/session.h"
#include "core/models/settings.h"
#include "core/models/text.h"
#include "core/util/json.h"

namespace curtain_core::models {

// Free JSON values keyed by string (guard capabilities, strategy states).
using JsonMap = std::map<std::string, nlohmann::json>;

struct PhysicalDisplay {
  std::uint32_t display_id = 0;
  std::string hardware_id;
  std::string name;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double scale_factor = 1;
  bool is_builtin = false;
  bool is_primary = false;

  friend bool operator==(const PhysicalDisplay&, const PhysicalDisplay&) = default;
};

struct ResolvedCurtainContent {
  std::string screen_hardware_id;
  std::string screen_name;
  std::string mode;
  std::string solid_color_hex;
  std::optional<std::string> custom_image_data_url;
  std::string image_fit;
  nlohmann::json metadata;  // provider-specific data for the view
  std::string resolved_by;

  friend bool operator==(const ResolvedCurtainContent&, const ResolvedCurtainContent&) = default;
};

struct SlotPluginMeta {
  std::string id;
  std::string slot;  // "unlock_strategy", "curtain_content" or "sleep_guard"
  text::Text name;
  std::string source;  // "core" or "apex"
  bool active = false;

  friend bool operator==(const SlotPluginMeta&, const SlotPluginMeta&) = default;
};

struct SystemCapabilities {
  std::string os = "macos";
  std::string app_id;
  bool accessibility_granted = false;
  bool biometrics_available = false;
  bool ghost_pass_ready = false;
  bool idle_lock_available = false;
  std::int32_t battery_percent = 0;
  bool on_ac_power = false;
  std::uint16_t bridge_port = 0;
  std::string bridge_config_path;
  JsonMap extension_capabilities;

  friend bool operator==(const SystemCapabilities&, const SystemCapabilities&) = default;
};

struct RuntimeLockState {
  bool is_locked = false;
  std::optional<text::Text> lock_error;
  std::vector<std::string> locked_screen_ids;
  std::optional<std::uint64_t> locked_at_ms;
  std::optional<std::uint64_t> preview_auto_unlock_at_ms;
  bool ghost_pass_active = false;
  std::vector<std::string> missing_bound_screens;
  std::uint64_t pin_buffer_len = 0;
  bool pin_modal_visible = false;
  std::optional<text::Text> last_auth_error;
  std::optional<std::uint64_t> auth_retry_at_ms;
  std::optional<pointer::PointerPosition> pointer;
  std::optional<AwaySessionSummary> active_session;
  std::optional<AwaySessionSummary> last_completed_session;
  JsonMap extension_state;

  friend bool operator==(const RuntimeLockState&, const RuntimeLockState&) = default;
};

struct FullAppSnapshot {
  CurtainSettings settings;
  std::vector<PhysicalDisplay> displays;
  std::map<std::string, ResolvedCurtainContent> resolved_screen_curtains;  // by hardware id
  std::vector<SlotPluginMeta> registered_plugins;
  SystemCapabilities capabilities;
  RuntimeLockState lock_state;
  AgentLiveStatus agent_status;
  bool password_set = false;
  std::optional<text::Text> shortcut_error;

  friend bool operator==(const FullAppSnapshot&, const FullAppSnapshot&) = default;
};

void write_json(util::json::Stream& out, const PhysicalDisplay& d);
void write_json(util::json::Stream& out, const ResolvedCurtainContent& c);
void write_json(util::json::Stream& out, const SlotPluginMeta& m);
void write_json(util::json::Stream& out, const SystemCapabilities& c);
void write_json(util::json::Stream& out, const RuntimeLockState& s);
void write_json(util::json::Stream& out, const FullAppSnapshot& s);

// The compact JSON text, as sent with "curtain://snapshot".
std::string to_json_compact(const FullAppSnapshot& s);

}  // namespace curtain_core::models
