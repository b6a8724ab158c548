// Locking and unlocking through the engine's own operations, on simulated
// displays and the headless framework: targets, the input tap, kiosk mode,
// shield failures, stale unlocks, absence locks, extensions and history.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/engine/display_changes.h"
#include "core/engine/transitions.h"
#include "core/models/secrets.h"
#include "core/native/input_tap.h"
#include "core/native/shield_window.h"
#include "core/util/file_io.h"
#include "engine_fixture.h"
#include "macsim/event_tap.h"
#include "macsim/session.h"

namespace engine_test {
namespace {

using curtain_core::lock_requests::SystemParts;

class LockFlowTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    make_engine();
  }

  curtain_core::engine::EngineMutex::Guard state() { return engine_->inner()->lock(); }

  std::vector<std::string> locked_ids() { return state()->locked_screen_ids; }

  // Waits (real time, bounded) until the lock's input thread has ended.
  bool input_threads_end() {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (engine_->threads()->running() > 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
};

TEST_F(LockFlowTest, LocksAndUnlocksThroughTheQueue) {
  // With a password a key press is judged (and counted), not an unlock.
  state()->disk.pin_hash = curtain_core::models::secrets::hash_secret("pass");
  ASSERT_TRUE(lock().ok());
  {
    auto s = state();
    EXPECT_TRUE(s->locked);
    EXPECT_EQ(s->lock_number, 1u);
    EXPECT_TRUE(s->tap_running);
    EXPECT_TRUE(s->all_displays_locked);
    EXPECT_TRUE(s->active_session.has_value());
    EXPECT_FALSE(s->lock_error.has_value());
    EXPECT_EQ(s->locked_displays.size(), 2u);
  }
  EXPECT_EQ(locked_ids(), (std::vector<std::string>{kIdA, kIdB}));
  EXPECT_EQ(shields(), (std::vector<std::string>{shield_label(kIdA), shield_label(kIdB)}));
  EXPECT_EQ(presentation_options(), 0u);         // the tap runs: no kiosk mode
  EXPECT_EQ(engine_->threads()->running(), 1u);  // the input thread
  auto published = snapshots();
  ASSERT_FALSE(published.empty());
  auto last = published.back().payload();
  EXPECT_TRUE(last["lockState"]["isLocked"].get<bool>());
  EXPECT_TRUE(last["lockState"]["ghostPassActive"].get<bool>());
  EXPECT_FALSE(main_window_visible());

  // Events the tap reports travel through the lock's channel to the engine.
  curtain_core::platform::macos::on_macos_physical_hid(HUSH_INPUT_KEY_DOWN, 0, 0, 0, "a", 0, 0);
  ASSERT_TRUE(
      eventually([&] { return state()->active_session->physical_key_presses_blocked == 1u; }));

  ASSERT_TRUE(unlock().ok());
  {
    auto s = state();
    EXPECT_FALSE(s->locked);
    EXPECT_TRUE(s->locked_screen_ids.empty());
    EXPECT_FALSE(s->tap_running);
    EXPECT_FALSE(s->active_session.has_value());
    ASSERT_TRUE(s->last_completed_session.has_value());
    ASSERT_EQ(s->history.sessions.size(), 1u);
    const auto& events = s->history.sessions[0].events;
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, "unlocked");
    EXPECT_EQ(events.back().detail.text(),
              Text("backend:history.unlocked").with("method", Text("backend:method.password")));
  }
  EXPECT_TRUE(shields().empty());
  EXPECT_TRUE(main_window_visible());
  EXPECT_TRUE(input_threads_end());
  EXPECT_TRUE(std::filesystem::exists(data_dir() / "history-config.json"));
  EXPECT_FALSE(snapshots().back().payload()["lockState"]["isLocked"].get<bool>());
}

TEST_F(LockFlowTest, NoDisplayFailsAndShowsTheError) {
  set_sim_displays({});
  sim_->set_monitors({});
  auto r = lock();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), Text("backend:lock.noDisplay"));
  EXPECT_FALSE(state()->locked);
  EXPECT_EQ(state()->lock_number, 0u);
  EXPECT_TRUE(main_window_visible());
  EXPECT_EQ(snapshots().back().payload()["lockState"]["lockError"]["key"],
            "backend:lock.noDisplay");
}

TEST_F(LockFlowTest, ScreenIdsChooseTheTargets) {
  struct Case {
    std::vector<std::string> ids;
    std::optional<std::string> error;
    std::vector<std::string> locked;
  };
  const Case cases[] = {
      {{"nope"}, "backend:lock.targetMissing", {}},
      {{"nope", kIdB}, std::nullopt, {kIdB}},      // unknown ids are ignored
      {{kIdB, kIdA}, std::nullopt, {kIdA, kIdB}},  // in display order
      {{}, std::nullopt, {kIdA, kIdB}},            // an empty list means all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.ids));
    auto r = lock(std::nullopt, c.ids);
    if (c.error) {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().key(), *c.error);
      EXPECT_FALSE(state()->locked);
      EXPECT_TRUE(shields().empty());
      continue;
    }
    ASSERT_TRUE(r.ok()) << curtain_core::text::to_string(r.error());
    EXPECT_EQ(locked_ids(), c.locked);
    EXPECT_EQ(state()->all_displays_locked, c.locked.size() == 2);
    EXPECT_EQ(shields().size(), c.locked.size());
    ASSERT_TRUE(unlock().ok());
  }
}

TEST_F(LockFlowTest, OrdinaryLockWithoutTapFails) {
  macsim::accessibility::control::set_trusted(false);
  auto r = lock();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), Text("backend:lock.inputUnavailable"));
  EXPECT_FALSE(state()->locked);
  EXPECT_FALSE(state()->active_session.has_value());
  EXPECT_TRUE(shields().empty());
  EXPECT_EQ(presentation_options(), 0u);
  EXPECT_EQ(engine_->threads()->running(), 0u);
}

TEST_F(LockFlowTest, WhereNoTapCanRunAnOrdinaryLockRunsOnFocusedShields) {
  // A desktop that hands input straight to the focused window (the live X11
  // desktop) never has a tap, though the trust is granted there: the
  // shields take the focus instead.
  macsim::event_tap::control::set_hid_stream_available(false);
  ASSERT_TRUE(lock().ok());
  EXPECT_TRUE(state()->locked);
  EXPECT_FALSE(state()->tap_running);
  EXPECT_FALSE(state()->preview_auto_unlock_at_ms.has_value());
  ASSERT_EQ(shields().size(), 2u);
  for (const auto& label : shields()) {
    auto model = sim_->window(label);
    ASSERT_TRUE(model.has_value());
    EXPECT_TRUE(model->config.focused) << label;
    EXPECT_FALSE(model->ignore_cursor_events) << label;
  }
  EXPECT_EQ(presentation_options(), static_cast<std::uint64_t>(HUSH_KIOSK_PRESENTATION_OPTIONS));
  ASSERT_TRUE(unlock().ok());
  EXPECT_FALSE(state()->locked);
  EXPECT_TRUE(shields().empty());
  EXPECT_EQ(presentation_options(), 0u);
}

TEST_F(LockFlowTest, PreviewWithoutTapUsesKioskModeOnlyWhenEverythingIsCovered) {
  macsim::accessibility::control::set_trusted(false);
  ASSERT_TRUE(lock(15).ok());
  EXPECT_TRUE(state()->locked);
  EXPECT_FALSE(state()->tap_running);
  EXPECT_TRUE(state()->preview_auto_unlock_at_ms.has_value());
  EXPECT_EQ(shields().size(), 2u);
  EXPECT_EQ(presentation_options(), static_cast<std::uint64_t>(HUSH_KIOSK_PRESENTATION_OPTIONS));
  EXPECT_EQ(engine_->threads()->running(), 0u);  // no tap, no input thread
  ASSERT_TRUE(unlock().ok());
  EXPECT_EQ(presentation_options(), 0u);

  ASSERT_TRUE(lock(15, std::vector<std::string>{kIdA}).ok());
  EXPECT_EQ(shields(), std::vector<std::string>{shield_label(kIdA)});
  EXPECT_EQ(presentation_options(), 0u);
  ASSERT_TRUE(unlock().ok());
}

TEST_F(LockFlowTest, ShieldFailureUndoesEverything) {
  sim_->fail_next_window_build("no window today");
  auto r = lock();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), Text("backend:lock.shieldsFailed"));
  {
    auto s = state();
    EXPECT_FALSE(s->locked);
    EXPECT_FALSE(s->tap_running);
    EXPECT_FALSE(s->active_session.has_value());
    EXPECT_FALSE(s->last_completed_session.has_value());
    EXPECT_TRUE(s->history.sessions.empty());
    EXPECT_FALSE(s->cleanup_pending);
  }
  EXPECT_TRUE(shields().empty());
  EXPECT_EQ(presentation_options(), 0u);
  EXPECT_FALSE(std::filesystem::exists(data_dir() / "history-config.json"));
  // The tap was stopped: the next lock can start its own.
  ASSERT_TRUE(lock().ok());
  EXPECT_TRUE(state()->tap_running);
}

TEST_F(LockFlowTest, StaleLockNumberUnlocksNothingAndEmitsNothing) {
  ASSERT_TRUE(lock().ok());
  ASSERT_TRUE(unlock().ok());
  ASSERT_TRUE(lock().ok());
  ASSERT_EQ(state()->lock_number, 2u);
  const auto before = snapshots().size();
  ASSERT_TRUE(unlock(1).ok());
  EXPECT_TRUE(state()->locked);
  EXPECT_EQ(shields().size(), 2u);
  EXPECT_EQ(snapshots().size(), before);
  EXPECT_EQ(state()->history.sessions.size(), 1u);
}

TEST_F(LockFlowTest, SecondLockRequestWhileLockedChangesNothing) {
  ASSERT_TRUE(lock(std::nullopt, std::vector<std::string>{kIdA}).ok());
  const auto before = snapshots().size();
  ASSERT_TRUE(lock().ok());
  EXPECT_EQ(locked_ids(), std::vector<std::string>{kIdA});
  EXPECT_EQ(snapshots().size(), before);
}

TEST_F(LockFlowTest, RepeatedAbsenceFailureIsPublishedOnce) {
  macsim::accessibility::control::set_trusted(false);
  const auto start = snapshots().size();
  for (int i = 0; i < 3; ++i) {
    auto r = absence_lock();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), Text("backend:lock.inputUnavailable"));
  }
  EXPECT_EQ(snapshots().size(), start + 1);
  // An ordinary request publishes its failure every time.
  (void)lock();
  EXPECT_EQ(snapshots().size(), start + 2);
}

TEST_F(LockFlowTest, AbsenceLockDoesNothingWhileTheSystemLockScreenIsUp) {
  macsim::session::control::set_screen_locked_value(macsim::PropertyValue(true));
  ASSERT_TRUE(absence_lock().ok());
  EXPECT_FALSE(state()->locked);
}

TEST_F(LockFlowTest, ExtendingAPreviewEndsThePreview) {
  ASSERT_TRUE(lock(15, std::vector<std::string>{kIdA}).ok());
  ASSERT_TRUE(state()->preview_auto_unlock_at_ms.has_value());
  ASSERT_TRUE(absence_lock().ok());
  {
    auto s = state();
    EXPECT_FALSE(s->preview_auto_unlock_at_ms.has_value());
    EXPECT_TRUE(s->all_displays_locked);
    EXPECT_EQ(s->locked_screen_ids, (std::vector<std::string>{kIdA, kIdB}));
    EXPECT_EQ(s->lock_number, 1u);
  }
  EXPECT_EQ(shields().size(), 2u);
  auto last = snapshots().back().payload();
  EXPECT_TRUE(last["lockState"]["previewAutoUnlockAtMs"].is_null());
  ASSERT_TRUE(unlock().ok());
  EXPECT_EQ(state()->history.sessions.size(), 1u);  // no longer a preview
}

TEST_F(LockFlowTest, ExtendingAFullPreviewStillReportsAChange) {
  ASSERT_TRUE(lock(15).ok());
  const auto before = snapshots().size();
  ASSERT_TRUE(absence_lock().ok());
  EXPECT_FALSE(state()->preview_auto_unlock_at_ms.has_value());
  EXPECT_EQ(snapshots().size(), before + 1);
}

TEST_F(LockFlowTest, ExtendingAPreviewWithoutTapFails) {
  macsim::accessibility::control::set_trusted(false);
  ASSERT_TRUE(lock(15, std::vector<std::string>{kIdA}).ok());
  auto r = absence_lock();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), Text("backend:lock.inputUnavailable"));
  EXPECT_TRUE(state()->locked);
  EXPECT_EQ(locked_ids(), std::vector<std::string>{kIdA});
}

TEST_F(LockFlowTest, DisplaysComingAndGoingDuringALockAreRecorded) {
  ASSERT_TRUE(lock().ok());
  // B is unplugged and C plugged in; the next extension notices both.
  set_sim_displays({sim_display(1, kIdA, 0), sim_display(3, kIdC, 1440)});
  ASSERT_TRUE(absence_lock().ok());
  {
    auto s = state();
    ASSERT_TRUE(s->active_session.has_value());
    const auto& session = *s->active_session;
    EXPECT_EQ(session.display_unplug_events, 1u);
    ASSERT_EQ(session.events.size(), 2u);
    EXPECT_EQ(session.events[0].kind, "display_unplugged");
    EXPECT_EQ(session.events[0].detail.text(),
              Text("backend:history.displayRemoved").with("name", "Display 2"));
    EXPECT_EQ(session.events[1].kind, "display_reconnected");
    EXPECT_EQ(session.events[1].detail.text(),
              Text("backend:history.displayConnected").with("name", "Display 3"));
    EXPECT_EQ(s->locked_screen_ids, (std::vector<std::string>{kIdA, kIdB, kIdC}));
    EXPECT_TRUE(curtain_core::lock_state::shields_outdated(*s));
  }
  // The shield update (the watcher's duty) then follows the displays.
  (void)engine_->request_shield_update(app_, 1).wait();
  EXPECT_EQ(shields(), (std::vector<std::string>{shield_label(kIdA), shield_label(kIdC)}));
}

TEST_F(LockFlowTest, AFrameChangeAloneIsAChangeWithoutEvents) {
  ASSERT_TRUE(lock().ok());
  SystemParts parts;
  auto displays = parts.connected_displays(app_);
  ASSERT_EQ(displays.size(), 2u);
  auto s = state();
  std::vector<PhysicalDisplay> reordered{displays[1], displays[0]};
  EXPECT_FALSE(curtain_core::display_changes::update(*s, parts, reordered));
  displays[1].width = 2560;
  EXPECT_TRUE(curtain_core::display_changes::update(*s, parts, displays));
  EXPECT_FALSE(curtain_core::display_changes::update(*s, parts, displays));
  EXPECT_TRUE(s->active_session->events.empty());
  EXPECT_EQ(s->active_session->display_unplug_events, 0u);
  EXPECT_EQ(s->known_displays, displays);
  EXPECT_TRUE(curtain_core::lock_state::shields_outdated(*s));
}

TEST_F(LockFlowTest, APartialLockLeavesNewDisplaysUncovered) {
  ASSERT_TRUE(lock(std::nullopt, std::vector<std::string>{kIdA}).ok());
  set_sim_displays(
      {sim_display(1, kIdA, 0), sim_display(2, kIdB, 1440), sim_display(3, kIdC, 2880)});
  SystemParts parts;
  auto s = state();
  EXPECT_TRUE(curtain_core::display_changes::update(*s, parts, parts.connected_displays(app_)));
  EXPECT_EQ(s->locked_screen_ids, std::vector<std::string>{kIdA});
  EXPECT_FALSE(curtain_core::lock_state::shields_outdated(*s));
}

TEST_F(LockFlowTest, ShieldUpdateCoversADisplayPluggedIntoAFullLock) {
  ASSERT_TRUE(lock().ok());
  set_sim_displays(
      {sim_display(1, kIdA, 0), sim_display(2, kIdB, 1440), sim_display(3, kIdC, 2880)});
  SystemParts parts;
  {
    auto s = state();
    ASSERT_TRUE(curtain_core::display_changes::update(*s, parts, parts.connected_displays(app_)));
    EXPECT_EQ(s->locked_screen_ids, (std::vector<std::string>{kIdA, kIdB, kIdC}));
    EXPECT_TRUE(curtain_core::lock_state::shields_outdated(*s));
  }
  // A number from another lock changes nothing.
  (void)engine_->request_shield_update(app_, 7).wait();
  EXPECT_EQ(shields().size(), 2u);
  (void)engine_->request_shield_update(app_, 1).wait();
  EXPECT_EQ(shields().size(), 3u);
  EXPECT_FALSE(curtain_core::lock_state::shields_outdated(*state()));
}

TEST_F(LockFlowTest, HistoryGetsOrdinaryLocksOnlyNotPreviews) {
  curtain_core::util::FakeClock clock;
  curtain_core::util::ScopedClockSource scoped(clock);
  ASSERT_TRUE(lock(15).ok());
  const auto n = state()->lock_number;
  ASSERT_TRUE(curtain_core::lock_requests::wait(engine_->end_preview(app_, n)).ok());
  EXPECT_TRUE(state()->locked);  // the deadline has not passed
  clock.advance(15s);
  ASSERT_TRUE(curtain_core::lock_requests::wait(engine_->end_preview(app_, n)).ok());
  {
    auto s = state();
    EXPECT_FALSE(s->locked);
    EXPECT_TRUE(s->history.sessions.empty());
    EXPECT_FALSE(s->last_completed_session.has_value());
  }
  EXPECT_TRUE(shields().empty());

  ASSERT_TRUE(lock().ok());
  clock.advance(1s);
  ASSERT_TRUE(unlock().ok());
  auto s = state();
  ASSERT_EQ(s->history.sessions.size(), 1u);
  EXPECT_EQ(s->history.sessions[0].ended_at_ms, curtain_core::util::to_epoch_ms(clock.wall_now()));
  EXPECT_EQ(s->last_completed_session, s->history.sessions[0]);
  auto file = curtain_core::util::read_file(data_dir() / "history-config.json");
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(nlohmann::json::parse(file.value()).size(), 1u);
}

}  // namespace
}  // namespace engine_test
