// The connected displays: the native display list read into PhysicalDisplay
// records, with the desktop framework's monitors as the fallback when the
// native answer is unusable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/models/snapshot.h"
#include "core/util/json.h"
#include "deskapp/app.h"
#include "deskapp/geometry.h"

namespace curtain_core::platform {

// One record of the native display list: the same fields as the model, read
// under the native list's own rules (snake_case keys, every key required,
// objects only).
struct RawMacosDisplay {
  models::PhysicalDisplay display;

  friend bool operator==(const RawMacosDisplay&, const RawMacosDisplay&) = default;
};

util::json::ReadResult read_json(const util::json::Value& v, RawMacosDisplay& out);

// Parses the native JSON array strictly: a missing or repeated key, a wrong
// type or trailing text fails the whole list (unknown keys are skipped).
util::Result<std::vector<RawMacosDisplay>, std::string> parse_native_displays(
    std::string_view json_text);

models::PhysicalDisplay to_physical_display(const RawMacosDisplay& raw);

// The fallback list from the framework's monitors: "MON-<name>-<w>x<h>" ids,
// display ids by index, geometry in points, the first monitor built-in and
// primary.
std::vector<models::PhysicalDisplay> displays_from_monitors(
    const std::vector<deskapp::Monitor>& monitors);

// Makes every hardware id unique, so that no two displays share a shield: a
// display whose id an earlier one already has gets "-" and its display id
// appended (repeated until unique). Ids that collide with none stay as they
// are.
void make_hardware_ids_unique(std::vector<models::PhysicalDisplay>& displays);

// The core list from one native answer (none: the native layer gave no
// text): its records in order when the text parses and lists at least one
// display, else the framework's monitors; hardware ids made unique either way.
std::vector<models::PhysicalDisplay> displays_from_native_answer(
    const deskapp::App& app, std::optional<std::string> native_json);

// The connected displays in the native order; the framework's monitors when
// the native list is unreadable or empty; empty when both fail.
std::vector<models::PhysicalDisplay> get_connected_displays(const deskapp::App& app);

}  // namespace curtain_core::platform
