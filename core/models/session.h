// Away sessions (what happened while a lock lasted) and the agent's
// status card.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/models/text.h"
#include "core/util/clock.h"
#include "core/util/json.h"

namespace curtain_core::models {

// Wall clock in milliseconds since the Unix epoch (0 before it). Every time
// field uses it; tests replace the clock with util::ScopedClockSource.
using util::now_ms;

}  // namespace curtain_core::models

namespace curtain_core::models::session {

struct TamperEvent {
  std::uint64_t timestamp_ms = 0;
  std::string kind;
  text::TextOrWords detail;

  friend bool operator==(const TamperEvent&, const TamperEvent&) = default;
};

struct AwaySessionSummary {
  static constexpr std::size_t kMaxEvents = 150;

  std::uint64_t started_at_ms = 0;
  std::optional<std::uint64_t> ended_at_ms;  // null while the session runs
  std::uint64_t physical_key_presses_blocked = 0;
  std::uint64_t physical_mouse_clicks_blocked = 0;
  std::uint64_t physical_mouse_moves_blocked = 0;
  std::uint64_t failed_unlock_attempts = 0;
  std::uint64_t display_unplug_events = 0;
  std::uint64_t agent_synthetic_events_passed = 0;
  std::vector<TamperEvent> events;  // oldest first, at most kMaxEvents

  // Appends an event stamped now, dropping the oldest beyond the cap.
  void push_event(std::string_view kind, text::Text detail);

  friend bool operator==(const AwaySessionSummary&, const AwaySessionSummary&) = default;
};

struct AgentLogEntry {
  std::uint64_t timestamp_ms = 0;
  std::string text;

  friend bool operator==(const AgentLogEntry&, const AgentLogEntry&) = default;
};

struct AgentLiveStatus {
  std::string agent_name = "Agent";
  std::string current_task;
  std::optional<std::uint8_t> progress_pct;  // at most 100
  std::string status = "running";
  std::vector<AgentLogEntry> recent_logs;  // oldest first, at most 12
  std::uint64_t updated_at_ms = now_ms();

  friend bool operator==(const AgentLiveStatus&, const AgentLiveStatus&) = default;
};

void write_json(util::json::Stream& out, const TamperEvent& e);
void write_json(util::json::Stream& out, const AwaySessionSummary& s);
void write_json(util::json::Stream& out, const AgentLogEntry& e);
void write_json(util::json::Stream& out, const AgentLiveStatus& s);

// Readers of the history file: objects or arrays of three and nine values.
util::json::ReadResult read_json(const util::json::Value& v, TamperEvent& out);
util::json::ReadResult read_json(const util::json::Value& v, AwaySessionSummary& out);

}  // namespace curtain_core::models::session

namespace curtain_core::models {
using session::AgentLiveStatus;
using session::AgentLogEntry;
using session::AwaySessionSummary;
using session::TamperEvent;
}  // namespace curtain_core::models
