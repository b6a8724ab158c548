#include "core/engine/display_changes.h"

namespace curtain_core::display_changes {
namespace {

bool has_hardware_id(const std::vector<models::PhysicalDisplay>& list, const std::string& id) {
  return std::any_of(list.begin(), list.end(), [&](const auto& d) { return d.hardware_id == id; });
}

}  // namespace

bool same_displays(const std::vector<models::PhysicalDisplay>& known,
                   const std::vector<models::PhysicalDisplay>& connected) {
  if (known.size() != connected.size()) return false;
  return std::all_of(known.begin(), known.end(), [&](const auto& d) {
    return std::find(connected.begin(), connected.end(), d) != connected.end();
  });
}

void record(engine::EngineInner& inner, const std::vector<models::PhysicalDisplay>& previous) {
  if (!inner.active_session) return;
  auto& session = *inner.active_session;
  for (const auto& d : previous) {
    if (has_hardware_id(inner.known_displays, d.hardware_id)) continue;
    session.display_unplug_events += 1;
    session.push_event("display_unplugged",
                       Text("backend:history.displayRemoved").with("name", d.name));
  }
  for (const auto& d : inner.known_displays) {
    if (has_hardware_id(previous, d.hardware_id)) continue;
    session.push_event("display_reconnected",
                       Text("backend:history.displayConnected").with("name", d.name));
  }
}

}  // namespace curtain_core::display_changes
