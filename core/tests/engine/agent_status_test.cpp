// Merging agent reports into the status card.
#include <gtest/gtest.h>

#include "core/util/clock.h"
#include "core/util/json.h"
#include "core/util/unicode.h"
#include "engine_fixture.h"

namespace engine_test {
namespace {

class AgentTelemetryTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    make_engine();
  }
  curtain_core::models::AgentLiveStatus card() { return engine_->inner()->lock()->agent_status; }
};

TEST_F(AgentTelemetryTest, ReportsMergeByTheCardRules) {
  curtain_core::util::FakeClock clock(1'000'000);
  curtain_core::util::ScopedClockSource scoped(clock);
  engine_->update_agent_telemetry(app_, "Claude", "refactor", 42, "running", "started");
  auto c = card();
  EXPECT_EQ(c.agent_name, "Claude");
  EXPECT_EQ(c.current_task, "refactor");
  EXPECT_EQ(c.progress_pct, std::optional<std::uint8_t>(42));
  ASSERT_EQ(c.recent_logs.size(), 1u);
  EXPECT_EQ(c.recent_logs[0].text, "started");
  EXPECT_EQ(c.recent_logs[0].timestamp_ms, 1'000'000u);

  // Empty or missing values keep the old text; progress is capped.
  const auto before = snapshots().size();
  clock.advance(5ms);
  engine_->update_agent_telemetry(app_, "", std::nullopt, 250, "", "");
  c = card();
  EXPECT_EQ(c.agent_name, "Claude");
  EXPECT_EQ(c.current_task, "refactor");
  EXPECT_EQ(c.status, "running");
  EXPECT_EQ(c.progress_pct, std::optional<std::uint8_t>(100));
  EXPECT_EQ(c.recent_logs.size(), 1u);
  EXPECT_EQ(c.updated_at_ms, 1'000'005u);
  ASSERT_EQ(snapshots().size(), before + 1);
  EXPECT_EQ(snapshots().back().payload()["agentStatus"]["progressPct"], 100);

  // Nothing sets progress back to none.
  engine_->update_agent_telemetry(app_, std::nullopt, std::nullopt, std::nullopt, "any word",
                                  std::nullopt);
  EXPECT_EQ(card().progress_pct, std::optional<std::uint8_t>(100));
  EXPECT_EQ(card().status, "any word");
}

TEST_F(AgentTelemetryTest, KeepsTheLastTwelveLogLinesOldestFirst) {
  for (int i = 1; i <= 13; ++i) {
    engine_->update_agent_telemetry(app_, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                    "line " + std::to_string(i));
  }
  const auto logs = card().recent_logs;
  ASSERT_EQ(logs.size(), 12u);
  EXPECT_EQ(logs.front().text, "line 2");
  EXPECT_EQ(logs.back().text, "line 13");
}

TEST_F(AgentTelemetryTest, LongTextsAreCutToWholeCharacters) {
  // "é" is two bytes: a cut by bytes would split one.
  std::string huge;
  for (int i = 0; i < 600'000; ++i) huge += "\xc3\xa9";
  for (int i = 0; i < 12; ++i) {
    engine_->update_agent_telemetry(app_, huge, huge, std::nullopt, huge, huge);
  }
  const auto c = card();
  const auto characters = [](const std::string& s) {
    EXPECT_TRUE(curtain_core::util::is_valid_utf8(s));
    return s.size() / 2;
  };
  EXPECT_EQ(characters(c.agent_name), 80u);
  EXPECT_EQ(characters(c.current_task), 500u);
  EXPECT_EQ(characters(c.status), 40u);
  ASSERT_EQ(c.recent_logs.size(), 12u);
  for (const auto& line : c.recent_logs) EXPECT_EQ(characters(line.text), 300u);
  // Twelve megabyte lines once made every snapshot twelve megabytes.
  EXPECT_LT(curtain_core::util::json::to_text(c).size(), 16'000u);
}

}  // namespace
}  // namespace engine_test
