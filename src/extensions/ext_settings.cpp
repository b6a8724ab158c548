#include "src/extensions/ext_settings.h"

namespace hushcurtain_apex_lib::apex_impl {

namespace json = curtain_core::util::json;
using json::kRequired;

std::string default_solid_hex() {
  return curtain_core::models::settings::default_solid_hex();
}

std::string default_image_fit() {
  return curtain_core::models::settings::default_image_fit();
}

json::ReadResult read_json(const json::Value& v, ScreenConfigOverride& out) {
  return json::RecordReader("ScreenConfigOverride")
      .field("hardwareId", out.hardware_id, kRequired)
      .field("screenName", out.screen_name, kRequired)
      .field("enabledCustomAppearance", out.enabled_custom_appearance, kRequired)
      .field("mode", out.mode, kRequired)
      .field("solidColorHex", out.solid_color_hex)
      .field("customImageDataUrl", out.custom_image_data_url)
      .field("imageFit", out.image_fit)
      .field("showAgentHud", out.show_agent_hud)
      .read(v);
}

json::ReadResult read_json(const json::Value& v, DifferentialCurtainsConfig& out) {
  return json::RecordReader("DifferentialCurtainsConfig")
      .field("showAgentHudOnDefault", out.show_agent_hud_on_default)
      .field("screenOverrides", out.screen_overrides)
      .read(v);
}

json::ReadResult read_json(const json::Value& v, HotspotPoint& out) {
  return json::RecordReader("HotspotPoint")
      .field("id", out.id, kRequired)
      .field("screenHardwareId", out.screen_hardware_id, kRequired)
      .field("screenName", out.screen_name, kRequired)
      .field("xNorm", out.x_norm, kRequired)
      .field("yNorm", out.y_norm, kRequired)
      .field("radiusPx", out.radius_px, kRequired)
      .read(v);
}

json::ReadResult read_json(const json::Value& v, HotspotExtConfig& out) {
  return json::RecordReader("HotspotExtConfig")
      .field("enabled", out.enabled)
      .field("points", out.points)
      .read(v);
}

json::ReadResult read_json(const json::Value& v, DisplayGateExtConfig& out) {
  return json::RecordReader("DisplayGateExtConfig")
      .field("boundVerificationScreenId", out.bound_verification_screen_id)
      .field("boundVerificationScreenName", out.bound_verification_screen_name)
      .field("strictUnplugLockdown", out.strict_unplug_lockdown)
      .read(v);
}

void write_json(json::Stream& out, const ScreenConfigOverride& o) {
  json::ObjectStream(out)
      .field("hardwareId", o.hardware_id)
      .field("screenName", o.screen_name)
      .field("enabledCustomAppearance", o.enabled_custom_appearance)
      .field("mode", o.mode)
      .field("solidColorHex", o.solid_color_hex)
      .field("customImageDataUrl", o.custom_image_data_url)
      .field("imageFit", o.image_fit)
      .field("showAgentHud", o.show_agent_hud);
}

void write_json(json::Stream& out, const DifferentialCurtainsConfig& c) {
  json::ObjectStream(out)
      .field("showAgentHudOnDefault", c.show_agent_hud_on_default)
      .field("screenOverrides", c.screen_overrides);
}

void write_json(json::Stream& out, const HotspotPoint& p) {
  json::ObjectStream(out)
      .field("id", p.id)
      .field("screenHardwareId", p.screen_hardware_id)
      .field("screenName", p.screen_name)
      .field("xNorm", p.x_norm)
      .field("yNorm", p.y_norm)
      .field("radiusPx", p.radius_px);
}

void write_json(json::Stream& out, const HotspotExtConfig& c) {
  json::ObjectStream(out).field("enabled", c.enabled).field("points", c.points);
}

void write_json(json::Stream& out, const DisplayGateExtConfig& c) {
  json::ObjectStream(out)
      .field("boundVerificationScreenId", c.bound_verification_screen_id)
      .field("boundVerificationScreenName", c.bound_verification_screen_name)
      .field("strictUnplugLockdown", c.strict_unplug_lockdown);
}

namespace {
// A free JSON value: its members fall into ascending key order.
template <class Record>
nlohmann::json default_value() {
  nlohmann::json value = nlohmann::json::parse(json::to_text(Record{}), nullptr, false);
  return value.is_discarded() ? nlohmann::json(nullptr) : value;
}
}  // namespace

nlohmann::json default_differential_config() {
  return default_value<DifferentialCurtainsConfig>();
}
nlohmann::json default_hotspot_config() {
  return default_value<HotspotExtConfig>();
}
nlohmann::json default_display_gate_config() {
  return default_value<DisplayGateExtConfig>();
}

}  // namespace hushcurtain_apex_lib::apex_impl
