// The unlock paths: the password through the attempt limiter, the secret
// check, password changes, the recovery code and Touch ID.
#include <gtest/gtest.h>

#include "core/models/disk.h"
#include "core/models/secrets.h"
#include "core/util/unicode.h"
#include "macsim/touch_id.h"
#include "support/deadline.h"
#include "unlock_fixture.h"

namespace engine_test {
namespace {

namespace secrets = curtain_core::models::secrets;

Text wrong() {
  return Text("backend:password.wrong");
}
Text wait(std::int64_t count) {
  return Text("backend:password.wait").with("count", count);
}

class UnlockPathsTest : public UnlockTest {
 protected:
  void SetUp() override {
    UnlockTest::SetUp();
    make();
  }

  Result<void> password(const std::string& text) {
    return engine_->verify_password_unlock(app_, text);
  }
};

TEST_F(UnlockPathsTest, WrongPasswordsMeetGrowingWaits) {
  ASSERT_TRUE(lock().ok());
  struct Step {
    std::chrono::milliseconds after;
    const char* typed;
    std::optional<Text> answer;  // none: unlocked
    std::uint64_t counted;       // failedUnlockAttempts afterwards
  };
  const Step steps[] = {
      {0ms, "nope", wrong(), 1},
      {0ms, "nope", wrong(), 2},
      {0ms, "nope", wait(10), 3},       // the third failure answers the wait at once
      {4000ms, "nope", wait(6), 3},     // during the wait: not counted
      {1500ms, kPassword, wait(5), 3},  // not even the right password (4.5 s left)
      {4500ms, "nope", wait(30), 4},    // after the wait: the next one waits longer
      {30000ms, kPassword, std::nullopt, 4},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.typed) + " after " + std::to_string(s.after.count()));
    clock_.advance(s.after);
    auto r = password(s.typed);
    if (s.answer) {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error(), *s.answer);
      EXPECT_EQ(session().failed_unlock_attempts, s.counted);
    } else {
      EXPECT_TRUE(r.ok());
    }
  }
  EXPECT_FALSE(locked());
  EXPECT_EQ(last_unlock_method(), Text("backend:method.password"));
  EXPECT_EQ(state()->limiter.failed_attempts(), 0u);
  // Every counted failure is a "wrong_pin" with the same detail.
  const auto& events = state()->history.sessions.front().events;
  std::size_t wrong_pins = 0;
  for (const auto& e : events) {
    if (e.kind != "wrong_pin") continue;
    ++wrong_pins;
    EXPECT_EQ(e.detail.text(), wrong());
  }
  EXPECT_EQ(wrong_pins, 4u);

  // Reset by the success: the next wrong one is free again.
  ASSERT_TRUE(lock().ok());
  EXPECT_EQ(password("nope").error(), wrong());
}

TEST_F(UnlockPathsTest, TheShownMessageFollowsTheLimiter) {
  ASSERT_TRUE(lock().ok());
  for (int i = 0; i < 3; ++i) (void)password("nope");
  EXPECT_EQ(state()->last_auth_error, wait(10));
  const int resets = script().reset_count();
  state()->last_auth_error = Text("backend:test.kept");
  (void)password("nope");  // during the wait: nothing recorded, strategies reset
  EXPECT_EQ(state()->last_auth_error, Text("backend:test.kept"));
  EXPECT_EQ(script().reset_count() - resets, 1);
  EXPECT_EQ(snapshots().back().payload()["lockState"]["lastAuthError"]["key"], "backend:test.kept");
}

TEST_F(UnlockPathsTest, SurroundingBlanksAreTrimmed) {
  ASSERT_TRUE(lock().ok());
  EXPECT_TRUE(password("  secret \t").ok());
  EXPECT_FALSE(locked());
  EXPECT_TRUE(engine_->verify_secret(" secret ").ok());
}

TEST_F(UnlockPathsTest, WhileUnlockedThePasswordIsNotLookedAt) {
  EXPECT_TRUE(password("anything").ok());
  EXPECT_EQ(state()->limiter.failed_attempts(), 0u);
}

TEST_F(UnlockPathsTest, WithoutAPasswordTheLockOpens) {
  set_password(std::nullopt);
  ASSERT_TRUE(lock().ok());
  EXPECT_TRUE(password("anything").ok());
  EXPECT_FALSE(locked());
  EXPECT_EQ(last_unlock_method(), Text("backend:method.noPassword"));
}

class BoundScreenUnlockTest : public UnlockTest {};

TEST_F(BoundScreenUnlockTest, AMissingBoundDisplayRefusesThePassword) {
  StrategyShape bound;
  bound.required = {{"GONE", "Desk monitor"}};
  make({bound});
  ASSERT_TRUE(lock().ok());
  auto r = engine_->verify_password_unlock(app_, kPassword);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), Text("backend:unlock.reconnect").with("names", "Desk monitor"));
  EXPECT_TRUE(locked());
  EXPECT_EQ(state()->limiter.failed_attempts(), 0u);
  EXPECT_EQ(session().failed_unlock_attempts, 0u);
}

// Without a password the displays still come first, on every path but the
// recovery code.
TEST_F(BoundScreenUnlockTest, AMissingBoundDisplayHoldsTheLockWithoutAPassword) {
  StrategyShape bound;
  bound.required = {{"GONE", "Desk monitor"}};
  make({bound});
  set_password(std::nullopt);
  state()->disk.settings.unlock.biometrics_enabled = true;
  ASSERT_TRUE(lock().ok());
  clock_.advance(1s);  // past the no-password grace
  const Text reconnect = Text("backend:unlock.reconnect").with("names", "Desk monitor");

  auto r = engine_->verify_password_unlock(app_, "");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), reconnect);
  key("KeyA", "a");
  drain();
  EXPECT_EQ(state()->last_auth_error, reconnect);
  state()->last_auth_error.reset();
  engine_->trigger_biometric_unlock(app_);
  drain();
  EXPECT_EQ(state()->last_auth_error, reconnect);
  EXPECT_TRUE(locked());
  EXPECT_EQ(state()->limiter.failed_attempts(), 0u);

  const std::string code = state()->disk.emergency_recovery_code;
  EXPECT_TRUE(engine_->emergency_unlock(app_, code).ok());
  EXPECT_FALSE(locked());
  EXPECT_EQ(last_unlock_method(), Text("backend:method.recoveryCode"));
}

TEST_F(BoundScreenUnlockTest, EveryLabelIsJoinedEvenAnEmptyOne) {
  StrategyShape bound;
  bound.required = {{"GONE-1", ""}, {"GONE-2", "Right"}, {"GONE-3", "Left"}};
  make({bound});
  ASSERT_TRUE(lock().ok());
  auto r = engine_->verify_password_unlock(app_, kPassword);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), Text("backend:unlock.reconnect").with("names", " / Right / Left"));
}

TEST_F(UnlockPathsTest, VerifySecret) {
  const std::string other_hash = secrets::hash_secret("other");
  struct Case {
    const char* name;
    bool password_stored;
    std::string secret;
    std::optional<std::string> expected;
    std::optional<Text> answer;
  };
  const Case cases[] = {
      {"stored password", true, kPassword, std::nullopt, std::nullopt},
      {"trimmed", true, "\n secret ", std::nullopt, std::nullopt},
      {"wrong", true, "nope", std::nullopt, wrong()},
      {"letter case counts", true, "SECRET", std::nullopt, wrong()},
      {"given hash", true, "other", other_hash, std::nullopt},
      {"given hash, stored password", true, kPassword, other_hash, wrong()},
      {"nothing stored", false, "anything", std::nullopt, std::nullopt},
      {"nothing stored, given hash", false, "nope", other_hash, wrong()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set_password(c.password_stored ? std::optional<std::string>(kPassword) : std::nullopt);
    state()->limiter.reset();
    auto r = engine_->verify_secret(c.secret, c.expected);
    if (c.answer) {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error(), *c.answer);
      EXPECT_EQ(state()->limiter.failed_attempts(), 1u);
    } else {
      EXPECT_TRUE(r.ok());
    }
  }
  // It shares the limiter with every other password check.
  set_password(kPassword);
  (void)engine_->verify_secret("nope");
  (void)engine_->verify_secret("nope");
  EXPECT_EQ(engine_->verify_secret(kPassword).error(), wait(10));
}

TEST_F(UnlockPathsTest, ChangePassword) {
  struct Case {
    const char* name;
    bool stored;
    bool locked;
    std::optional<std::string> current;
    std::string fresh;
    bool from_app;
    std::optional<Text> answer;
  };
  const Text too_short = Text("backend:password.tooShort").with("min", 4);
  const Case cases[] = {
      {"first from an agent", false, false, std::nullopt, "abcd", false,
       Text("backend:password.setInApp")},
      {"first while locked", false, true, std::nullopt, "abcd", true,
       Text("backend:settings.locked")},
      {"first from the app", false, false, std::nullopt, "abcd", true, std::nullopt},
      {"too short after trimming", false, false, std::nullopt, " abc  ", true, too_short},
      {"two Chinese characters", false, false, std::nullopt, "\xE5\xAF\x86\xE7\xA0\x81", true,
       std::nullopt},
      {"wrong current", true, false, "nope", "abcd", true, wrong()},
      {"no current", true, false, std::nullopt, "abcd", true, wrong()},
      {"change while locked", true, true, " secret ", "abcd", true, std::nullopt},
      {"change from an agent", true, false, kPassword, "abcd", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set_password(c.stored ? std::optional<std::string>(kPassword) : std::nullopt);
    state()->limiter.reset();
    if (c.locked) {
      ASSERT_TRUE(lock().ok());
    }
    auto r = engine_->change_password(c.current, c.fresh, c.from_app);
    const std::string hash = state()->disk.pin_hash;
    if (c.answer) {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error(), *c.answer);
      EXPECT_EQ(hash, c.stored ? secrets::hash_secret(kPassword) : std::string());
    } else {
      ASSERT_TRUE(r.ok()) << curtain_core::text::to_string(r.error());
      EXPECT_EQ(hash, secrets::hash_secret(curtain_core::util::trim_white_space(c.fresh)));
      EXPECT_TRUE(state()->disk.settings.unlock.has_pin_set);
      // Saved: a fresh load sees it.
      auto loaded = curtain_core::models::PersistedDiskData::load("config.json", {});
      EXPECT_EQ(loaded.pin_hash, hash);
    }
    if (c.locked) {
      ASSERT_TRUE(unlock().ok());
    }
  }
}

TEST_F(UnlockPathsTest, AChangeThatCannotBeSavedIsUndone) {
  state()->disk.save_blocked = "the file could not be read";
  state()->disk.settings.unlock.has_pin_set = false;
  auto r = engine_->change_password(std::string(kPassword), "abcdef", true);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().key(), "backend:settings.saveFailed");
  EXPECT_EQ(state()->disk.pin_hash, secrets::hash_secret(kPassword));
  EXPECT_FALSE(state()->disk.settings.unlock.has_pin_set);
}

TEST_F(UnlockPathsTest, RecoveryCode) {
  const std::string code = state()->disk.emergency_recovery_code;
  ASSERT_EQ(code.size(), 19u);
  std::string lower = code;
  for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));

  ASSERT_TRUE(lock().ok());
  for (int i = 0; i < 2; ++i) (void)password("nope");
  auto r = engine_->emergency_unlock(app_, "AAAA-BBBB-CCCC-DDDD");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), Text("backend:unlock.recoveryWrong"));
  EXPECT_EQ(state()->limiter.failed_attempts(), 2u);  // not counted

  EXPECT_TRUE(engine_->emergency_unlock(app_, "  " + lower + "\n").ok());
  EXPECT_FALSE(locked());
  EXPECT_EQ(last_unlock_method(), Text("backend:method.recoveryCode"));
  EXPECT_EQ(state()->limiter.failed_attempts(), 0u);

  state()->disk.settings.unlock.allow_emergency_recovery = false;
  ASSERT_TRUE(lock().ok());
  r = engine_->emergency_unlock(app_, code);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), Text("backend:unlock.recoveryOff"));
  EXPECT_TRUE(locked());
}

class TouchIdTest : public UnlockPathsTest {
 protected:
  void SetUp() override {
    UnlockPathsTest::SetUp();
    macsim::touch_id::control::set_can_evaluate(true);
  }
  std::vector<macsim::touch_id::control::Prompt> prompts() {
    return macsim::touch_id::control::pending_prompts();
  }
};

TEST_F(TouchIdTest, UnavailableTouchIdAnswersOnTheCallingThreadWithoutDeadlock) {
  macsim::touch_id::control::set_can_evaluate(false, std::string("No biometry enrolled"));
  ASSERT_TRUE(lock().ok());
  // Run it elsewhere, so that a deadlock fails the test instead of hanging it.
  ASSERT_TRUE(
      test_support::finishes_within(5s, [this] { engine_->trigger_biometric_unlock(app_); }));
  auto inner = state();
  EXPECT_FALSE(inner->biometric_pending);
  EXPECT_EQ(inner->last_auth_error, Text("backend:unlock.biometricFailed")
                                        .with("method", "Touch ID")
                                        .with("reason", "No biometry enrolled"));
  EXPECT_TRUE(inner->locked);
}

TEST_F(TouchIdTest, SuccessUnlocksAndResetsTheLimiter) {
  ASSERT_TRUE(lock().ok());
  for (int i = 0; i < 3; ++i) (void)password("nope");
  engine_->trigger_biometric_unlock(app_);
  engine_->trigger_biometric_unlock(app_);  // one prompt at a time
  ASSERT_EQ(prompts().size(), 1u);
  EXPECT_EQ(prompts()[0].reason, "HushCurtain");  // no prompt text pushed yet
  EXPECT_TRUE(state()->biometric_pending);

  ASSERT_TRUE(macsim::touch_id::control::answer(prompts()[0].id, true));
  drain();
  EXPECT_FALSE(locked());
  EXPECT_FALSE(state()->biometric_pending);
  EXPECT_EQ(state()->limiter.failed_attempts(), 0u);
  EXPECT_EQ(last_unlock_method(), Text("backend:method.biometrics").with("name", "Touch ID"));
}

TEST_F(TouchIdTest, FailureShowsTheReasonAndCountsNothing) {
  state()->native_texts.unlock_screen_prompt = "Unlock the screens";
  ASSERT_TRUE(lock().ok());
  engine_->trigger_biometric_unlock(app_);
  ASSERT_EQ(prompts().size(), 1u);
  EXPECT_EQ(prompts()[0].reason, "Unlock the screens");
  ASSERT_TRUE(macsim::touch_id::control::answer(prompts()[0].id, false, std::string("Canceled")));
  EXPECT_TRUE(locked());
  EXPECT_FALSE(state()->biometric_pending);
  EXPECT_EQ(
      state()->last_auth_error,
      Text("backend:unlock.biometricFailed").with("method", "Touch ID").with("reason", "Canceled"));
  EXPECT_EQ(state()->limiter.failed_attempts(), 0u);
  EXPECT_TRUE(session().events.empty());
  EXPECT_EQ(snapshots().back().payload()["lockState"]["lastAuthError"]["params"]["reason"],
            "Canceled");
}

TEST_F(TouchIdTest, NoPromptWhenSwitchedOffOrUnlocked) {
  engine_->trigger_biometric_unlock(app_);  // unlocked
  state()->disk.settings.unlock.biometrics_enabled = false;
  ASSERT_TRUE(lock().ok());
  engine_->trigger_biometric_unlock(app_);
  EXPECT_TRUE(prompts().empty());
  EXPECT_FALSE(state()->biometric_pending);
}

}  // namespace
}  // namespace engine_test
