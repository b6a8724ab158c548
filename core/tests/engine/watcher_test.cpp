// The background watcher, one cycle at a time on the test clock: the idle
// lock, preview ends, the system's lock screen, display changes and shield
// updates, the Accessibility grant, clean-up retries and guard refreshes;
// and its thread.
#include "core/engine/background_watcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "fake_parts.h"
#include "macsim/event_tap.h"
#include "macsim/pointer.h"
#include "macsim/session.h"
#include "support/deadline.h"
#include "unlock_fixture.h"

namespace engine_test {
namespace {

using curtain_core::engine::BackgroundWatcher;

// The platform, with counts of lock attempts (each reads the cursor) and
// guide closes, and shield openings that can be made to fail.
struct WatcherParts : RecordingParts {
  curtain_core::platform::CursorPosition cursor() {
    cursor_reads++;
    return SystemParts::cursor();
  }
  bool show_shields(const deskapp::App& app, const std::vector<PhysicalDisplay>& displays,
                    bool passive) {
    if (failing_shows > 0) {
      failing_shows--;
      return false;
    }
    return SystemParts::show_shields(app, displays, passive);
  }
  void close_accessibility_guide() { guide_closes++; }

  std::atomic<int> cursor_reads{0};
  std::atomic<int> failing_shows{0};
  std::atomic<int> guide_closes{0};
};

class WatcherTest : public UnlockTest {
 protected:
  void SetUp() override {
    UnlockTest::SetUp();
    macsim::pointer::control::set_idle_seconds(0);
  }

  BackgroundWatcher<WatcherParts>& watcher() {
    if (!watcher_) watcher_.emplace(engine_->downgrade(), app_, parts_);
    return *watcher_;
  }
  // One cycle, then whatever it queued has run.
  void cycle() {
    ASSERT_TRUE(watcher().cycle());
    drain();
  }
  void idle_lock_after(std::uint32_t minutes) {
    state()->disk.settings.idle_lock_minutes = minutes;
  }
  static void idle_for(double seconds) { macsim::pointer::control::set_idle_seconds(seconds); }
  static void system_lock_screen(bool up) {
    macsim::session::control::set_screen_locked_value(macsim::PropertyValue(up));
  }

  std::shared_ptr<WatcherParts> parts_ = std::make_shared<WatcherParts>();
  std::optional<BackgroundWatcher<WatcherParts>> watcher_;
};

TEST_F(WatcherTest, TheIdleLockWaitsForTheIdleTimeCountedFromTheLaterStart) {
  make();
  idle_lock_after(5);
  idle_for(3600);  // idle long before the watcher started
  watcher();
  clock_.advance(4min + 59s);
  cycle();
  EXPECT_FALSE(locked());
  clock_.advance(1s);
  cycle();
  ASSERT_TRUE(locked());
  EXPECT_TRUE(state()->all_displays_locked);

  // A full lock moves the reference: after it ends the idle lock waits a
  // whole period again, whatever the system reports.
  clock_.advance(20min);
  cycle();
  ASSERT_TRUE(unlock().ok());
  cycle();
  clock_.advance(4min + 59s);
  cycle();
  EXPECT_FALSE(locked());
  clock_.advance(1s);
  cycle();
  EXPECT_TRUE(locked());
}

TEST_F(WatcherTest, TheIdleLockNeedsIdleTimeAndASetting) {
  make();
  struct Case {
    const char* name;
    std::optional<std::uint32_t> minutes;
    double idle_seconds;
  };
  const Case cases[] = {
      {"not set", std::nullopt, 1e6},
      {"zero", 0, 1e6},
      {"input a minute ago", 5, 60},
      {"idle time unknown", 5, -1},
      // Past what fits in signed 64-bit nanoseconds.
      {"longer than the clock counts", 153'722'868, 1e6},
      {"the longest setting", std::numeric_limits<std::uint32_t>::max(), 1e6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    watcher_.reset();
    state()->disk.settings.idle_lock_minutes = c.minutes;
    idle_for(c.idle_seconds);
    watcher();
    clock_.advance(10min);
    cycle();
    EXPECT_FALSE(locked());
    EXPECT_EQ(parts_->cursor_reads.load(), 0);
  }
}

TEST_F(WatcherTest, AFailingIdleLockIsRetriedEvery30sAndShownOnce) {
  macsim::accessibility::control::set_trusted(false);  // the tap cannot start
  make();
  idle_lock_after(1);
  idle_for(1e6);
  watcher();
  clock_.advance(1min);
  cycle();
  EXPECT_EQ(parts_->cursor_reads.load(), 1);
  EXPECT_EQ(state()->lock_error, Text("backend:lock.inputUnavailable"));
  const auto published = snapshots().size();

  clock_.advance(29s);
  cycle();
  EXPECT_EQ(parts_->cursor_reads.load(), 1);
  clock_.advance(1s);
  cycle();
  EXPECT_EQ(parts_->cursor_reads.load(), 2);
  EXPECT_EQ(snapshots().size(), published);  // the same failure is not published again

  // New input resets the spacing: the next idle spell asks at once.
  idle_for(0);
  cycle();
  idle_for(1e6);
  clock_.advance(1s);
  cycle();
  EXPECT_EQ(parts_->cursor_reads.load(), 3);
  EXPECT_FALSE(locked());
}

TEST_F(WatcherTest, AnIdleLockExtendsAPreviewToAllDisplays) {
  make();
  ASSERT_TRUE(lock(600, std::vector<std::string>{kIdA}).ok());
  idle_lock_after(1);
  idle_for(1e6);
  watcher();
  clock_.advance(1min);
  cycle();
  auto inner = state();
  EXPECT_TRUE(inner->locked);
  EXPECT_FALSE(inner->preview_auto_unlock_at_ms.has_value());
  EXPECT_TRUE(inner->all_displays_locked);
  EXPECT_EQ(inner->locked_screen_ids, (std::vector<std::string>{kIdA, kIdB}));
}

TEST_F(WatcherTest, APreviewEndsWhenItsTimeIsUp) {
  make();
  ASSERT_TRUE(lock(15).ok());
  clock_.advance(14999ms);
  cycle();
  EXPECT_TRUE(locked());
  clock_.advance(1ms);
  cycle();
  EXPECT_FALSE(locked());
  EXPECT_TRUE(state()->history.sessions.empty());  // a preview leaves no history
  EXPECT_FALSE(state()->last_completed_session.has_value());
}

TEST_F(WatcherTest, TheSystemLockScreenEndsTheLockAndStopsIdleLocks) {
  make();
  ASSERT_TRUE(lock().ok());
  system_lock_screen(true);
  cycle();
  EXPECT_FALSE(locked());
  EXPECT_EQ(last_unlock_method(), Text("backend:method.systemLock"));

  idle_lock_after(1);
  idle_for(1e6);
  clock_.advance(5min);
  cycle();
  EXPECT_EQ(parts_->cursor_reads.load(), 0);  // asked for, but not started
  EXPECT_FALSE(locked());
}

TEST_F(WatcherTest, ADisplayChangeWhileUnlockedPublishesASnapshot) {
  make();
  cycle();
  const auto published = snapshots().size();
  cycle();
  EXPECT_EQ(snapshots().size(), published);  // nothing changed, nothing sent
  set_sim_displays(
      {sim_display(1, kIdA, 0), sim_display(2, kIdB, 1440), sim_display(3, kIdC, 2880)});
  cycle();
  ASSERT_EQ(snapshots().size(), published + 1);
  EXPECT_EQ(snapshots().back().payload()["displays"].size(), 3u);
}

TEST_F(WatcherTest, APluggedDisplayJoinsAnAllDisplaysLockAndFailedShieldsAreRetried) {
  make();
  ASSERT_TRUE(lock().ok());
  set_sim_displays(
      {sim_display(1, kIdA, 0), sim_display(2, kIdB, 1440), sim_display(3, kIdC, 2880)});
  parts_->failing_shows = 1;
  cycle();
  EXPECT_EQ(state()->locked_screen_ids, (std::vector<std::string>{kIdA, kIdB, kIdC}));
  EXPECT_EQ(state()->lock_error, Text("backend:lock.shieldsIncomplete"));
  const auto published = snapshots().size();

  cycle();  // retried in the next cycle, which clears the failure
  EXPECT_FALSE(state()->lock_error.has_value());
  EXPECT_EQ(shields().size(), 3u);
  EXPECT_GT(snapshots().size(), published);
  ASSERT_TRUE(session().events.size() >= 1);
  EXPECT_EQ(session().events.back().kind, "display_reconnected");
}

TEST_F(WatcherTest, ALockWhoseTapIsTakenAwayGoesOnWithFocusedShields) {
  make();
  ASSERT_TRUE(lock().ok());
  ASSERT_TRUE(state()->tap_running);
  cycle();
  ASSERT_TRUE(state()->tap_running);
  ASSERT_EQ(presentation_options(), 0u);
  const auto published = snapshots().size();

  // The live desktop put its devices back: the tap sees nothing more.
  macsim::event_tap::control::live_input_lost();
  cycle();
  EXPECT_TRUE(locked());
  EXPECT_FALSE(state()->tap_running);
  EXPECT_FALSE(state()->lock_error.has_value());
  EXPECT_GT(snapshots().size(), published);
  EXPECT_NE(presentation_options(), 0u);  // kiosk, as without a tap
  const auto labels = shields();
  ASSERT_EQ(labels.size(), 2u);
  bool any_focused = false;
  for (const auto& label : labels) {
    auto shield = window(label.c_str());
    ASSERT_TRUE(shield);
    EXPECT_FALSE(shield->ignore_cursor_events) << label;
    any_focused = any_focused || shield->focused;
  }
  EXPECT_TRUE(any_focused);

  // The next lock has its tap again.
  ASSERT_TRUE(unlock().ok());
  ASSERT_TRUE(lock().ok());
  EXPECT_TRUE(state()->tap_running);
}

TEST_F(WatcherTest, GrantingAccessibilityClosesTheGuideAndClearsTheError) {
  macsim::accessibility::control::set_trusted(false);
  make();
  auto r = lock();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(state()->lock_error, Text("backend:lock.inputUnavailable"));
  cycle();
  EXPECT_EQ(parts_->guide_closes.load(), 0);
  const auto published = snapshots().size();

  macsim::accessibility::control::set_trusted(true);
  cycle();
  EXPECT_EQ(parts_->guide_closes.load(), 1);
  EXPECT_TRUE(state()->accessibility_granted);
  ASSERT_EQ(snapshots().size(), published + 1);
  const auto last = snapshots().back().payload();
  EXPECT_TRUE(last["lockState"]["lockError"].is_null());
  EXPECT_TRUE(last["capabilities"]["accessibilityGranted"].get<bool>());

  macsim::accessibility::control::set_trusted(false);  // withdrawn: shown, no close
  cycle();
  EXPECT_EQ(parts_->guide_closes.load(), 1);
  EXPECT_EQ(snapshots().size(), published + 2);
}

TEST_F(WatcherTest, ALeftoverCleanupIsRetriedUntilItSucceeds) {
  make();
  {
    auto inner = state();
    inner->cleanup_pending = true;
    inner->cleanup_retry_running = true;  // a retrier is on it: leave it alone
  }
  const int stops = parts_->stop_calls.load();
  cycle();
  EXPECT_EQ(parts_->stop_calls.load(), stops);

  state()->cleanup_retry_running = false;
  parts_->failing_stops = 1;
  cycle();
  EXPECT_EQ(parts_->stop_calls.load(), stops + 1);
  EXPECT_TRUE(state()->cleanup_pending);
  cycle();
  EXPECT_EQ(parts_->stop_calls.load(), stops + 2);
  EXPECT_FALSE(state()->cleanup_pending);
  cycle();
  EXPECT_EQ(parts_->stop_calls.load(), stops + 2);
}

// A guard whose capability comes from a slow probe.
class ProbedGuard final : public traits::SleepGuard {
 public:
  explicit ProbedGuard(std::function<bool()> probe) : probe_(std::move(probe)) {}
  std::string id() const override { return "test.probed"; }
  Text display_name() const override { return Text("backend:plugin.guard"); }
  std::string source() const override { return "core"; }
  bool should_activate(const models::CurtainSettings&) const override { return false; }
  traits::GuardActivation activate(const models::CurtainSettings&) override {
    return std::optional<Text>{};
  }
  void deactivate() override {}
  std::optional<nlohmann::json> capability_snapshot() const override {
    return nlohmann::json{{"probed", probes_.load()}};
  }
  bool refresh_capability(curtain_core::util::MonotonicTime) override {
    probes_++;
    return probe_();
  }

 private:
  std::function<bool()> probe_;
  std::atomic<int> probes_{0};
};

TEST_F(WatcherTest, GuardsRefreshOutsideTheMutexAndAChangeIsPublished) {
  std::vector<bool> mutex_free;
  bool changed = false;
  curtain_core::engine::EngineConfig config;
  config.sleep_guards.push_back(std::make_unique<ProbedGuard>([&] {
    mutex_free.push_back(
        test_support::finishes_within(2s, [this] { (void)engine_->inner()->lock(); }));
    return changed;
  }));
  make_engine(std::move(config));
  cycle();
  const auto published = snapshots().size();
  cycle();
  EXPECT_EQ(snapshots().size(), published);
  changed = true;
  cycle();
  ASSERT_EQ(snapshots().size(), published + 1);
  EXPECT_EQ(snapshots().back().payload()["capabilities"]["extensionCapabilities"]["test.probed"]
                                        ["probed"],
            3);
  EXPECT_EQ(mutex_free, (std::vector<bool>{true, true, true}));
}

TEST_F(WatcherTest, TheThreadRunsCyclesAndEndsWithTheEngine) {
  make();
  ASSERT_TRUE(lock(0).ok());  // a preview that is due at once
  curtain_core::engine::start_watcher_thread(*engine_, app_, parts_, 1ms);
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (locked() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_FALSE(locked());
  // TearDown drops the engine and checks that no thread keeps it alive.
}

TEST_F(WatcherTest, OneWatcherPerEngine) {
  make();
  engine_->start_background_watcher(app_);
  engine_->start_background_watcher(app_);
  EXPECT_EQ(engine_->threads()->running(), 1u);
}

}  // namespace
}  // namespace engine_test
