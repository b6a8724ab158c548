// The engine's failure paths that leave a lock or an unlock standing: an
// extension whose shields do not open keeps the coverage it had, and an
// unlock whose history cannot be written still unlocks.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/engine/lock_state.h"
#include "engine_fixture.h"

namespace engine_test {
namespace {

class FailurePathsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    make_engine();
  }

  curtain_core::engine::EngineMutex::Guard state() { return engine_->inner()->lock(); }

  nlohmann::json last_lock_state() { return snapshots().back().payload()["lockState"]; }
};

TEST_F(FailurePathsTest, FailedExtensionRestoresThePreviousCoverage) {
  ASSERT_TRUE(lock(std::nullopt, std::vector<std::string>{kIdA}).ok());
  ASSERT_FALSE(state()->all_displays_locked);

  sim_->fail_next_window_build("no window today");
  auto r = absence_lock();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), Text("backend:lock.extendFailed"));
  {
    auto s = state();
    EXPECT_TRUE(s->locked);
    EXPECT_EQ(s->lock_number, 1u);
    EXPECT_TRUE(s->active_session.has_value());
    EXPECT_EQ(s->locked_screen_ids, std::vector<std::string>{kIdA});
    EXPECT_FALSE(s->all_displays_locked);
    EXPECT_TRUE(s->locked_displays.empty());
    // The emptied list is what makes the next shield check reopen them.
    EXPECT_TRUE(curtain_core::lock_state::shields_outdated(*s));
  }
  // The shield of the display that was covered is shown again.
  EXPECT_EQ(shields(), std::vector<std::string>{shield_label(kIdA)});
  auto lock_state = last_lock_state();
  EXPECT_TRUE(lock_state["isLocked"].get<bool>());
  EXPECT_EQ(lock_state["lockError"]["key"], "backend:lock.extendFailed");

  // The lock goes on: a later extension covers everything.
  ASSERT_TRUE(absence_lock().ok());
  EXPECT_TRUE(state()->all_displays_locked);
  EXPECT_EQ(shields().size(), 2u);
}

TEST_F(FailurePathsTest, UnlockWhoseHistoryCannotBeSavedStillUnlocks) {
  ASSERT_TRUE(lock().ok());
  // A folder where the history file belongs: it cannot be replaced.
  const auto history_file = data_dir() / "history-config.json";
  ASSERT_FALSE(std::filesystem::exists(history_file));
  ASSERT_TRUE(std::filesystem::create_directories(history_file / "in-the-way"));

  ASSERT_TRUE(unlock().ok());
  {
    auto s = state();
    EXPECT_FALSE(s->locked);
    EXPECT_EQ(s->lock_error, Text("backend:lock.historyNotSaved"));
    ASSERT_EQ(s->history.sessions.size(), 1u);
    EXPECT_EQ(s->last_completed_session, s->history.sessions[0]);
  }
  EXPECT_TRUE(shields().empty());
  EXPECT_TRUE(std::filesystem::is_directory(history_file));
  auto lock_state = last_lock_state();
  EXPECT_FALSE(lock_state["isLocked"].get<bool>());
  EXPECT_EQ(lock_state["lockError"]["key"], "backend:lock.historyNotSaved");
}

}  // namespace
}  // namespace engine_test
