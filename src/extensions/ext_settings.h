// The edition's three screen-lock option records, kept as free JSON values in
// the core settings' `extensions` map, their defaults, and read_ext, the one
// way every consumer reads them back: whatever is stored, the consumer gets a
// complete record, the defaults standing in for anything unreadable.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/settings.h"
#include "core/util/json.h"

namespace hushcurtain_apex_lib::apex_impl {

inline constexpr const char* kDifferentialCurtainsKey = "apex.differential_curtains";
inline constexpr const char* kHotspotKey = "apex.hotspot";
inline constexpr const char* kDisplayGateKey = "apex.display_gate";

std::string default_solid_hex();
std::string default_image_fit();

// One display's own cover, by the display's hardware id.
struct ScreenConfigOverride {
  std::string hardware_id;  // informational; lookups use the map key
  std::string screen_name;  // informational
  bool enabled_custom_appearance = false;
  std::string mode;
  std::string solid_color_hex = default_solid_hex();
  std::optional<std::string> custom_image_data_url;
  std::string image_fit = default_image_fit();
  bool show_agent_hud = true;

  friend bool operator==(const ScreenConfigOverride&, const ScreenConfigOverride&) = default;
};

struct DifferentialCurtainsConfig {
  static constexpr const char* kKey = kDifferentialCurtainsKey;
  bool show_agent_hud_on_default = true;
  std::map<std::string, ScreenConfigOverride> screen_overrides;

  friend bool operator==(const DifferentialCurtainsConfig&,
                         const DifferentialCurtainsConfig&) = default;
};

struct HotspotPoint {
  std::string id;
  std::string screen_hardware_id;
  std::string screen_name;
  double x_norm = 0;  // 0 left edge, 1 right edge
  double y_norm = 0;  // 0 top edge, 1 bottom edge
  double radius_px = 0;

  friend bool operator==(const HotspotPoint&, const HotspotPoint&) = default;
};

struct HotspotExtConfig {
  static constexpr const char* kKey = kHotspotKey;
  bool enabled = false;
  std::vector<HotspotPoint> points;  // in the order they must be hit

  friend bool operator==(const HotspotExtConfig&, const HotspotExtConfig&) = default;
};

struct DisplayGateExtConfig {
  static constexpr const char* kKey = kDisplayGateKey;
  // Set (the empty string included) binds a display.
  std::optional<std::string> bound_verification_screen_id;
  std::optional<std::string> bound_verification_screen_name;
  bool strict_unplug_lockdown = true;

  friend bool operator==(const DisplayGateExtConfig&, const DisplayGateExtConfig&) = default;
};

// Strict readers (object or positional array form) and ordered writers.
curtain_core::util::json::ReadResult read_json(const curtain_core::util::json::Value& v,
                                               ScreenConfigOverride& out);
curtain_core::util::json::ReadResult read_json(const curtain_core::util::json::Value& v,
                                               DifferentialCurtainsConfig& out);
curtain_core::util::json::ReadResult read_json(const curtain_core::util::json::Value& v,
                                               HotspotPoint& out);
curtain_core::util::json::ReadResult read_json(const curtain_core::util::json::Value& v,
                                               HotspotExtConfig& out);
curtain_core::util::json::ReadResult read_json(const curtain_core::util::json::Value& v,
                                               DisplayGateExtConfig& out);
void write_json(curtain_core::util::json::Stream& out, const ScreenConfigOverride& o);
void write_json(curtain_core::util::json::Stream& out, const DifferentialCurtainsConfig& c);
void write_json(curtain_core::util::json::Stream& out, const HotspotPoint& p);
void write_json(curtain_core::util::json::Stream& out, const HotspotExtConfig& c);
void write_json(curtain_core::util::json::Stream& out, const DisplayGateExtConfig& c);

// The values registered as the defaults of the three keys (null only if a
// record could not be written).
nlohmann::json default_differential_config();
nlohmann::json default_hotspot_config();
nlohmann::json default_display_gate_config();

// The record stored under Record::kKey, read strictly; anything missing or
// unreadable gives the record's defaults, silently. Never changes the
// settings; nothing is cached, so each call sees the current value.
template <class Record>
Record read_ext(const curtain_core::models::CurtainSettings& settings) {
  const auto found = settings.extensions.find(Record::kKey);
  if (found == settings.extensions.end()) return Record{};
  auto read = curtain_core::util::json::read_value<Record>(found->second);
  return read ? std::move(read).value() : Record{};
}

}  // namespace hushcurtain_apex_lib::apex_impl
