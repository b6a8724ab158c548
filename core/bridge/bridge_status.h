// What GET /status tells an agent: a reduced copy of the application
// snapshot. It leaves out everything about the settings and the lock
// screen's unlock progress (typed length, prompts, auth errors, pointer).
// Nested records go through the snapshot's own writers, so an agent and a
// web view see byte-identical objects.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/models/session.h"
#include "core/models/snapshot.h"
#include "core/models/text.h"
#include "core/util/json.h"

namespace curtain_core::bridge_status {

struct BridgeLockState {
  bool is_locked = false;
  std::optional<Text> lock_error;
  std::vector<std::string> locked_screen_ids;
  std::optional<std::uint64_t> locked_at_ms;
  std::optional<std::uint64_t> preview_auto_unlock_at_ms;
  bool ghost_pass_active = false;
  std::vector<std::string> missing_bound_screens;
  std::optional<models::AwaySessionSummary> active_session;
  std::optional<models::AwaySessionSummary> last_completed_session;
};

struct BridgeStatus {
  std::vector<models::PhysicalDisplay> displays;
  std::vector<models::SlotPluginMeta> registered_plugins;
  models::SystemCapabilities capabilities;
  BridgeLockState lock_state;
  models::AgentLiveStatus agent_status;

  // Moves the kept parts out of the snapshot; the rest is dropped.
  static BridgeStatus from_snapshot(models::FullAppSnapshot snapshot);
};

// Keys in declaration order, every key present (absent values as null).
void write_json(util::json::Stream& out, const BridgeLockState& s);
void write_json(util::json::Stream& out, const BridgeStatus& s);

}  // namespace curtain_core::bridge_status
