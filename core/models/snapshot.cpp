#include "core/models/snapshot.h"

namespace curtain_core::models {

namespace json = util::json;

void write_json(json::Stream& out, const PhysicalDisplay& d) {
  json::ObjectStream(out)
      .field("displayId", d.display_id)
      .field("hardwareId", d.hardware_id)
      .field("name", d.name)
      .field("x", d.x)
      .field("y", d.y)
      .field("width", d.width)
      .field("height", d.height)
      .field("scaleFactor", d.scale_factor)
      .field("isBuiltin", d.is_builtin)
      .field("isPrimary", d.is_primary);
}

void write_json(json::Stream& out, const ResolvedCurtainContent& c) {
  json::ObjectStream(out)
      .field("screenHardwareId", c.screen_hardware_id)
      .field("screenName", c.screen_name)
      .field("mode", c.mode)
      .field("solidColorHex", c.solid_color_hex)
      .field("customImageDataUrl", c.custom_image_data_url)
      .field("imageFit", c.image_fit)
      .field("metadata", c.metadata)
      .field("resolvedBy", c.resolved_by);
}

void write_json(json::Stream& out, const SlotPluginMeta& m) {
  json::ObjectStream(out)
      .field("id", m.id)
      .field("slot", m.slot)
      .field("name", m.name)
      .field("source", m.source)
      .field("active", m.active);
}

void write_json(json::Stream& out, const SystemCapabilities& c) {
  json::ObjectStream(out)
      .field("os", c.os)
      .field("appId", c.app_id)
      .field("accessibilityGranted", c.accessibility_granted)
      .field("biometricsAvailable", c.biometrics_available)
      .field("ghostPassReady", c.ghost_pass_ready)
      .field("idleLockAvailable", c.idle_lock_available)
      .field("batteryPercent", c.battery_percent)
      .field("onAcPower", c.on_ac_power)
      .field("bridgePort", c.bridge_port)
      .field("bridgeConfigPath", c.bridge_config_path)
      .field("extensionCapabilities", c.extension_capabilities);
}

void write_json(json::Stream& out, const RuntimeLockState& s) {
  json::ObjectStream(out)
      .field("isLocked", s.is_locked)
      .field("lockError", s.lock_error)
      .field("lockedScreenIds", s.locked_screen_ids)
      .field("lockedAtMs", s.locked_at_ms)
      .field("previewAutoUnlockAtMs", s.preview_auto_unlock_at_ms)
      .field("ghostPassActive", s.ghost_pass_active)
      .field("missingBoundScreens", s.missing_bound_screens)
      .field("pinBufferLen", s.pin_buffer_len)
      .field("pinModalVisible", s.pin_modal_visible)
      .field("lastAuthError", s.last_auth_error)
      .field("authRetryAtMs", s.auth_retry_at_ms)
      .field("pointer", s.pointer)
      .field("activeSession", s.active_session)
      .field("lastCompletedSession", s.last_completed_session)
      .field("extensionState", s.extension_state);
}

void write_json(json::Stream& out, const FullAppSnapshot& s) {
  json::ObjectStream(out)
      .field("settings", s.settings)
      .field("displays", s.displays)
      .field("resolvedScreenCurtains", s.resolved_screen_curtains)
      .field("registeredPlugins", s.registered_plugins)
      .field("capabilities", s.capabilities)
      .field("lockState", s.lock_state)
      .field("agentStatus", s.agent_status)
      .field("passwordSet", s.password_set)
      .field("shortcutError", s.shortcut_error);
}

std::string to_json_compact(const FullAppSnapshot& s) {
  return json::to_text(s);
}

}  // namespace curtain_core::models
