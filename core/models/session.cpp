#include "core/models/session.h"

namespace curtain_core::models::session {

namespace json = util::json;

void AwaySessionSummary::push_event(std::string_view kind, text::Text detail) {
  if (events.size() >= kMaxEvents) {
    events.erase(events.begin(),
                 events.begin() + static_cast<std::ptrdiff_t>(events.size() - kMaxEvents + 1));
  }
  events.push_back(TamperEvent{now_ms(), std::string(kind), text::TextOrWords(std::move(detail))});
}

void write_json(json::Stream& out, const TamperEvent& e) {
  json::ObjectStream(out)
      .field("timestampMs", e.timestamp_ms)
      .field("kind", e.kind)
      .field("detail", e.detail);
}

void write_json(json::Stream& out, const AwaySessionSummary& s) {
  json::ObjectStream(out)
      .field("startedAtMs", s.started_at_ms)
      .field("endedAtMs", s.ended_at_ms)
      .field("physicalKeyPressesBlocked", s.physical_key_presses_blocked)
      .field("physicalMouseClicksBlocked", s.physical_mouse_clicks_blocked)
      .field("physicalMouseMovesBlocked", s.physical_mouse_moves_blocked)
      .field("failedUnlockAttempts", s.failed_unlock_attempts)
      .field("displayUnplugEvents", s.display_unplug_events)
      .field("agentSyntheticEventsPassed", s.agent_synthetic_events_passed)
      .field("events", s.events);
}

void write_json(json::Stream& out, const AgentLogEntry& e) {
  json::ObjectStream(out).field("timestampMs", e.timestamp_ms).field("text", e.text);
}

void write_json(json::Stream& out, const AgentLiveStatus& s) {
  json::ObjectStream(out)
      .field("agentName", s.agent_name)
      .field("currentTask", s.current_task)
      .field("progressPct", s.progress_pct)
      .field("status", s.status)
      .field("recentLogs", s.recent_logs)
      .field("updatedAtMs", s.updated_at_ms);
}

json::ReadResult read_json(const json::Value& v, TamperEvent& out) {
  return json::RecordReader("TamperEvent")
      .field("timestampMs", out.timestamp_ms, json::kRequired)
      .field("kind", out.kind, json::kRequired)
      .field("detail", out.detail, json::kRequired)
      .read(v);
}

json::ReadResult read_json(const json::Value& v, AwaySessionSummary& out) {
  return json::RecordReader("AwaySessionSummary")
      .field("startedAtMs", out.started_at_ms, json::kRequired)
      .field("endedAtMs", out.ended_at_ms, json::kOptional)
      .field("physicalKeyPressesBlocked", out.physical_key_presses_blocked, json::kRequired)
      .field("physicalMouseClicksBlocked", out.physical_mouse_clicks_blocked, json::kRequired)
      .field("physicalMouseMovesBlocked", out.physical_mouse_moves_blocked, json::kRequired)
      .field("failedUnlockAttempts", out.failed_unlock_attempts, json::kRequired)
      .field("displayUnplugEvents", out.display_unplug_events, json::kRequired)
      .field("agentSyntheticEventsPassed", out.agent_synthetic_events_passed, json::kRequired)
      .field("events", out.events, json::kRequired)
      .read(v);
}

}  // namespace curtain_core::models::session
