// The quick lock and the window-curtain tracker: which windows get covers,
// when rules lock, focus, and the covers the main thread makes of a pass.
#include <gtest/gtest.h>

#include "core/util/clock.h"
#include "src/services/tests/services_world.h"
#include "src/services/window_tracker.h"

namespace services_test {
namespace {

namespace util = curtain_core::util;
constexpr std::uint64_t kStart = 1'800'000'000'000;

AutoLockAppRule rule(std::string id, std::string bundle, std::string name, bool enabled = true,
                     bool click_through = false) {
  return AutoLockAppRule{std::move(id), std::move(bundle), std::move(name), enabled,
                         std::nullopt,  std::nullopt,      click_through};
}

class TrackerTest : public ServicesWorld {
 protected:
  void SetUp() override {
    ServicesWorld::SetUp();
    services_.emplace(ApexServicesManager::create(desktop_));
  }
  void quick_lock(std::optional<std::uint32_t> id = std::nullopt) {
    services_->lock_frontmost_window_or_app(app_, id);
  }
  void add_rule(AutoLockAppRule r) {
    auto inner = services_->lock();
    inner->persisted.auto_app_rules.push_back(std::move(r));
  }
  RuleRuntimeTrack track(const std::string& id) { return services_->lock()->rule_tracks.at(id); }
  // window id -> target key of the pass's specs.
  std::map<std::uint32_t, std::string> covers(const TrackerPassResult& pass) {
    std::map<std::uint32_t, std::string> out;
    for (const auto& s : pass.specs) out[s.window_id] = s.target_key;
    return out;
  }
  TrackerPassResult pass() { return run_tracker_pass(*services_); }
  void advance_ms(std::int64_t ms) { clock_.advance(std::chrono::milliseconds(ms)); }

  util::FakeClock clock_{kStart};
  util::ScopedClockSource use_clock_{clock_};
};

TEST_F(TrackerTest, QuickLockRecordsTheFrontmostWindowOnce) {
  desktop_->set_windows({"com.example.ed",
                         42,
                         {listed_window(5, 7, "com.other", "Other"),
                          listed_window(7, 42, "com.example.ed", "Editor", "")}});
  {
    auto inner = services_->lock();
    inner->persisted.per_window_themes = {{7, "neon"}};
  }
  quick_lock();
  quick_lock();
  auto inner = services_->lock();
  ASSERT_EQ(inner->quick_locks.size(), 1u);
  const QuickLockEntry& q = inner->quick_locks[0];
  EXPECT_EQ(q.key, "quick-win-7");
  EXPECT_EQ(q.scope, "single_window");
  EXPECT_EQ(q.window_id, 7u);
  EXPECT_EQ(q.app_name, "Editor");
  EXPECT_EQ(q.theme_override, "neon");
  EXPECT_EQ(q.window_title, TextOrWords(Text("apexBackend:window.untitled")
                                            .with("id", 7)
                                            .with("width", 800)
                                            .with("height", 600)));
}

TEST_F(TrackerTest, QuickLockScopes) {
  struct Case {
    const char* scope;
    std::string bundle;
    std::optional<std::uint32_t> explicit_id;
    std::string key;
  };
  const std::vector<Case> cases = {
      {"whole_app", "com.example.ed", std::nullopt, "quick-app-com.example.ed"},
      {"whole_app", "", std::nullopt, "quick-win-7"},  // no bundle id: one window
      {"whole_app", "com.example.ed", 7u, "quick-win-7"},
      {"single_window", "com.example.ed", std::nullopt, "quick-win-7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key + " " + c.scope);
    desktop_->set_windows(
        {c.bundle, 42, {listed_window(7, 42, c.bundle, "Editor", "Doc", 0, 0, 799.5, 80.4)}});
    {
      auto inner = services_->lock();
      inner->quick_locks.clear();
      inner->persisted.window_settings.quick_lock_scope = c.scope;
      inner->persisted.per_window_themes = {{7, "neon"}};
    }
    quick_lock(c.explicit_id);
    auto inner = services_->lock();
    ASSERT_EQ(inner->quick_locks.size(), 1u);
    EXPECT_EQ(inner->quick_locks[0].key, c.key);
    if (c.key.starts_with("quick-app-")) {
      EXPECT_EQ(inner->quick_locks[0].window_title, TextOrWords(Text("apexBackend:window.all")));
      EXPECT_FALSE(inner->quick_locks[0].theme_override.has_value());
      EXPECT_FALSE(inner->quick_locks[0].window_id.has_value());
    } else {
      EXPECT_EQ(inner->quick_locks[0].window_title, TextOrWords::words("Doc"));
      EXPECT_EQ(inner->quick_locks[0].theme_override, "neon");
    }
  }
}

TEST_F(TrackerTest, NoWindowOrOwnWindowLocksNothing) {
  desktop_->set_windows(
      {"com.hushcurtain.apex", 1, {listed_window(3, 1, "com.hushcurtain.apex", "HushCurtain")}});
  quick_lock();
  quick_lock(99);
  EXPECT_TRUE(services_->lock()->quick_locks.empty());
}

TEST_F(TrackerTest, NothingToCoverListsNothing) {
  add_rule(rule("r", "com.x", "X", false));
  auto p = pass();
  EXPECT_TRUE(p.idle);
  EXPECT_TRUE(p.specs.empty());
  EXPECT_FALSE(p.tracks_changed);
  EXPECT_EQ(desktop_->window_listings(), 0);
}

TEST_F(TrackerTest, ASwitchedOffRuleLockedByHandLetsGoWithoutAListing) {
  add_rule(rule("r", "com.x", "X", false));
  {
    auto inner = services_->lock();
    RuleRuntimeTrack t = RuleRuntimeTrack::fresh(true, kStart);
    t.covered_window_count = 1;
    inner->rule_tracks = {{"r", t}};
  }
  auto p = pass();
  EXPECT_TRUE(p.idle);
  EXPECT_TRUE(p.tracks_changed);
  EXPECT_FALSE(track("r").is_locked);
  EXPECT_EQ(track("r").covered_window_count, 0u);
  EXPECT_EQ(desktop_->window_listings(), 0);
  EXPECT_FALSE(pass().tracks_changed);
}

TEST_F(TrackerTest, PrecedenceOfLocksOnOneWindow) {
  desktop_->set_windows(
      {"",
       0,
       {listed_window(1, 10, "com.a", "Alpha"), listed_window(2, 20, "com.b", "Beta"),
        listed_window(3, 30, "", "GAMMA")}});
  {
    auto inner = services_->lock();
    QuickLockEntry app_lock{"quick-app-com.a", "whole_app",  std::nullopt, "com.a",     "Alpha",
                            TextOrWords(),     std::nullopt, true,         std::nullopt};
    QuickLockEntry win_lock{"quick-win-1", "single_window", 1u,    "com.a",     "Alpha",
                            TextOrWords(), std::nullopt,    false, std::nullopt};
    inner->quick_locks = {app_lock, win_lock};
    inner->persisted.auto_app_rules = {
        rule("r-alpha", "com.a", "Alpha"), rule("r-beta", "com.b", "Beta"),
        rule("r-beta-late", "", "beta"), rule("r-gamma", "com.g", "gamma")};
  }
  auto p = pass();
  // The later quick lock wins over the earlier one, a quick lock over a
  // rule, an earlier rule over a later one; names match ignoring case.
  EXPECT_EQ(covers(p), (std::map<std::uint32_t, std::string>{
                           {1, "quick-win-1"}, {2, "r-beta"}, {3, "r-gamma"}}));
  for (const auto& s : p.specs) {
    if (s.window_id == 1) {
      EXPECT_FALSE(s.allow_agent_click_through);
    }
  }
  EXPECT_EQ(track("r-alpha").covered_window_count, 1u);
  EXPECT_EQ(track("r-beta-late").covered_window_count, 1u);
}

TEST_F(TrackerTest, RulesLockAfterTheInactivityDelay) {
  struct Case {
    std::string name;
    std::uint64_t delay_sec;
    std::string bundle;
    std::int64_t unlock_hold_ms;  // 0: a track unlocked without a hold
    std::int64_t lock_after_ms;   // background time at which the rule locks
  };
  const std::vector<Case> cases = {
      {"delay", 2, "com.x", 0, 2000},
      {"zero delay", 0, "com.x", 0, 0},
      {"hold wins over a short delay", 1, "com.x", 4000, 4000},
      {"delay wins over the hold", 6, "com.x", 4000, 6000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clock_.set_wall_ms(kStart);
    {
      auto inner = services_->lock();
      inner->persisted.window_settings.default_inactive_delay_sec = c.delay_sec;
      inner->persisted.auto_app_rules = {rule("r", c.bundle, "X")};
      RuleRuntimeTrack t = RuleRuntimeTrack::fresh(false, kStart);
      t.relock_not_before_ms = kStart + c.unlock_hold_ms;
      inner->rule_tracks = {{"r", t}};
    }
    desktop_->set_windows({c.bundle, 1, {listed_window(9, 1, c.bundle, "X")}});
    // Frontmost: stays unlocked, and its active time follows.
    auto p = pass();
    EXPECT_FALSE(track("r").is_locked);
    EXPECT_TRUE(p.specs.empty());
    desktop_->set_windows({"com.other", 2, {listed_window(9, 1, c.bundle, "X")}});
    if (c.lock_after_ms > 0) {
      advance_ms(c.lock_after_ms - 1);
      p = pass();
      EXPECT_FALSE(track("r").is_locked);
      EXPECT_FALSE(p.tracks_changed);
      advance_ms(1);
    }
    p = pass();
    EXPECT_TRUE(track("r").is_locked);
    EXPECT_TRUE(p.tracks_changed);
    EXPECT_EQ(covers(p), (std::map<std::uint32_t, std::string>{{9, "r"}}));
  }
}

TEST_F(TrackerTest, ARuleWithoutBundleIdIsNeverFrontmost) {
  add_rule(rule("r", "", "X"));
  {
    auto inner = services_->lock();
    RuleRuntimeTrack t = RuleRuntimeTrack::fresh(false, kStart);
    t.relock_not_before_ms = kStart + 4000;
    inner->rule_tracks = {{"r", t}};
  }
  desktop_->set_windows({"", 1, {listed_window(9, 1, "", "X")}});
  advance_ms(3999);
  EXPECT_FALSE(pass().tracks_changed);
  advance_ms(1);
  pass();
  EXPECT_TRUE(track("r").is_locked);
}

TEST_F(TrackerTest, FocusGoesOnceToTheFirstWindowOfTheFrontApp) {
  add_rule(rule("r", "com.x", "X"));
  add_rule(rule("agent", "com.y", "Y", true, true));
  desktop_->set_windows({"com.x",
                         1,
                         {listed_window(4, 1, "com.x", "X"), listed_window(5, 1, "com.x", "X"),
                          listed_window(6, 2, "com.y", "Y")}});
  auto focused = [](const TrackerPassResult& p) {
    std::vector<std::uint32_t> ids;
    for (const auto& s : p.specs) {
      if (s.focus) ids.push_back(s.window_id);
    }
    return ids;
  };
  EXPECT_EQ(focused(pass()), std::vector<std::uint32_t>{4});
  EXPECT_TRUE(focused(pass()).empty());
  // Away from the front and back again: focus once more.
  desktop_->set_windows({"com.z", 3, {listed_window(4, 1, "com.x", "X")}});
  EXPECT_TRUE(focused(pass()).empty());
  desktop_->set_windows({"com.x", 1, {listed_window(4, 1, "com.x", "X")}});
  EXPECT_EQ(focused(pass()), std::vector<std::uint32_t>{4});
  // Agent click-through never takes the focus.
  desktop_->set_windows({"com.y", 2, {listed_window(6, 2, "com.y", "Y")}});
  EXPECT_TRUE(focused(pass()).empty());
}

TEST_F(TrackerTest, DisablingARuleUnlocksIt) {
  // Alone (an idle pass) or beside a quick lock (a busy one).
  for (const bool with_quick_lock : {false, true}) {
    SCOPED_TRACE(with_quick_lock ? "busy pass" : "idle pass");
    {
      auto inner = services_->lock();
      inner->persisted.auto_app_rules = {rule("r", "com.x", "X")};
      inner->rule_tracks.clear();
      inner->quick_locks.clear();
    }
    desktop_->set_windows({"", 0, {listed_window(4, 1, "com.x", "X")}});
    EXPECT_EQ(pass().specs.size(), 1u);  // a new enabled rule starts locked
    EXPECT_EQ(track("r").covered_window_count, 1u);
    {
      auto inner = services_->lock();
      inner->persisted.auto_app_rules[0].enabled = false;
      if (with_quick_lock) {
        inner->quick_locks.push_back(QuickLockEntry{
            "quick-win-77", "single_window", 77u, "", "", {}, std::nullopt, false, std::nullopt});
      }
    }
    auto p = pass();
    EXPECT_EQ(p.idle, !with_quick_lock);
    EXPECT_TRUE(p.specs.empty());
    EXPECT_TRUE(p.tracks_changed);
    EXPECT_FALSE(track("r").is_locked);
    EXPECT_EQ(track("r").covered_window_count, 0u);
  }
}

// ---- the covers on the main thread ----

class CoverTest : public TrackerTest {
 protected:
  void SetUp() override {
    TrackerTest::SetUp();
    start(false);
  }
  void pass_and_publish() {
    publish_tracker_pass(app_, *services_, pass());
    ASSERT_TRUE(sim_->settle().ok());
  }
  std::vector<std::string> cover_labels() {
    std::vector<std::string> out;
    for (const auto& w : app_.webview_windows()) {
      if (w.label().starts_with("curtain-appwin-")) out.push_back(w.label());
    }
    return out;
  }
};

TEST_F(CoverTest, AQuickLockIsCoveredFollowedAndClosed) {
  desktop_->set_windows(
      {"com.ex", 42, {listed_window(7, 42, "com.ex", "Ed", "Doc", 100, 80, 800, 600)}});
  quick_lock();
  pass_and_publish();
  auto model = sim_->window("curtain-appwin-7");
  ASSERT_TRUE(model.has_value());
  EXPECT_EQ(model->config.url.value(), "index.html?view=app-shield&targetKey=quick-win-7&winId=7");
  EXPECT_EQ(model->config.title, "Window Curtain");
  EXPECT_FALSE(model->config.resizable);
  EXPECT_TRUE(model->config.transparent);
  EXPECT_FALSE(model->config.decorations);
  EXPECT_FALSE(model->config.focused);
  EXPECT_EQ(model->position.x, 100);
  EXPECT_EQ(model->position.y, 80);
  EXPECT_EQ(model->inner_size.width, 800);
  EXPECT_EQ(model->inner_size.height, 600);
  ASSERT_EQ(desktop_->syncs().size(), 1u);
  EXPECT_EQ(desktop_->syncs()[0].placement.target_window_id, 7u);

  desktop_->set_windows(
      {"com.ex", 42, {listed_window(7, 42, "com.ex", "Ed", "Doc", 300, 90, 640, 480)}});
  pass_and_publish();
  ASSERT_EQ(desktop_->syncs().size(), 2u);
  const CoverPlacement moved = desktop_->syncs()[1].placement;
  EXPECT_EQ(moved.x, 300);
  EXPECT_EQ(moved.width, 640);
  EXPECT_EQ(cover_labels(), std::vector<std::string>{"curtain-appwin-7"});

  desktop_->set_windows({"com.ex", 42, {}});
  pass_and_publish();
  EXPECT_TRUE(cover_labels().empty());
}

TEST_F(CoverTest, TheCoverPageEncodesItsValues) {
  EXPECT_EQ(cover_page("quick-app-a&b=c d", 3),
            "index.html?view=app-shield&targetKey=quick-app-a%26b%3Dc%20d&winId=3");
}

TEST_F(CoverTest, NothingLeftClosesEveryCover) {
  add_rule(rule("r", "com.x", "X"));
  desktop_->set_windows(
      {"", 0, {listed_window(4, 1, "com.x", "X"), listed_window(5, 1, "com.x", "X")}});
  pass_and_publish();
  EXPECT_EQ(cover_labels().size(), 2u);
  services_->lock()->persisted.auto_app_rules.clear();
  pass_and_publish();
  EXPECT_TRUE(cover_labels().empty());
}

// Through the method itself: this fixture's tracker runs only when asked.
TEST_F(CoverTest, LockNowLocksAnyTrackAndThePassLetsASwitchedOffOneGo) {
  add_rule(rule("on", "com.x", "X"));
  add_rule(rule("off", "com.y", "Y", false));
  {
    auto inner = services_->lock();
    RuleRuntimeTrack held = RuleRuntimeTrack::fresh(false, kStart);
    held.relock_not_before_ms = kStart + 4000;
    inner->rule_tracks = {{"on", held}, {"off", RuleRuntimeTrack::fresh(false, kStart)}};
  }
  for (const char* id : {"on", "off", "nobody"}) {
    auto reply = services_->handle_rpc(app_, *engine_, "apex.lock_auto_app_now", {{"ruleId", id}});
    ASSERT_TRUE(reply.ok()) << id;
  }
  EXPECT_TRUE(track("on").is_locked);
  EXPECT_EQ(track("on").relock_not_before_ms, 0u);
  EXPECT_TRUE(track("off").is_locked);
  EXPECT_EQ(services_->lock()->rule_tracks.size(), 2u) << "an unknown id makes no track";
  EXPECT_EQ(sim_->events_named("main", kServicesEvent).size(), 3u);
  pass();
  EXPECT_TRUE(track("on").is_locked);
  EXPECT_FALSE(track("off").is_locked);
}

TEST_F(CoverTest, TheThreadWaitsLongerWhileNothingIsCovered) {
  desktop_->set_windows({"com.ex", 42, {listed_window(7, 42, "com.ex", "Ed")}});
  std::mutex mutex;
  std::vector<std::chrono::milliseconds> waits;
  TrackerTiming timing;
  // The third wait makes a quick lock: from then on every pass is busy.
  timing.sleep = [&](const StopSignal&, std::chrono::milliseconds d) {
    std::lock_guard<std::mutex> lock(mutex);
    waits.push_back(d);
    if (waits.size() == 3) quick_lock();
    return waits.size() < 5;
  };
  services_->start_window_curtain_tracker(app_, timing);
  ASSERT_TRUE(eventually(
      [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return waits.size() == 5;
      },
      2s));
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{160ms, 450ms, 160ms, 160ms, 160ms}));
}

TEST_F(CoverTest, TheThreadCoversWithinItsTiming) {
  desktop_->set_windows({"com.ex", 42, {listed_window(7, 42, "com.ex", "Ed")}});
  services_->start_window_curtain_tracker(app_);
  quick_lock();
  EXPECT_TRUE(eventually([&] { return sim_->window("curtain-appwin-7").has_value(); }, 2s));
  services_->lock()->quick_locks.clear();
  EXPECT_TRUE(eventually([&] { return !sim_->window("curtain-appwin-7").has_value(); }, 3s));
}

}  // namespace
}  // namespace services_test
