// Input while locked: the session's counters and tamper events, the
// no-password rule, missing bound displays, limiter waits, the outcomes of
// the strategies for keys and clicks, and the Touch ID shortcut.
#include <gtest/gtest.h>

#include "core/platform/input_bridge.h"
#include "macsim/touch_id.h"
#include "unlock_fixture.h"

namespace engine_test {
namespace {

using Event = curtain_core::platform::RawPhysicalHidEvent;
using traits::UnlockOutcome;

class InputTest : public UnlockTest {};

TEST_F(InputTest, WithoutAPasswordAnyKeyOrLeftClickUnlocksFrom800Ms) {
  make();
  set_password(std::nullopt);
  struct Case {
    const char* name;
    Event input;
  };
  const Case cases[] = {
      {"key", Event::Key{"KeyA", "a", 0}},
      {"left click", Event::ClickAt{0, 100, 100}},
      {"left press", Event::MouseDown{0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(lock().ok());
    clock_.advance(799ms);
    engine_->handle_raw_physical_hid(app_, c.input);
    drain();
    ASSERT_TRUE(locked()) << "swallowed within the grace";
    EXPECT_EQ(session().physical_key_presses_blocked, 0u);
    EXPECT_EQ(session().physical_mouse_clicks_blocked, 0u);
    EXPECT_TRUE(script().fed_keys().empty());

    clock_.advance(1ms);
    engine_->handle_raw_physical_hid(app_, c.input);
    drain();
    EXPECT_FALSE(locked());
    EXPECT_EQ(last_unlock_method(), Text("backend:method.anyKey"));
  }
  // A right click is no unlock attempt.
  ASSERT_TRUE(lock().ok());
  clock_.advance(1s);
  engine_->handle_raw_physical_hid(app_, Event::ClickAt{1, 100, 100});
  drain();
  EXPECT_TRUE(locked());
  EXPECT_EQ(session().physical_mouse_clicks_blocked, 1u);
}

TEST_F(InputTest, KeyOutcomesDriveTheBoxTheMessageAndTheLimiter) {
  make();
  struct Case {
    const char* name;
    const char* code;
    UnlockOutcome answer;
    bool box;
    std::optional<Text> message;
    std::uint32_t failures;
    std::vector<std::string> events;
  };
  const Text prior("backend:test.prior");
  const Text wrong("backend:password.wrong");
  const Case cases[] = {
      {"ignored", "KeyA", UnlockOutcome::ignored(), false, prior, 0, {}},
      {"progress", "KeyA", UnlockOutcome::progress(), false, std::nullopt, 0, {}},
      {"prompt shown", "Space", UnlockOutcome::prompt(true), true, prior, 0, {}},
      {"prompt hidden", "Escape", UnlockOutcome::prompt(false), false, std::nullopt, 0, {}},
      {"failed", "Enter", UnlockOutcome::failed(wrong), true, wrong, 1, {"wrong_pin"}},
      // A failure on Escape counts, but hides the box and its message.
      {"failed on escape",
       "Escape",
       UnlockOutcome::failed(wrong),
       false,
       std::nullopt,
       1,
       {"wrong_pin"}},
  };
  ASSERT_TRUE(lock().ok());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      auto inner = state();
      inner->pin_modal_visible = false;
      inner->last_auth_error = prior;
      inner->limiter.reset();
      inner->active_session->failed_unlock_attempts = 0;
      inner->active_session->events.clear();
    }
    script().answer_keys({c.answer});
    key(c.code, "x");
    auto inner = state();
    EXPECT_EQ(inner->pin_modal_visible, c.box);
    EXPECT_EQ(inner->last_auth_error, c.message);
    EXPECT_EQ(inner->limiter.failed_attempts(), c.failures);
    EXPECT_EQ(inner->active_session->failed_unlock_attempts, c.failures);
    std::vector<std::string> kinds;
    for (const auto& e : inner->active_session->events) kinds.push_back(e.kind);
    EXPECT_EQ(kinds, c.events);
  }
  EXPECT_EQ(session().physical_key_presses_blocked, std::size(cases));
  EXPECT_EQ(session().events.back().detail.text(), wrong);

  // Unlocked ends the walk, resets the limiter and submits the unlock.
  state()->limiter.record_failure(curtain_core::util::monotonic_now());
  script().answer_keys({UnlockOutcome::unlocked(Text("backend:method.test"))});
  key("Enter");
  drain();
  EXPECT_FALSE(locked());
  EXPECT_EQ(state()->limiter.failed_attempts(), 0u);
  EXPECT_EQ(last_unlock_method(), Text("backend:method.test"));
}

TEST_F(InputTest, EveryEnabledStrategyIsAskedUntilOneUnlocks) {
  StrategyShape first;
  first.id = "test.first";
  StrategyShape disabled;
  disabled.id = "test.disabled";
  disabled.enabled = false;
  StrategyShape third;
  third.id = "test.third";
  make({first, disabled, third});
  ASSERT_TRUE(lock().ok());

  const Text wrong("backend:password.wrong");
  script(0).answer_keys({UnlockOutcome::failed(wrong)});
  script(2).answer_keys({UnlockOutcome::failed(wrong)});
  key("KeyA", "a");
  EXPECT_EQ(state()->limiter.failed_attempts(), 2u);
  EXPECT_EQ(event_kinds(), (std::vector<std::string>{"wrong_pin", "wrong_pin"}));
  EXPECT_TRUE(script(1).fed_keys().empty());

  script(0).answer_keys({UnlockOutcome::unlocked(Text("backend:method.first"))});
  key("KeyB", "b");
  EXPECT_EQ(script(2).fed_keys(), (std::vector<std::string>{"KeyA|a"}));  // not asked again
  drain();
  EXPECT_EQ(last_unlock_method(), Text("backend:method.first"));
}

TEST_F(InputTest, DuringALimiterWaitNothingIsJudgedOrCounted) {
  make();
  ASSERT_TRUE(lock().ok());
  {
    auto inner = state();
    for (int i = 0; i < 3; ++i) inner->limiter.record_failure(curtain_core::util::monotonic_now());
    inner->last_auth_error = Text("backend:password.wait");
  }
  const int resets = script().reset_count();

  key("KeyA", "a");
  EXPECT_TRUE(state()->pin_modal_visible);
  EXPECT_FALSE(state()->last_auth_error.has_value());
  key("Escape");
  EXPECT_FALSE(state()->pin_modal_visible);
  state()->last_auth_error = Text("backend:password.wait");
  engine_->process_pointer_click_attempt(app_, kIdA, 0.5, 0.5, 1440, 900);
  EXPECT_TRUE(state()->pin_modal_visible);
  EXPECT_EQ(state()->last_auth_error, Text("backend:password.wait"));  // a click keeps it

  EXPECT_TRUE(script().fed_keys().empty());
  EXPECT_TRUE(script().fed_clicks().empty());
  EXPECT_EQ(script().reset_count() - resets, 3);
  EXPECT_EQ(state()->limiter.failed_attempts(), 3u);
  EXPECT_EQ(session().failed_unlock_attempts, 0u);

  clock_.advance(10s);  // the wait is over: keys are judged again
  key("KeyA", "a");
  EXPECT_EQ(script().fed_keys(), (std::vector<std::string>{"KeyA|a"}));
}

TEST_F(InputTest, AMissingBoundDisplayRefusesEveryAttempt) {
  StrategyShape left;
  left.required = {{"GONE-1", "Left"}, {kIdA, "Here"}};
  StrategyShape right;
  right.id = "test.right";
  right.enabled = false;  // required screens count even when disabled
  right.required = {{"GONE-2", "Right"}, {"GONE-3", "Left"}};
  make({left, right});
  ASSERT_TRUE(lock().ok());

  const Text reconnect = Text("backend:unlock.reconnect").with("names", "Left / Right");
  key("KeyA", "a");
  EXPECT_TRUE(state()->pin_modal_visible);
  EXPECT_EQ(state()->last_auth_error, reconnect);
  engine_->handle_raw_physical_hid(app_, Event::ClickAt{0, 10, 10});
  EXPECT_EQ(session().failed_unlock_attempts, 2u);
  EXPECT_EQ(session().physical_key_presses_blocked, 1u);
  EXPECT_EQ(session().physical_mouse_clicks_blocked, 1u);
  EXPECT_TRUE(script().fed_keys().empty());
  EXPECT_TRUE(script().fed_clicks().empty());
  EXPECT_EQ(state()->limiter.failed_attempts(), 0u);  // not the limiter's business
  EXPECT_EQ(snapshots().back().payload()["lockState"]["lastAuthError"]["params"]["names"],
            "Left / Right");
}

TEST_F(InputTest, ClicksReachTheStrategiesOnTheirDisplay) {
  make();
  ASSERT_TRUE(lock().ok());
  struct Case {
    const char* name;
    Event input;
    std::vector<UnlockOutcome> answers;
    std::vector<std::string> fed;
    std::vector<std::string> events;
    std::uint64_t clicks;  // physicalMouseClicksBlocked afterwards
  };
  const Text miss("backend:hotspot.miss");
  const Case cases[] = {
      {"right click", Event::ClickAt{1, 2160, 450}, {}, {}, {}, 1},
      {"other button", Event::MouseDown{2, 0, 0}, {}, {}, {}, 2},
      {"nobody handles it",
       Event::ClickAt{0, 2160, 450},
       {},
       {kIdB + std::string("|0.5|0.5|1440|900")},
       {"physical_click_blocked"},
       3},
      {"progress",
       Event::ClickAt{0, 0, 0},
       {UnlockOutcome::progress()},
       {kIdA + std::string("|0|0|1440|900")},
       {},
       4},
      {"prompt is ignored",
       Event::ClickAt{0, 0, 0},
       {UnlockOutcome::prompt(true)},
       {kIdA + std::string("|0|0|1440|900")},
       {"physical_click_blocked"},
       5},
      {"failed",
       Event::ClickAt{0, -50, 2000},  // off every display: the nearest corner
       {UnlockOutcome::failed(miss)},
       {kIdA + std::string("|0|0.998889|1440|900")},
       {"wrong_pointer_attempt"},
       6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      auto inner = state();
      inner->active_session->events.clear();
      inner->pin_modal_visible = false;
    }
    std::vector<std::string> before = script().fed_clicks();
    for (const auto& a : c.answers) script().answer_clicks({a});
    engine_->handle_raw_physical_hid(app_, c.input);
    auto fed = script().fed_clicks();
    fed.erase(fed.begin(), fed.begin() + static_cast<std::ptrdiff_t>(before.size()));
    EXPECT_EQ(fed, c.fed);
    EXPECT_EQ(event_kinds(), c.events);
    EXPECT_EQ(session().physical_mouse_clicks_blocked, c.clicks);
    EXPECT_FALSE(state()->pin_modal_visible);  // clicks leave the box alone
  }
  EXPECT_EQ(state()->last_auth_error, miss);
  EXPECT_EQ(state()->limiter.failed_attempts(), 1u);
  EXPECT_EQ(session().failed_unlock_attempts, 1u);
}

TEST_F(InputTest, MovesScrollsAndSystemKeysAreCountedAndBurstsSpaced) {
  make();
  ASSERT_TRUE(lock().ok());
  // The first move since start-up is a burst at once (the last one is at 0);
  // later ones only when more than 8 s have passed since the last burst.
  const std::pair<std::chrono::milliseconds, bool> moves[] = {
      {0ms, true}, {3000ms, false}, {5000ms, false}, {1ms, true}, {7999ms, false}, {2ms, true}};
  std::size_t bursts = 0;
  for (const auto& [wait, burst] : moves) {
    clock_.advance(wait);
    EXPECT_FALSE(engine_->handle_raw_physical_hid(app_, Event::MouseMove{5, 5}));
    if (burst) ++bursts;
    EXPECT_EQ(session().events.size(), bursts) << "after " << wait.count() << " ms";
  }
  for (const auto& e : session().events) {
    EXPECT_EQ(e.kind, "physical_mouse_burst");
    EXPECT_EQ(e.detail.text(), Text("backend:history.mouseMoved"));
  }
  engine_->handle_raw_physical_hid(app_, Event::Scroll{0, 3});
  engine_->handle_raw_physical_hid(app_, Event::Other{});
  EXPECT_EQ(session().physical_mouse_moves_blocked, std::size(moves) + 1);
  EXPECT_EQ(session().physical_key_presses_blocked, 1u);
  EXPECT_TRUE(script().fed_keys().empty());
}

TEST_F(InputTest, NothingIsCountedWhileUnlocked) {
  make();
  engine_->handle_raw_physical_hid(app_, Event::MouseMove{5, 5});
  engine_->handle_raw_physical_hid(app_, Event::Key{"KeyA", "a", 0});
  engine_->handle_raw_physical_hid(app_, Event::ClickAt{0, 5, 5});
  EXPECT_TRUE(script().fed_keys().empty());
  EXPECT_TRUE(script().fed_clicks().empty());
  EXPECT_EQ(state()->last_mouse_burst_ms, 0u);
}

TEST_F(InputTest, ThePointerMovesOnlyWhenAStrategyWantsIt) {
  StrategyShape pointer;
  pointer.needs_pointer = true;
  make({pointer});
  ASSERT_TRUE(lock().ok());
  {
    auto inner = state();
    inner->cursor_x = 100;
    inner->cursor_y = 100;
  }
  EXPECT_TRUE(engine_->handle_raw_physical_hid(app_, Event::MouseMove{-500, 50}));
  EXPECT_DOUBLE_EQ(state()->cursor_x, 0);  // kept on the displays
  EXPECT_DOUBLE_EQ(state()->cursor_y, 150);
  // A press moves the pointer first and clicks where it then is.
  EXPECT_TRUE(engine_->handle_raw_physical_hid(app_, Event::MouseDown{0, 1440 + 720, 300}));
  EXPECT_EQ(script().fed_clicks(),
            (std::vector<std::string>{kIdB + std::string("|0.5|0.5|1440|900")}));
  // A partial lock shows no pointer: moves only count.
  ASSERT_TRUE(unlock().ok());
  ASSERT_TRUE(lock(std::nullopt, std::vector<std::string>{kIdA}).ok());
  EXPECT_FALSE(engine_->handle_raw_physical_hid(app_, Event::MouseMove{5, 5}));
  EXPECT_EQ(session().physical_mouse_moves_blocked, 1u);
}

TEST_F(InputTest, CommandOrControlTOpensTouchId) {
  make();
  macsim::touch_id::control::set_can_evaluate(true);
  ASSERT_TRUE(lock().ok());
  struct Case {
    const char* name;
    std::uint64_t flags;
    std::string code;
    bool prompt;
  };
  const Case cases[] = {
      {"command", 0x100000, "KeyT", true},
      {"control", 0x40000, "KeyT", true},
      {"command and shift", 0x100000 | 0x20000, "KeyT", true},
      {"shift", 0x20000, "KeyT", false},
      {"option", 0x80000, "KeyT", false},
      {"command, another key", 0x100000, "KeyR", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto fed = script().fed_keys().size();
    engine_->handle_raw_physical_hid(app_, Event::Key{c.code, "t", c.flags});
    const auto prompts = macsim::touch_id::control::pending_prompts();
    EXPECT_EQ(prompts.size(), c.prompt ? 1u : 0u);
    EXPECT_EQ(script().fed_keys().size() - fed, c.prompt ? 0u : 1u);
    for (const auto& p : prompts) {
      ASSERT_TRUE(macsim::touch_id::control::answer(p.id, false, std::string("Canceled")));
    }
  }
}

}  // namespace
}  // namespace engine_test
