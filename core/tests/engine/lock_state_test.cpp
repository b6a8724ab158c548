// Lock start and end bookkeeping on EngineInner: the tap start failure,
// the walks over strategies and guards, the session and the deadline.
#include "core/engine/lock_state.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/native/native_testing.h"
#include "engine_fixture.h"
#include "fake_parts.h"

namespace engine_test {
namespace {

namespace lock_state = curtain_core::lock_state;
using curtain_core::engine::EngineInner;

PhysicalDisplay display(const char* id, double x) {
  return PhysicalDisplay{0, id, std::string("Name ") + id, x, 0, 100, 100, 1, false, false};
}

class LockStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_world();
    macsim::accessibility::control::set_trusted(true);
  }
  void TearDown() override { reset_world(); }

  lock_state::LockRequest request(std::optional<std::uint64_t> preview,
                                  std::vector<PhysicalDisplay> targets) {
    lock_state::LockRequest r;
    r.preview_seconds = preview;
    r.displays = {display("A", 0), display("B", 100)};
    r.targets = std::move(targets);
    r.cursor_x = 5;
    r.cursor_y = 6;
    return r;
  }

  static curtain_core::platform::HidSender sender() {
    return curtain_core::platform::make_hid_channel().first;
  }
  // The guards the lock flow would have prepared.
  static lock_state::GuardPlan planned(EngineInner& inner) {
    return {curtain_core::engine::walk::guards_to_activate(inner.sleep_guards, inner.settings()),
            inner.settings()};
  }

  RecordingParts parts_;
  std::shared_ptr<Probe> probe_ = std::make_shared<Probe>();
};

TEST_F(LockStateTest, AFailedTapStartClearsTheRectanglesItPushed) {
  parts_.tap_starts = false;
  EngineInner inner;
  auto r = lock_state::begin(inner, parts_, request(std::nullopt, {display("A", 0)}), sender(),
                             planned(inner));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), Text("backend:lock.inputUnavailable"));
  EXPECT_FALSE(inner.locked);
  EXPECT_EQ(inner.lock_number, 0u);
  EXPECT_EQ(parts_.pushes(), (std::vector<RecordingParts::RectPush>{{true, {"A"}}, {false, {}}}));

  // A preview goes on without the tap, and without rectangles either.
  auto preview =
      lock_state::begin(inner, parts_, request(15, {display("A", 0)}), sender(), planned(inner));
  ASSERT_TRUE(preview.ok());
  EXPECT_EQ(preview.value(), lock_state::LockStart::kStartedWithoutTap);
  EXPECT_FALSE(inner.tap_running);
  EXPECT_EQ(parts_.pushes().back(), (RecordingParts::RectPush{false, {}}));
}

TEST_F(LockStateTest, BeginSetsTheLockStateAndAnEndedLockBeginsAgain) {
  EngineInner inner;
  inner.disk.settings.unlock.stealth_blind_pin = false;
  auto r = lock_state::begin(inner, parts_, request(std::nullopt, {display("B", 100)}), sender(),
                             planned(inner));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value(), lock_state::LockStart::kStartedWithTap);
  EXPECT_TRUE(inner.locked);
  EXPECT_EQ(inner.lock_number, 1u);
  EXPECT_EQ(inner.locked_screen_ids, std::vector<std::string>{"B"});
  EXPECT_FALSE(inner.all_displays_locked);
  EXPECT_TRUE(inner.pin_modal_visible);
  EXPECT_EQ(inner.cursor_x, 5);
  EXPECT_EQ(inner.cursor_y, 6);
  ASSERT_TRUE(inner.active_session && inner.locked_at_ms);
  EXPECT_EQ(inner.active_session->started_at_ms, *inner.locked_at_ms);
  EXPECT_EQ(parts_.pushes(), (std::vector<RecordingParts::RectPush>{{true, {"B"}}}));

  auto again =
      lock_state::begin(inner, parts_, request(std::nullopt, {}), sender(), planned(inner));
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value(), lock_state::LockStart::kSkipped);
  EXPECT_EQ(inner.lock_number, 1u);

  lock_state::end(inner, parts_, Text("backend:method.password"));
  EXPECT_FALSE(inner.locked);
  EXPECT_FALSE(inner.pin_modal_visible);
  EXPECT_TRUE(inner.locked_screen_ids.empty());
  ASSERT_TRUE(parts_.stop_input_tap());  // the lock flow's clean-up, done by hand here
  ASSERT_TRUE(
      lock_state::begin(inner, parts_, request(std::nullopt, {}), sender(), planned(inner)).ok());
  EXPECT_EQ(inner.lock_number, 2u);
  lock_state::end(inner, parts_, std::nullopt);
  EXPECT_TRUE(parts_.stop_input_tap());
}

TEST_F(LockStateTest, StrategiesAreResetAndGuardsWalkedAtStartAndEnd) {
  auto guard_probe = std::make_shared<Probe>();
  auto idle_probe = std::make_shared<Probe>();
  auto failing_probe = std::make_shared<Probe>();
  EngineInner inner;
  StrategyShape on;
  on.id = "on";
  StrategyShape off;
  off.id = "off";
  off.enabled = false;
  off.required = {{"GONE", "Left screen"}, {"A", "Here"}, {"GONE2", "Left screen"}};
  inner.strategies.push_back(std::make_unique<TestStrategy>(on, probe_));
  inner.strategies.push_back(std::make_unique<TestStrategy>(off, probe_));
  GuardShape noted;
  noted.id = "noted";
  noted.activation = std::optional<Text>(Text("backend:guard.on"));
  GuardShape idle;
  idle.id = "idle";
  idle.should = false;
  GuardShape failing;
  failing.id = "failing";
  failing.activation = curtain_core::util::Err{Text("backend:guard.failed")};
  inner.sleep_guards.push_back(std::make_unique<TestGuard>(noted, guard_probe));
  inner.sleep_guards.push_back(std::make_unique<TestGuard>(idle, idle_probe));
  inner.sleep_guards.push_back(std::make_unique<TestGuard>(failing, failing_probe));

  auto r = lock_state::begin(inner, parts_, request(std::nullopt, {display("A", 0)}), sender(),
                             planned(inner));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(probe_->resets.load(), 2);  // the disabled strategy too
  EXPECT_EQ(inner.missing_bound_screens, std::vector<std::string>{"Left screen"});
  EXPECT_EQ(guard_probe->activations.load(), 1);
  EXPECT_EQ(idle_probe->activations.load(), 0);
  EXPECT_EQ(failing_probe->activations.load(), 1);
  EXPECT_EQ(inner.last_auth_error, Text("backend:guard.failed"));
  ASSERT_EQ(inner.active_session->events.size(), 1u);
  EXPECT_EQ(inner.active_session->events[0].kind, "sleep_guard_activated");
  EXPECT_EQ(inner.active_session->events[0].detail.text(), Text("backend:guard.on"));

  lock_state::end(inner, parts_, Text("backend:method.password"));
  EXPECT_EQ(probe_->resets.load(), 4);
  EXPECT_EQ(guard_probe->deactivations.load(), 1);
  EXPECT_EQ(idle_probe->deactivations.load(), 1);  // never activated, still deactivated
  EXPECT_EQ(failing_probe->deactivations.load(), 1);
  EXPECT_FALSE(inner.last_auth_error.has_value());
  EXPECT_TRUE(parts_.stop_input_tap());
}

TEST_F(LockStateTest, EndRecordsTheSessionUnlessItWasAPreviewOrHadNoMethod) {
  struct Case {
    std::optional<std::uint64_t> preview;
    std::optional<Text> method;
    bool recorded;
  };
  const Case cases[] = {
      {std::nullopt, Text("backend:method.password"), true},
      {15, Text("backend:method.previewEnded"), false},
      {std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    EngineInner inner;
    ASSERT_TRUE(lock_state::begin(inner, parts_, request(c.preview, {display("A", 0)}), sender(),
                                  planned(inner))
                    .ok());
    curtain_core::platform::AGENT_PASSTHROUGH_COUNTER = 9;
    lock_state::end(inner, parts_, c.method);
    EXPECT_FALSE(inner.active_session.has_value());
    EXPECT_EQ(inner.history.sessions.size(), c.recorded ? 1u : 0u);
    EXPECT_EQ(inner.last_completed_session.has_value(), c.recorded);
    if (c.recorded) {
      const auto& s = inner.history.sessions[0];
      EXPECT_EQ(s.agent_synthetic_events_passed, 9u);
      ASSERT_TRUE(s.ended_at_ms.has_value());
      EXPECT_EQ(s.events.back().kind, "unlocked");
    }
    EXPECT_TRUE(parts_.stop_input_tap());
  }
}

TEST(PreviewDeadlineTest, SaturatesInsteadOfOverflowing) {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(lock_state::preview_deadline(1000, 15), 16000u);
  EXPECT_EQ(lock_state::preview_deadline(1000, kMax), kMax);
  EXPECT_EQ(lock_state::preview_deadline(1000, kMax / 1000), kMax);
  EXPECT_EQ(lock_state::preview_deadline(kMax - 10, 1), kMax);
  EXPECT_EQ(lock_state::preview_deadline(kMax - 1000, 1), kMax);
}

}  // namespace
}  // namespace engine_test
