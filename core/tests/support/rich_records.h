// Records with every kind of value the writers meet: fractions and whole
// floats, huge and tiny exponents, negative zero, non-finite numbers,
// escapes, control characters, non-ASCII and broken UTF-8, empty and nested
// containers, null optionals. Tests compare their JSON text byte for byte.
#pragma once

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/disk.h"
#include "core/models/session.h"
#include "core/models/snapshot.h"

namespace rich_records {

namespace models = curtain_core::models;
using curtain_core::Text;

// Valid UTF-8 that needs every kind of escape.
inline const std::string kEscapes =
    "quote \" backslash \\ slash / tab \t newline \n cr \r bs \b ff \f nul " +
    std::string(1, '\0') + " \x01\x1f\x7f caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80";
// The same with broken sequences after it.
inline const std::string kAwkward = kEscapes + " broken \xff\xfe \xc3 end";

inline nlohmann::json free_value() {
  return {{"zeta", 1},
          {"alpha", {1.5, 0.1, 1e-7, 1e21, 2560.0, -0.0, 123456789012345678.0}},
          {"text", kAwkward},
          {"escapes", kEscapes},
          {"empty", nlohmann::json::object()},
          {"list", nlohmann::json::array()},
          {"nested", {{"b", nullptr}, {"a", {{"deep", true}}}}},
          {"big", std::numeric_limits<std::uint64_t>::max()},
          {"neg", std::numeric_limits<std::int64_t>::min()}};
}

inline models::AwaySessionSummary session(std::uint64_t start) {
  models::AwaySessionSummary s;
  s.started_at_ms = start;
  s.ended_at_ms = start + 1000;
  s.physical_key_presses_blocked = 3;
  s.failed_unlock_attempts = 2;
  s.events.push_back({start + 1, "wrong_pin", Text("backend:password.wrong")});
  s.events.push_back({start + 2, "display_unplugged",
                      Text("backend:history.displayRemoved").with("name", kAwkward)});
  s.events.push_back(
      {start + 3, "unlocked",
       Text("backend:history.unlocked").with("method", Text("backend:method.password"))});
  s.events.push_back({start + 4, "x", curtain_core::text::TextOrWords::words(kAwkward)});
  return s;
}

inline models::CurtainSettings settings() {
  models::CurtainSettings s;
  s.default_custom_image_data_url = "data:image/png;base64,AAAA";
  s.agent_whitelist = {"claude", kAwkward, kEscapes, ""};
  s.idle_lock_minutes = 5;
  s.extensions = {{"core.scenes", free_value()}, {"apex.hotspot", {{"enabled", false}}}};
  return s;
}

inline models::FullAppSnapshot snapshot() {
  models::FullAppSnapshot snap;
  snap.settings = settings();
  const double xs[] = {0, 2560, -1280.5, 0.1, 1e-7, 3.0000000000000004};
  for (std::uint32_t i = 0; i < 6; ++i) {
    models::PhysicalDisplay d;
    d.display_id = i + 1;
    d.hardware_id = "HW-" + std::to_string(i) + (i == 5 ? kAwkward : "");
    d.name = i == 2 ? kAwkward : i == 3 ? kEscapes : "Display " + std::to_string(i);
    d.x = xs[i];
    d.y = i == 4 ? std::numeric_limits<double>::quiet_NaN() : 0.0;
    d.width = 2560;
    d.height = 1440.25;
    d.scale_factor = i == 3 ? std::numeric_limits<double>::infinity() : 2.0;
    d.is_builtin = i == 0;
    d.is_primary = i == 0;
    snap.displays.push_back(d);
    models::ResolvedCurtainContent c;
    c.screen_hardware_id = d.hardware_id;
    c.screen_name = d.name;
    c.mode = "solid";
    c.solid_color_hex = "#000000";
    if (i % 2 == 0) c.custom_image_data_url = "data:image/png;base64,AAAA";
    c.image_fit = "cover";
    c.metadata = i == 1 ? free_value() : nlohmann::json{{"transparentTintPct", 0}};
    c.resolved_by = "core";
    snap.resolved_screen_curtains[d.hardware_id] = c;
  }
  snap.registered_plugins.push_back(
      {"core.password_unlock", "unlock_strategy", Text("backend:plugin.password"), "core", true});
  snap.registered_plugins.push_back(
      {"apex.hotspot_sequence", "unlock_strategy",
       Text("apexBackend:plugin.hotspot").with("count", -3).with("who", kAwkward), "apex", false});
  snap.capabilities.app_id = "hushcurtain-apex";
  snap.capabilities.battery_percent = -1;
  snap.capabilities.bridge_port = 47832;
  snap.capabilities.bridge_config_path = "/home/u/.hushcurtain/bridge-apex.json";
  snap.capabilities.extension_capabilities = {{"core.clamshell", free_value()}};
  auto& ls = snap.lock_state;
  ls.is_locked = true;
  ls.lock_error = Text("backend:lock.shieldsFailed").with("reason", kAwkward);
  ls.locked_screen_ids = {"HW-0", "HW-1"};
  ls.locked_at_ms = 1'700'000'000'000;
  ls.pin_buffer_len = 4;
  ls.auth_retry_at_ms = 1'700'000'010'000;
  ls.pointer = curtain_core::pointer::PointerPosition{12.5, -3, "HW-0", 0.25, 1.0};
  ls.active_session = session(1'700'000'000'000);
  ls.extension_state = {{"apex.hotspot_sequence", free_value()}, {"z", nullptr}};
  snap.agent_status.agent_name = kAwkward;
  snap.agent_status.progress_pct = 42;
  snap.agent_status.recent_logs = {{1, "line one"}, {2, kAwkward}, {3, kEscapes}};
  snap.agent_status.updated_at_ms = 1'700'000'000'123;
  snap.password_set = true;
  return snap;
}

inline std::vector<models::AwaySessionSummary> history() {
  return {session(1'700'000'000'000), session(1'600'000'000'000), models::AwaySessionSummary{}};
}

inline models::PersistedDiskData config() {
  models::PersistedDiskData d;
  d.settings = settings();
  d.pin_hash = std::string(64, 'a');
  d.emergency_recovery_code = "ABCD-EFGH-IJKL-MNOP";
  d.password_optional = true;
  return d;
}

}  // namespace rich_records
