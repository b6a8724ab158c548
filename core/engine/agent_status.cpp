// The agent's status card: reports from the agent bridge and the main
// window's demonstration updates.
#include <algorithm>

#include "core/engine/shared_curtain_engine.h"
#include "core/util/unicode.h"

namespace curtain_core::engine {
namespace {

constexpr std::uint8_t kMaxProgress = 100;
constexpr std::size_t kMaxLogLines = 12;
// What the lock screen's card can show; the card goes into every snapshot
// and /status reply, so an agent's megabyte line must not.
constexpr std::size_t kMaxNameCharacters = 80;
constexpr std::size_t kMaxTaskCharacters = 500;
constexpr std::size_t kMaxStatusCharacters = 40;
constexpr std::size_t kMaxLogLineCharacters = 300;

void keep_if_given(std::string& field, const std::optional<std::string>& value,
                   std::size_t max_characters) {
  if (value && !value->empty()) field = util::truncate_characters(*value, max_characters);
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
    keep_if_given(card.agent_name, agent_name, kMaxNameCharacters);
    keep_if_given(card.current_task, current_task, kMaxTaskCharacters);
    keep_if_given(card.status, status, kMaxStatusCharacters);
    if (progress_pct) card.progress_pct = std::min(*progress_pct, kMaxProgress);
    const std::uint64_t now = models::now_ms();
    if (log_line && !log_line->empty()) {
      while (card.recent_logs.size() >= kMaxLogLines)
        card.recent_logs.erase(card.recent_logs.begin());
      card.recent_logs.push_back(
          {now, std::string(util::truncate_characters(*log_line, kMaxLogLineCharacters))});
    }
    card.updated_at_ms = now;
  }
  broadcast_snapshot(app);
}

}  // namespace curtain_core::engine
