#include "src/extensions/ext_settings.h"

#include "core/util/json_fields.h"

namespace hushcurtain_apex_lib::apex_impl {

namespace json = curtain_core::util::json;
using json::kRequired;

std::string default_solid_hex() {
  return curtain_core::models::settings::default_solid_hex();
}

std::string default_image_fit() {
  return curtain_core::models::settings::default_image_fit();
}

namespace {

constexpr auto kScreenConfigOverrideFields = json::field_table(
    "ScreenConfigOverride",
    json::member("hardwareId", &ScreenConfigOverride::hardware_id, kRequired),
    json::member("screenName", &ScreenConfigOverride::screen_name, kRequired),
    json::member("enabledCustomAppearance", &ScreenConfigOverride::enabled_custom_appearance,
                 kRequired),
    json::member("mode", &ScreenConfigOverride::mode, kRequired),
    json::member("solidColorHex", &ScreenConfigOverride::solid_color_hex),
    json::member("customImageDataUrl", &ScreenConfigOverride::custom_image_data_url),
    json::member("imageFit", &ScreenConfigOverride::image_fit),
    json::member("showAgentHud", &ScreenConfigOverride::show_agent_hud));

constexpr auto kDifferentialCurtainsConfigFields = json::field_table(
    "DifferentialCurtainsConfig",
    json::member("showAgentHudOnDefault", &DifferentialCurtainsConfig::show_agent_hud_on_default),
    json::member("screenOverrides", &DifferentialCurtainsConfig::screen_overrides));

constexpr auto kHotspotPointFields = json::field_table(
    "HotspotPoint", json::member("id", &HotspotPoint::id, kRequired),
    json::member("screenHardwareId", &HotspotPoint::screen_hardware_id, kRequired),
    json::member("screenName", &HotspotPoint::screen_name, kRequired),
    json::member("xNorm", &HotspotPoint::x_norm, kRequired),
    json::member("yNorm", &HotspotPoint::y_norm, kRequired),
    json::member("radiusPx", &HotspotPoint::radius_px, kRequired));

constexpr auto kHotspotExtConfigFields =
    json::field_table("HotspotExtConfig", json::member("enabled", &HotspotExtConfig::enabled),
                      json::member("points", &HotspotExtConfig::points));

constexpr auto kDisplayGateExtConfigFields = json::field_table(
    "DisplayGateExtConfig",
    json::member("boundVerificationScreenId", &DisplayGateExtConfig::bound_verification_screen_id),
    json::member("boundVerificationScreenName",
                 &DisplayGateExtConfig::bound_verification_screen_name),
    json::member("strictUnplugLockdown", &DisplayGateExtConfig::strict_unplug_lockdown));

}  // namespace

json::ReadResult read_json(const json::Value& v, ScreenConfigOverride& out) {
  return kScreenConfigOverrideFields.read(v, out);
}

json::ReadResult read_json(const json::Value& v, DifferentialCurtainsConfig& out) {
  return kDifferentialCurtainsConfigFields.read(v, out);
}

json::ReadResult read_json(const json::Value& v, HotspotPoint& out) {
  return kHotspotPointFields.read(v, out);
}

json::ReadResult read_json(const json::Value& v, HotspotExtConfig& out) {
  return kHotspotExtConfigFields.read(v, out);
}

json::ReadResult read_json(const json::Value& v, DisplayGateExtConfig& out) {
  return kDisplayGateExtConfigFields.read(v, out);
}

void write_json(json::Stream& out, const ScreenConfigOverride& o) {
  kScreenConfigOverrideFields.write(out, o);
}

void write_json(json::Stream& out, const DifferentialCurtainsConfig& c) {
  kDifferentialCurtainsConfigFields.write(out, c);
}

void write_json(json::Stream& out, const HotspotPoint& p) {
  kHotspotPointFields.write(out, p);
}

void write_json(json::Stream& out, const HotspotExtConfig& c) {
  kHotspotExtConfigFields.write(out, c);
}

void write_json(json::Stream& out, const DisplayGateExtConfig& c) {
  kDisplayGateExtConfigFields.write(out, c);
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
