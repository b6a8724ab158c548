// The agent's status card: reports from the agent bridge and the main
// window's demonstration updates.
#include <algorithm>

#include "core/engine/shared_curtain_engine.h"

namespace curtain_core::engine {
namespace {

constexpr std::uint8_t kMaxProgress = 100;
constexpr std::size_t kMaxLogLines = 12;

void keep_if_given(std::string& field, const std::optional<std::string>& value) {
  if (value && !value->empty()) field = *value;
}

}  // namespace

void SharedCurtainEngine::update_agent_telemetry(const deskapp::App& app,
                                                 std::optional<std::string> agent_name,
                                                 std::optional<std::string> current_task,
                                                 std::optional<std::uint8_t> progress_pct,
                                                 std::optional<std::string> status,
                                                 std::optional<std::string> log_line) const {
  {
    auto inner = inner_->lock();
    auto& card = inner->agent_status;
    keep_if_given(card.agent_name, agent_name);
    keep_if_given(card.current_task, current_task);
    keep_if_given(card.status, status);
    if (progress_pct) card.progress_pct = std::min(*progress_pct, kMaxProgress);
    const std::uint64_t now = models::now_ms();
    if (log_line && !log_line->empty()) {
      while (card.recent_logs.size() >= kMaxLogLines)
        card.recent_logs.erase(card.recent_logs.begin());
      card.recent_logs.push_back({now, *log_line});
    }
    card.updated_at_ms = now;
  }
  broadcast_snapshot(app);
}

}  // namespace curtain_core::engine
