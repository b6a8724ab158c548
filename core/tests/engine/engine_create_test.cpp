// What a new engine starts from: config and history from the data folder,
// the cursor and Accessibility trust of the system, and a fresh token.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/models/history.h"
#include "engine_fixture.h"
#include "macsim/pointer.h"

namespace engine_test {
namespace {

class EngineCreateTest : public EngineTest {};

TEST_F(EngineCreateTest, StartsFromTheDataFolderAndTheSystem) {
  curtain_core::models::AwaySessionSummary old;
  old.started_at_ms = 1000;
  old.ended_at_ms = 2000;
  std::filesystem::create_directories(data_dir());
  ASSERT_TRUE(curtain_core::history::save(data_dir() / "history-apex.json", {old}).ok());
  macsim::pointer::control::set_location(macsim::Point{12.5, 40});
  macsim::accessibility::control::set_trusted(false);

  curtain_core::engine::EngineConfig config;
  config.config_file_name = "apex.json";
  config.preferred_bridge_port = 47832;
  auto& engine = make_engine(std::move(config));
  auto s = engine.inner()->lock();
  EXPECT_EQ(s->history.sessions, std::vector<curtain_core::models::AwaySessionSummary>{old});
  EXPECT_EQ(s->history.path, data_dir() / "history-apex.json");
  EXPECT_TRUE(std::filesystem::exists(data_dir() / "apex.json"));  // the first-run record
  EXPECT_TRUE(s->disk.pin_hash.empty());
  EXPECT_EQ(s->cursor_x, 12.5);
  EXPECT_EQ(s->cursor_y, 40);
  EXPECT_FALSE(s->accessibility_granted);
  EXPECT_EQ(s->preferred_bridge_port, 47832);
  EXPECT_EQ(s->bridge_port, 0);
  EXPECT_FALSE(s->locked);
  EXPECT_EQ(s->lock_number, 0u);
  EXPECT_EQ(s->agent_status.agent_name, "Agent");
}

TEST(BridgeTokenTest, ThirtyTwoLettersAndDigitsFreshEachTime) {
  const auto a = curtain_core::engine::make_bridge_token();
  const auto b = curtain_core::engine::make_bridge_token();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](unsigned char c) { return std::isalnum(c); }));
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace engine_test
