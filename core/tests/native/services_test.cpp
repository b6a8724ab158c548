// The small system services: keep-awake assertions, battery, the system's
// lock screen, pointer position, Accessibility trust and Touch ID.
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/native/services.h"
#include "macsim/accessibility.h"
#include "macsim/pointer.h"
#include "macsim/power.h"
#include "macsim/session.h"
#include "macsim/touch_id.h"
#include "native_test_support.h"

namespace native_test {
namespace {

namespace pw = macsim::power;

class KeepAwakeTest : public NativeTest {};

TEST_F(KeepAwakeTest, EnablingTwiceCreatesTheAssertionsOnce) {
  EXPECT_TRUE(hush_macos_set_keep_awake(true));
  EXPECT_TRUE(hush_macos_set_keep_awake(true));
  const auto held = pw::control::held_assertions();
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(held[0].type, "PreventUserIdleDisplaySleep");
  EXPECT_EQ(held[1].type, "PreventUserIdleSystemSleep");
  for (const auto& a : held) {
    EXPECT_EQ(a.level, 255u);
    EXPECT_EQ(a.name, "HushCurtain keeping system and display active for AI Agent execution");
  }
  EXPECT_EQ(pw::control::assertions_created(), 2u);

  EXPECT_TRUE(hush_macos_set_keep_awake(false));
  EXPECT_TRUE(pw::control::held_assertions().empty());
  EXPECT_FALSE(hush_macos_set_keep_awake(false));
}

TEST_F(KeepAwakeTest, OneAssertionIsEnough) {
  pw::control::fail_assertion_type("PreventUserIdleDisplaySleep");
  EXPECT_TRUE(hush_macos_set_keep_awake(true));
  ASSERT_EQ(pw::control::held_assertions().size(), 1u);
  EXPECT_EQ(pw::control::held_assertions()[0].type, "PreventUserIdleSystemSleep");
  EXPECT_TRUE(hush_macos_set_keep_awake(false));
  EXPECT_TRUE(pw::control::held_assertions().empty());
}

TEST_F(KeepAwakeTest, NoAssertionMeansNotHeld) {
  pw::control::fail_assertion_type("PreventUserIdleDisplaySleep");
  pw::control::fail_assertion_type("PreventUserIdleSystemSleep");
  EXPECT_FALSE(hush_macos_set_keep_awake(true));
  EXPECT_FALSE(hush_macos_set_keep_awake(false));
}

struct BatteryCase {
  const char* label;
  std::optional<std::vector<std::optional<macsim::Dictionary>>> sources;
  bool list_missing;
  std::int32_t percent;
  bool on_ac;
};

TEST(BatteryTest, PercentAndPowerStateFromTheFirstDescribedSource) {
  using D = macsim::Dictionary;
  const D battery_42{{"Power Source State", std::string("Battery Power")},
                     {"Current Capacity", std::int64_t{42}},
                     {"Max Capacity", std::int64_t{100}}};
  const std::vector<BatteryCase> cases = {
      {"no_information", std::nullopt, false, 100, true},
      {"list_missing", std::vector<std::optional<D>>{battery_42}, true, 100, true},
      {"no_sources", std::vector<std::optional<D>>{}, false, 100, true},
      {"no_described_source", std::vector<std::optional<D>>{std::nullopt}, false, 100, true},
      {"battery_42", std::vector<std::optional<D>>{battery_42}, false, 42, false},
      {"first_described_wins",
       std::vector<std::optional<D>>{std::nullopt, battery_42,
                                     D{{"Power Source State", std::string("AC Power")},
                                       {"Current Capacity", std::int64_t{7}},
                                       {"Max Capacity", std::int64_t{10}}}},
       false, 42, false},
      {"ac_power_full",
       std::vector<std::optional<D>>{D{{"Power Source State", std::string("AC Power")},
                                       {"Current Capacity", std::int64_t{80}},
                                       {"Max Capacity", std::int64_t{80}}}},
       false, 100, true},
      {"max_zero",
       std::vector<std::optional<D>>{D{{"Power Source State", std::string("Battery Power")},
                                       {"Current Capacity", std::int64_t{42}},
                                       {"Max Capacity", std::int64_t{0}}}},
       false, 100, false},
      {"above_maximum_not_clamped",
       std::vector<std::optional<D>>{
           D{{"Current Capacity", std::int64_t{105}}, {"Max Capacity", std::int64_t{100}}}},
       false, 105, true},
      {"truncated_toward_zero",
       std::vector<std::optional<D>>{
           D{{"Current Capacity", std::int64_t{2}}, {"Max Capacity", std::int64_t{3}}}},
       false, 66, true},
      {"maximum_missing",
       std::vector<std::optional<D>>{D{{"Power Source State", std::string("Battery Power")},
                                       {"Current Capacity", std::int64_t{42}}}},
       false, 100, false},
      {"state_of_wrong_type_is_not_ac",
       std::vector<std::optional<D>>{D{{"Power Source State", std::int64_t{1}},
                                       {"Current Capacity", std::int64_t{50}},
                                       {"Max Capacity", std::int64_t{100}}}},
       false, 50, false},
      {"capacity_of_wrong_type_reads_100",
       std::vector<std::optional<D>>{
           D{{"Current Capacity", std::string("42")}, {"Max Capacity", std::int64_t{200}}}},
       false, 50, true},
      {"floating_capacity",
       std::vector<std::optional<D>>{
           D{{"Current Capacity", 42.9}, {"Max Capacity", std::int64_t{100}}}},
       false, 42, true},
      {"huge_capacity_stays_in_range",
       std::vector<std::optional<D>>{
           D{{"Current Capacity", std::int64_t{2'000'000'000}}, {"Max Capacity", std::int64_t{1}}}},
       false, 2147483647, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    macsim::reset();
    pw::control::set_power_sources(c.sources, c.list_missing);
    bool on_ac = false;
    EXPECT_EQ(hush_macos_get_battery_percent(&on_ac), c.percent);
    EXPECT_EQ(on_ac, c.on_ac);
    EXPECT_EQ(hush_macos_get_battery_percent(nullptr), c.percent);
  }
  macsim::reset();
}

TEST(ScreenLockedTest, ValueIsReadByItsType) {
  namespace ss = macsim::session;
  const std::vector<std::pair<std::optional<macsim::PropertyValue>, bool>> cases = {
      {std::nullopt, false},
      {macsim::PropertyValue{true}, true},
      {macsim::PropertyValue{false}, false},
      {macsim::PropertyValue{std::int64_t{1}}, true},
      {macsim::PropertyValue{std::int64_t{0}}, false},
      {macsim::PropertyValue{std::int64_t{-3}}, true},
      {macsim::PropertyValue{0.5}, false},
      {macsim::PropertyValue{2.0}, true},
      {macsim::PropertyValue{std::string("1")}, false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    macsim::reset();
    ss::control::set_screen_locked_value(cases[i].first);
    EXPECT_EQ(hush_macos_screen_locked(), cases[i].second) << "case " << i;
  }
  ss::control::set_dictionary(std::nullopt);
  EXPECT_FALSE(hush_macos_screen_locked());
  macsim::reset();
}

TEST(CursorTest, PositionOrZeroOverTheCallersPreset) {
  macsim::reset();
  macsim::pointer::control::set_location(macsim::Point{812.5, -40});
  double x = 400, y = 300;
  hush_macos_get_cursor_pos(&x, &y);
  EXPECT_EQ(x, 812.5);
  EXPECT_EQ(y, -40);
  hush_macos_get_cursor_pos(nullptr, &y);
  hush_macos_get_cursor_pos(&x, nullptr);

  macsim::pointer::control::set_location(std::nullopt);
  x = 400;
  y = 300;
  hush_macos_get_cursor_pos(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  macsim::reset();
}

TEST(IdleTimeTest, SystemValueIsHandedOnUnchanged) {
  macsim::reset();
  for (double seconds : {12.5, -1.0, 1e300}) {
    macsim::pointer::control::set_idle_seconds(seconds);
    EXPECT_EQ(hush_macos_seconds_since_last_input(), seconds);
  }
  macsim::pointer::control::set_idle_seconds(std::nan(""));
  EXPECT_TRUE(std::isnan(hush_macos_seconds_since_last_input()));
  macsim::reset();
}

class AccessibilityTest : public NativeTest {};

TEST_F(AccessibilityTest, PlainCheckOpensNothing) {
  EXPECT_FALSE(hush_macos_check_accessibility(0));
  macsim::accessibility::control::set_trusted(true);
  EXPECT_TRUE(hush_macos_check_accessibility(0));
  EXPECT_TRUE(macsim::workspace::control::opened_urls().empty());
}

TEST_F(AccessibilityTest, PromptOpensTheListEveryTimeEvenWhenTrusted) {
  macsim::accessibility::control::set_trusted(true);
  EXPECT_TRUE(hush_macos_check_accessibility(1));
  EXPECT_TRUE(hush_macos_check_accessibility(2));
  const auto urls = macsim::workspace::control::opened_urls();
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_EQ(urls[0],
            "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");
  EXPECT_EQ(macsim::accessibility::control::prompts_shown(), 0u);
}

TEST_F(AccessibilityTest, SystemPromptWhenTheListCannotBeOpened) {
  macsim::workspace::control::set_open_url_works(false);
  EXPECT_FALSE(hush_macos_check_accessibility(1));
  EXPECT_EQ(macsim::accessibility::control::prompts_shown(), 1u);
  macsim::accessibility::control::set_trusted(true);
  EXPECT_TRUE(hush_macos_check_accessibility(1));
  EXPECT_EQ(macsim::accessibility::control::prompts_shown(), 1u);  // trusted: no prompt
}

// Collects the one answer of a Touch ID prompt.
struct BioAnswer {
  std::mutex mutex;
  std::condition_variable arrived;
  int calls = 0;
  int success = -1;
  std::string message;
  std::thread::id thread;

  static void callback(void* user, std::int32_t success, const char* message) {
    auto* self = static_cast<BioAnswer*>(user);
    std::lock_guard<std::mutex> lock(self->mutex);
    ++self->calls;
    self->success = success;
    self->message = message ? message : "<null>";
    self->thread = std::this_thread::get_id();
    self->arrived.notify_all();
  }
};

class TouchIdTest : public NativeTest {
 protected:
  static std::uint64_t only_prompt_id() {
    const auto prompts = macsim::touch_id::control::pending_prompts();
    EXPECT_EQ(prompts.size(), 1u);
    return prompts.empty() ? 0 : prompts[0].id;
  }
};

TEST_F(TouchIdTest, AvailabilityFollowsTheSystem) {
  EXPECT_FALSE(hush_macos_can_use_biometrics());
  macsim::touch_id::control::set_can_evaluate(true);
  EXPECT_TRUE(hush_macos_can_use_biometrics());
  EXPECT_EQ(macsim::touch_id::control::live_contexts(), 0u);
}

TEST_F(TouchIdTest, UnavailableAnswersOnTheCallingThreadBeforeReturning) {
  const std::vector<std::pair<macsim::touch_id::Error, std::string>> cases = {
      {std::string("No fingers are enrolled with Touch ID."),
       "No fingers are enrolled with Touch ID."},
      {std::string(""), "Biometrics unavailable"},
      {std::nullopt, "Biometrics unavailable"},
  };
  for (const auto& [error, message] : cases) {
    macsim::touch_id::control::set_can_evaluate(false, error);
    BioAnswer answer;
    hush_macos_authenticate_biometrics("Unlock", &BioAnswer::callback, &answer);
    EXPECT_EQ(answer.calls, 1);  // already there, no waiting
    EXPECT_EQ(answer.success, 0);
    EXPECT_EQ(answer.message, message);
    EXPECT_EQ(answer.thread, std::this_thread::get_id());
  }
  EXPECT_TRUE(macsim::touch_id::control::pending_prompts().empty());
}

TEST_F(TouchIdTest, AvailableAnswersLaterOnAnotherThread) {
  struct Case {
    bool success;
    macsim::touch_id::Error error;
    int expected_success;
    std::string expected_message;
  };
  const std::vector<Case> cases = {
      {true, std::nullopt, 1, ""},
      {false, std::string("Authentication was canceled by user."), 0,
       "Authentication was canceled by user."},
      {false, std::string(""), 0, ""},
      {false, std::nullopt, 0, ""},
  };
  macsim::touch_id::control::set_can_evaluate(true);
  for (const auto& c : cases) {
    BioAnswer answer;
    hush_macos_authenticate_biometrics("Unlock the curtain", &BioAnswer::callback, &answer);
    EXPECT_EQ(answer.calls, 0);  // returned at once
    const std::uint64_t id = only_prompt_id();
    // The context outlives the call: the answer is the user's, not a cancellation.
    EXPECT_EQ(macsim::touch_id::control::live_contexts(), 1u);
    ASSERT_TRUE(macsim::touch_id::control::answer(id, c.success, c.error));
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.success, c.expected_success);
    EXPECT_EQ(answer.message, c.expected_message);
    EXPECT_NE(answer.thread, std::this_thread::get_id());
    EXPECT_EQ(macsim::touch_id::control::live_contexts(), 0u);  // released after the reply
  }
}

TEST_F(TouchIdTest, ReasonDefaultsToTheProductName) {
  macsim::touch_id::control::set_can_evaluate(true);
  BioAnswer a, b, c;
  hush_macos_authenticate_biometrics(nullptr, &BioAnswer::callback, &a);
  hush_macos_authenticate_biometrics("  padded  ", &BioAnswer::callback, &b);
  hush_macos_authenticate_biometrics("bad \xFF", &BioAnswer::callback, &c);
  EXPECT_EQ(macsim::touch_id::control::shown_reasons(),
            (std::vector<std::string>{"HushCurtain", "  padded  ", "bad \xEF\xBF\xBD"}));
  for (const auto& p : macsim::touch_id::control::pending_prompts()) {
    EXPECT_EQ(p.policy, 1);
    macsim::touch_id::control::answer(p.id, false);
  }
}

}  // namespace
}  // namespace native_test
