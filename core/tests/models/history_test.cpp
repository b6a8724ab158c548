#include "core/models/history.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "core/models/disk.h"
#include "models/temp_home.h"

namespace curtain_core::history {
namespace {

namespace fs = std::filesystem;
using models::AwaySessionSummary;
using testing::TempHome;

AwaySessionSummary session(std::uint64_t started, std::optional<std::uint64_t> ended) {
  AwaySessionSummary s;
  s.started_at_ms = started;
  s.ended_at_ms = ended;
  return s;
}

TEST(HistoryPrune, ThirtyDayBoundary) {
  const std::uint64_t now = 10'000'000'000;
  struct Case {
    const char* name;
    AwaySessionSummary s;
    bool kept;
  };
  const Case cases[] = {
      {"ended exactly 30 days ago", session(0, now - kRetentionMs), false},
      {"ended 1 ms later", session(0, now - kRetentionMs + 1), true},
      {"ends in the future", session(0, now + 5000), true},
      {"running, started long ago", session(now - kRetentionMs, std::nullopt), false},
      {"running, started recently", session(now - 1, std::nullopt), true},
      {"old start, recent end", session(1, now - 10), true},
  };
  for (const auto& c : cases) {
    AwayHistory h;
    h.sessions = {c.s};
    h.prune(now);
    EXPECT_EQ(h.sessions.size(), c.kept ? 1u : 0u) << c.name;
  }
}

TEST(HistoryPrune, KeepsTheNewest200) {
  const std::uint64_t now = 10'000'000'000;
  AwayHistory h;
  for (std::uint64_t i = 0; i < 201; ++i) h.sessions.push_back(session(now - 1000 - i, now - i));
  h.prune(now);
  ASSERT_EQ(h.sessions.size(), 200u);
  EXPECT_EQ(h.sessions.back().ended_at_ms, now - 199);

  h.add(session(now, now), now);
  ASSERT_EQ(h.sessions.size(), 200u);
  EXPECT_EQ(h.sessions.front().ended_at_ms, now);
  EXPECT_EQ(h.sessions.back().ended_at_ms, now - 198);
}

using HistoryFileTest = TempHome;

TEST_F(HistoryFileTest, SaveAndLoadNewestFirst) {
  const auto path = models::curtain_data_dir() / file_name_for("config.json");
  EXPECT_EQ(path.filename(), "history-config.json");
  auto h = AwayHistory::load(path);
  EXPECT_TRUE(h.sessions.empty());
  EXPECT_FALSE(fs::exists(path));

  h.add(session(1, 2), 3);
  auto newer = session(10, 20);
  newer.push_event(
      "unlocked", Text("backend:history.unlocked").with("method", Text("backend:method.password")));
  h.add(newer, 30);
  ASSERT_TRUE(save(h).ok());
  EXPECT_EQ(mode_of(path), 0600u);
  auto text = contents(path);
  EXPECT_EQ(text.substr(0, 16), R"([{"startedAtMs":)");
  EXPECT_EQ(text.back(), ']');

  auto back = AwayHistory::load(path);
  ASSERT_EQ(back.sessions.size(), 2u);
  EXPECT_EQ(back.sessions[0], newer);
  EXPECT_EQ(back.sessions[1].started_at_ms, 1u);
  EXPECT_FALSE(back.save_blocked);
}

TEST_F(HistoryFileTest, UnparseableFileIsMovedAside) {
  const auto dir = models::curtain_data_dir();
  const auto path = dir / "history-config.json";
  unsigned copy = 0;
  for (const std::string& text : {std::string(""), std::string("{}"),
                                  std::string("[{\"startedAtMs\":1}]"), std::string("[] x")}) {
    std::ofstream(path) << text;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
    auto h = AwayHistory::load(path);
    EXPECT_TRUE(h.sessions.empty()) << text;
    EXPECT_FALSE(fs::exists(path)) << text;
    const fs::path kept = models::disk::unreadable_path(path, ++copy);
    EXPECT_EQ(contents(kept), text);
    EXPECT_EQ(mode_of(kept), 0600u);
    EXPECT_TRUE(save(h).ok());  // a fresh file may replace the moved one
  }
}

TEST_F(HistoryFileTest, OversizedFileIsKeptAsideBesideEarlierCopies) {
  const auto dir = models::curtain_data_dir();
  const auto path = dir / "history-config.json";
  std::ofstream(path) << "not json";
  (void)AwayHistory::load(path);
  // Valid JSON, only too large.
  const std::string huge = "[" + std::string(kMaxFileBytes, ' ') + "]";
  std::ofstream(path) << huge;
  auto h = AwayHistory::load(path);
  EXPECT_TRUE(h.sessions.empty());
  EXPECT_FALSE(h.save_blocked);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(contents(dir / "history-config.unreadable.json"), "not json");
  EXPECT_EQ(fs::file_size(dir / "history-config.unreadable-2.json"), huge.size());

  models::AwaySessionSummary big = session(1, 2);
  models::TamperEvent event;
  event.kind = std::string(kMaxFileBytes, 'x');
  big.events.push_back(event);
  auto saved = save(path, {big});
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().code, std::errc::file_too_large);
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(HistoryFileTest, UnreadableFileIsNeverOverwritten) {
  const auto path = models::curtain_data_dir() / "history-config.json";
  fs::create_directories(path / "keep");
  auto h = AwayHistory::load(path);
  EXPECT_TRUE(h.sessions.empty());
  ASSERT_TRUE(h.save_blocked.has_value());
  h.add(session(1, 2), 3);
  auto saved = save(h);
  ASSERT_FALSE(saved.ok());
  EXPECT_THAT(saved.error().message, ::testing::HasSubstr("could not be read"));
  EXPECT_TRUE(fs::is_directory(path / "keep"));
}

TEST_F(HistoryFileTest, SaveFailureIsReturned) {
  auto missing_dir = home() / "nope" / "history-config.json";
  auto saved = save(missing_dir, {session(1, 2)});
  EXPECT_FALSE(saved.ok());
}

}  // namespace
}  // namespace curtain_core::history
