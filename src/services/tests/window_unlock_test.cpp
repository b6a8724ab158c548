// Window unlock by password and Touch ID, and the change guard's decisions.
#include <gtest/gtest.h>

#include "core/models/secrets.h"
#include "core/util/clock.h"
#include "macsim/touch_id.h"
#include "src/services/change_guard.h"
#include "src/services/tests/services_world.h"

namespace services_test {
namespace {

using curtain_core::models::secrets::hash_secret;
namespace touch_id = macsim::touch_id;

QuickLockEntry quick(std::uint32_t id, std::string bundle = "com.ed") {
  return QuickLockEntry{
      "quick-win-" + std::to_string(id), "single_window", id,    std::move(bundle), "Editor",
      TextOrWords::words("Doc"),         std::nullopt,    false, std::nullopt};
}
AutoLockAppRule rule(std::string id, std::string bundle,
                     std::optional<std::string> own_password = {}, bool enabled = true,
                     std::optional<std::string> theme = {}) {
  AutoLockAppRule r{std::move(id),    std::move(bundle), "Mail", enabled,
                    std::move(theme), std::nullopt,      false};
  if (own_password) r.custom_password_hash = hash_secret(*own_password);
  return r;
}

class UnlockTest : public ServicesWorld {
 protected:
  void SetUp() override {
    ServicesWorld::SetUp();
    start(false);
    set_password("main-secret");
    auto inner = services_->lock();
    inner->quick_locks = {quick(7), quick(8, "")};
    inner->persisted.auto_app_rules = {rule("r-own", "com.mail", "rule-secret"),
                                       rule("r-main", "com.chat")};
    inner->rule_tracks = {{"r-own", RuleRuntimeTrack::fresh(true, 1)},
                          {"r-main", RuleRuntimeTrack::fresh(true, 1)}};
  }
  curtain_core::Result<void> unlock(const std::string& key, const std::string& password) {
    return services_->unlock_target_with_password(app_, *engine_, key, password);
  }
  bool has_quick_lock(const std::string& key) {
    return services_->lock()->find_quick_lock(key) != nullptr;
  }
  RuleRuntimeTrack track(const std::string& id) { return services_->lock()->rule_tracks.at(id); }
};

TEST_F(UnlockTest, AQuickLockOpensWithTheMainPassword) {
  auto wrong = unlock("quick-win-7", "rule-secret");
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error(), Text("backend:password.wrong"));
  EXPECT_EQ(services_->lock()->find_quick_lock("quick-win-7")->last_error,
            Text("backend:password.wrong"));
  EXPECT_EQ(service_events().size(), 1u);

  ASSERT_TRUE(unlock("quick-win-7", "  main-secret ").ok());
  EXPECT_FALSE(has_quick_lock("quick-win-7"));
  EXPECT_TRUE(has_quick_lock("quick-win-8"));
  EXPECT_EQ(desktop_->activated(), std::vector<std::string>{"com.ed"});
  EXPECT_EQ(service_events().size(), 2u);
  // No bundle id: nothing to bring to the front.
  ASSERT_TRUE(unlock("quick-win-8", "main-secret").ok());
  EXPECT_EQ(desktop_->activated().size(), 1u);
}

TEST_F(UnlockTest, ARuleOpensWithItsOwnPasswordAndHoldsUnlocked) {
  curtain_core::util::FakeClock clock(1'900'000'000'000);
  curtain_core::util::ScopedClockSource use(clock);
  auto wrong = unlock("r-own", "main-secret");
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(track("r-own").last_error, Text("backend:password.wrong"));
  ASSERT_TRUE(unlock("r-own", "rule-secret").ok());
  RuleRuntimeTrack t = track("r-own");
  EXPECT_FALSE(t.is_locked);
  EXPECT_EQ(t.last_active_ms, 1'900'000'000'000u);
  EXPECT_EQ(t.relock_not_before_ms, 1'900'000'004'000u);
  EXPECT_FALSE(t.last_error.has_value());
  ASSERT_TRUE(unlock("r-main", "main-secret").ok());
  EXPECT_EQ(desktop_->activated(), (std::vector<std::string>{"com.mail", "com.chat"}));
}

TEST_F(UnlockTest, WrongAttemptsMeetTheLimiter) {
  EXPECT_EQ(unlock("r-main", "x").error(), Text("backend:password.wrong"));
  EXPECT_EQ(unlock("r-main", "x").error(), Text("backend:password.wrong"));
  auto third = unlock("r-main", "x");
  EXPECT_EQ(third.error(), Text("backend:password.wait").with("count", 10));
  // While the wait runs even the right password is refused.
  EXPECT_EQ(unlock("r-main", "main-secret").error(),
            Text("backend:password.wait").with("count", 10));
  EXPECT_EQ(track("r-main").last_error, Text("backend:password.wait").with("count", 10));
  EXPECT_TRUE(track("r-main").is_locked);
}

TEST_F(UnlockTest, AnUnknownKeySucceedsWithoutACheck) {
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(unlock("nobody", "x").ok());
  EXPECT_TRUE(service_events().empty());
  EXPECT_TRUE(unlock("r-main", "main-secret").ok()) << "the limiter counted the unknown key";
}

class TouchIdTest : public UnlockTest {
 protected:
  void SetUp() override {
    UnlockTest::SetUp();
    touch_id::control::set_can_evaluate(true);
    engine_->inner()->lock()->native_texts.unlock_window_prompt = "Open the window";
  }
  std::uint64_t start_prompt(const std::string& key) {
    const auto before = touch_id::control::pending_prompts().size();
    services_->start_biometric_unlock(app_, *engine_, key);
    auto prompts = touch_id::control::pending_prompts();
    EXPECT_EQ(prompts.size(), before + 1);
    return prompts.empty() ? 0 : prompts.back().id;
  }
};

TEST_F(TouchIdTest, SuccessUnlocksWithTheWindowPrompt) {
  const auto id = start_prompt("quick-win-7");
  EXPECT_EQ(touch_id::control::pending_prompts().back().reason, "Open the window");
  ASSERT_TRUE(touch_id::control::answer(id, true));
  EXPECT_FALSE(has_quick_lock("quick-win-7"));
  const auto rule_prompt = start_prompt("r-main");
  ASSERT_TRUE(touch_id::control::answer(rule_prompt, true));
  EXPECT_FALSE(track("r-main").is_locked);
  EXPECT_EQ(desktop_->activated(), (std::vector<std::string>{"com.ed", "com.chat"}));

  // A target unlocked some other way meanwhile: nothing to open or activate,
  // but the cover still hears of it.
  services_->lock()->quick_locks.push_back(quick(9, "com.late"));
  const auto late = start_prompt("quick-win-9");
  services_->lock()->quick_locks.clear();
  const auto events_before = service_events().size();
  ASSERT_TRUE(touch_id::control::answer(late, true));
  EXPECT_EQ(desktop_->activated().size(), 2u);
  EXPECT_EQ(service_events().size(), events_before + 1);
}

TEST_F(TouchIdTest, FailureStoresTheReasonOrClearsTheError) {
  ASSERT_TRUE(touch_id::control::answer(start_prompt("quick-win-7"), false,
                                        std::string("Canceled by user")));
  EXPECT_EQ(services_->lock()->find_quick_lock("quick-win-7")->last_error,
            Text("backend:unlock.biometricFailed")
                .with("method", "Touch ID")
                .with("reason", "Canceled by user"));
  ASSERT_TRUE(touch_id::control::answer(start_prompt("quick-win-7"), false, std::string()));
  EXPECT_FALSE(services_->lock()->find_quick_lock("quick-win-7")->last_error.has_value());
  EXPECT_TRUE(has_quick_lock("quick-win-7"));
}

TEST_F(TouchIdTest, ARuleWithItsOwnPasswordNeverOpensByTouchId) {
  const auto before = touch_id::control::pending_prompts().size();
  services_->start_biometric_unlock(app_, *engine_, "r-own");
  EXPECT_EQ(touch_id::control::pending_prompts().size(), before);
  // A rule that got its own password while the prompt was up stays locked.
  const auto id = start_prompt("r-main");
  services_->lock()->find_rule("r-main")->custom_password_hash = hash_secret("late");
  ASSERT_TRUE(touch_id::control::answer(id, true));
  EXPECT_TRUE(track("r-main").is_locked);
}

// ---- the change guard ----

class GuardTest : public UnlockTest {
 protected:
  guard::Need decide(const std::function<guard::Need(const ServicesInner&)>& f) {
    auto inner = services_->lock();
    return f(*inner);
  }
};

TEST_F(GuardTest, DecisionRows) {
  const std::string own = hash_secret("rule-secret");
  const OnScreenWindowInfo mail_window = listed_window(20, 2, "com.mail", "Mail");
  const OnScreenWindowInfo unlisted;
  {
    auto inner = services_->lock();
    inner->persisted.auto_app_rules.push_back(rule("r-off", "com.off", "x", false));
    inner->persisted.auto_app_rules.push_back(rule("r-open", "com.open"));
    inner->rule_tracks["r-open"].is_locked = false;
    inner->persisted.auto_app_rules.push_back(rule("r-new", "com.new"));  // no track yet
  }
  struct Row {
    std::string name;
    std::function<guard::Need(const ServicesInner&)> decide;
    guard::Need expected;
  };
  const guard::Need none;
  const guard::Need main = guard::main_password();
  const guard::Need rule_own = guard::Requirement{own};
  const std::optional<std::string> transparent = std::string("transparent_watch");
  const std::vector<Row> rows = {
      {"switch off an active rule with its own password",
       [](auto& i) { return guard::allow_app_change(i, "com.mail"); }, rule_own},
      {"switch off an active rule", [](auto& i) { return guard::allow_app_change(i, "com.chat"); },
       main},
      {"switch off a rule that is off",
       [](auto& i) { return guard::allow_app_change(i, "com.off"); }, none},
      {"switch off an unlocked rule",
       [](auto& i) { return guard::allow_app_change(i, "com.open"); }, none},
      {"switch off a rule without track",
       [](auto& i) { return guard::allow_app_change(i, "com.new"); }, main},
      {"no rule for the app", [](auto& i) { return guard::allow_app_change(i, "com.none"); }, none},
      {"change an active rule", [](auto& i) { return guard::allow_rule_change(i, "r-own"); },
       rule_own},
      {"change an active rule without its own password",
       [](auto& i) { return guard::allow_rule_change(i, "r-main"); }, main},
      {"change an unlocked rule", [](auto& i) { return guard::allow_rule_change(i, "r-open"); },
       none},
      {"change a rule that is off", [](auto& i) { return guard::allow_rule_change(i, "r-off"); },
       none},
      {"change an unknown rule", [](auto& i) { return guard::allow_rule_change(i, "x"); }, none},
      {"transparent on a quick-locked window",
       [&](auto& i) { return guard::allow_window_theme(i, 7, unlisted, transparent); }, main},
      {"clear the theme of a quick-locked window (default judged)",
       [&](auto& i) { return guard::allow_window_theme(i, 7, unlisted, std::nullopt); }, none},
      {"transparent on a window an active own-password rule covers",
       [&](auto& i) { return guard::allow_window_theme(i, 20, mail_window, transparent); },
       rule_own},
      {"transparent on an uncovered window",
       [&](auto& i) { return guard::allow_window_theme(i, 99, unlisted, transparent); }, none},
      {"transparent quick-lock theme",
       [&](auto& i) { return guard::allow_quick_lock_theme(i, "quick-win-7", transparent); }, main},
      {"other quick-lock theme",
       [&](auto& i) { return guard::allow_quick_lock_theme(i, "quick-win-7", std::string("ink")); },
       none},
      {"transparent theme by a rule's key",
       [&](auto& i) { return guard::allow_quick_lock_theme(i, "r-own", transparent); }, rule_own},
      {"transparent theme for nobody",
       [&](auto& i) { return guard::allow_quick_lock_theme(i, "x", transparent); }, none},
  };
  for (const auto& row : rows) EXPECT_EQ(decide(row.decide), row.expected) << row.name;
}

TEST_F(GuardTest, TheDefaultThemeRows) {
  auto inner = services_->lock();
  // An active rule with its own password and no theme refuses.
  auto refused = guard::allow_default_theme(*inner, "transparent_watch");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(),
            TextOrWords(Text("apexBackend:window.chooseOwnTheme").with("app", "Mail")));
  EXPECT_EQ(guard::allow_default_theme(*inner, "ink").value(), guard::Need{});
  inner->find_rule("r-own")->theme_override = "ink";
  EXPECT_EQ(guard::allow_default_theme(*inner, "transparent_watch").value(),
            guard::main_password());
  inner->quick_locks.clear();
  inner->rule_tracks["r-main"].is_locked = false;
  EXPECT_EQ(guard::allow_default_theme(*inner, "transparent_watch").value(), guard::Need{});
  inner->quick_locks = {quick(7)};
  inner->persisted.window_settings.default_curtain_theme = "transparent_watch";
  EXPECT_EQ(guard::allow_default_theme(*inner, "transparent_watch").value(), guard::Need{});
}

TEST_F(GuardTest, RequireAsksForAndChecksThePassword) {
  EXPECT_TRUE(guard::require(*engine_, guard::Need{}, std::nullopt).ok());
  EXPECT_EQ(guard::require(*engine_, guard::main_password(), std::nullopt).error(),
            TextOrWords::words("password_required"));
  EXPECT_EQ(guard::require(*engine_, guard::Requirement{hash_secret("rule-secret")},
                           std::string("main-secret"))
                .error(),
            TextOrWords(Text("backend:password.wrong")));
  EXPECT_TRUE(guard::require(*engine_, guard::Requirement{hash_secret("rule-secret")},
                             std::string("rule-secret"))
                  .ok());
  // No main password set: any given password passes, the empty one too.
  engine_->inner()->lock()->disk.pin_hash.clear();
  EXPECT_TRUE(guard::require(*engine_, guard::main_password(), std::string()).ok());
}

TEST_F(GuardTest, AChangeRechecksWhatLockedMeanwhile) {
  // The first decision asks for the main password; by the time the change
  // applies, a rule has locked that needs its own.
  struct Case {
    std::string name;
    std::optional<std::string> password;
    bool rule_locks_meanwhile;
    std::optional<TextOrWords> error;
  };
  const std::vector<Case> cases = {
      {"nothing changed meanwhile", std::string("main-secret"), false, std::nullopt},
      {"the main password does not open the rule", std::string("main-secret"), true,
       TextOrWords(Text("backend:password.wrong"))},
      {"no password", std::nullopt, true, TextOrWords::words("password_required")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    guard::ProvenNeeds proven;
    int decisions = 0;
    int applied = 0;
    auto decide = [&](const ServicesInner&) -> guard::Decision {
      ++decisions;
      if (decisions > 1 && c.rule_locks_meanwhile)
        return guard::Need{guard::Requirement{hash_secret("rule-secret")}};
      return guard::main_password();
    };
    auto r = guard::apply_guarded(*services_, *engine_, c.password, proven, decide,
                                  [&](auto&) { ++applied; });
    if (c.error) {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error(), *c.error);
      EXPECT_EQ(applied, 0);
    } else {
      EXPECT_TRUE(r.ok());
      EXPECT_EQ(applied, 1);
      EXPECT_EQ(decisions, 2);
    }
    ASSERT_TRUE(engine_->verify_secret("main-secret").ok());  // clears the limiter
  }
}

}  // namespace
}  // namespace services_test
