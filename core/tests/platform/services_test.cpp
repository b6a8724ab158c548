// The core side of the system services: the Touch ID prompt with its
// completion holder and reason rule, the pointer and battery presets, and
// the idle time as a duration.
#include "core/platform/services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

#include "core/platform/idle_time.h"
#include "macsim/pointer.h"
#include "macsim/power.h"
#include "macsim/touch_id.h"
#include "platform_test_support.h"

namespace curtain_core::platform {
namespace {

namespace tid = macsim::touch_id;

// What one completion received.
struct Outcome {
  std::mutex mutex;
  int calls = 0;
  bool success = false;
  std::string message;
  std::thread::id thread;
};

BiometricCompletion record_into(const std::shared_ptr<Outcome>& outcome) {
  // A move-only capture: the completion type must not need copies.
  auto token = std::make_unique<int>(1);
  return [outcome, token = std::move(token)](bool success, std::string message) {
    std::lock_guard<std::mutex> lock(outcome->mutex);
    outcome->calls += *token;
    outcome->success = success;
    outcome->message = std::move(message);
    outcome->thread = std::this_thread::get_id();
  };
}

TEST(BiometricReasonTest, BlankAndZeroCharacterRules) {
  EXPECT_EQ(biometric_prompt_reason(""), "HushCurtain");
  EXPECT_EQ(biometric_prompt_reason(" \t\n"), "HushCurtain");
  EXPECT_EQ(biometric_prompt_reason("\xE3\x80\x80"), "HushCurtain");  // ideographic space
  EXPECT_EQ(biometric_prompt_reason("  Unlock  "), "  Unlock  ");
  EXPECT_EQ(biometric_prompt_reason(std::string_view("Un\0lock", 7)), "Unlock Curtain");
  EXPECT_EQ(biometric_prompt_reason(std::string_view("\0", 1)), "Unlock Curtain");
}

class BiometricPromptTest : public platform_test::PlatformTest {};

TEST_F(BiometricPromptTest, UnavailableCompletesOnTheCallingThreadBeforeReturning) {
  tid::control::set_can_evaluate(false, std::string("No fingers are enrolled."));
  auto outcome = std::make_shared<Outcome>();
  authenticate_biometrics_async("Unlock", record_into(outcome));
  std::lock_guard<std::mutex> lock(outcome->mutex);
  EXPECT_EQ(outcome->calls, 1);
  EXPECT_FALSE(outcome->success);
  EXPECT_EQ(outcome->message, "No fingers are enrolled.");
  EXPECT_EQ(outcome->thread, std::this_thread::get_id());
  EXPECT_FALSE(can_use_biometrics());
}

TEST_F(BiometricPromptTest, AvailableCompletesLaterOnAnotherThread) {
  tid::control::set_can_evaluate(true);
  EXPECT_TRUE(can_use_biometrics());
  struct Case {
    bool success;
    tid::Error error;
    std::string message;
  };
  const Case cases[] = {
      {true, std::nullopt, ""},
      {false, std::string("Canceled by user."), "Canceled by user."},
      {false, std::string(""), ""},
  };
  for (const auto& c : cases) {
    auto outcome = std::make_shared<Outcome>();
    authenticate_biometrics_async("   ", record_into(outcome));
    {
      std::lock_guard<std::mutex> lock(outcome->mutex);
      EXPECT_EQ(outcome->calls, 0);
    }
    const auto prompts = tid::control::pending_prompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].reason, "HushCurtain");
    ASSERT_TRUE(tid::control::answer(prompts[0].id, c.success, c.error));
    std::lock_guard<std::mutex> lock(outcome->mutex);
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_EQ(outcome->success, c.success);
    EXPECT_EQ(outcome->message, c.message);
    EXPECT_NE(outcome->thread, std::this_thread::get_id());
  }
}

TEST_F(BiometricPromptTest, ReasonWithAZeroCharacterShowsTheFallbackText) {
  tid::control::set_can_evaluate(true);
  auto outcome = std::make_shared<Outcome>();
  authenticate_biometrics_async(std::string_view("a\0b", 3), record_into(outcome));
  const auto prompts = tid::control::pending_prompts();
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0].reason, "Unlock Curtain");
  ASSERT_TRUE(tid::control::answer(prompts[0].id, true));
}

TEST(BioTrampolineTest, NullHolderIsIgnoredAndTextIsMadeValid) {
  bio_trampoline(nullptr, 1, "ignored");
  auto outcome = std::make_shared<Outcome>();
  bio_trampoline(new BiometricCompletion(record_into(outcome)), 0, "bad \xC0 text");
  EXPECT_EQ(outcome->calls, 1);
  EXPECT_EQ(outcome->message, "bad \xEF\xBF\xBD text");
  auto second = std::make_shared<Outcome>();
  bio_trampoline(new BiometricCompletion(record_into(second)), 7, nullptr);
  EXPECT_TRUE(second->success);  // any non-zero flag is success
  EXPECT_EQ(second->message, "");
}

TEST(BioTrampolineDeathTest, EscapingExceptionEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // other tests may have left threads
  EXPECT_DEATH(bio_trampoline(new BiometricCompletion([](bool, std::string) {
                                throw std::runtime_error("completion failed");
                              }),
                              1, ""),
               "");
}

class ServicesTest : public platform_test::PlatformTest {};

TEST_F(ServicesTest, PointerWithoutEventReadsZeroNotThePreset) {
  macsim::pointer::control::set_location(macsim::Point{812.5, -40});
  EXPECT_EQ(get_cursor_pos(), (CursorPosition{812.5, -40}));
  macsim::pointer::control::set_location(std::nullopt);
  EXPECT_EQ(get_cursor_pos(), (CursorPosition{0, 0}));
}

TEST_F(ServicesTest, BatteryKeepsTheNativeFlag) {
  EXPECT_EQ(get_battery_status(), (BatteryStatus{100, true}));  // no power sources at all
  macsim::Dictionary battery;
  battery["Power Source State"] = macsim::PropertyValue(std::string("Battery Power"));
  battery["Current Capacity"] = macsim::PropertyValue(std::int64_t{42});
  battery["Max Capacity"] = macsim::PropertyValue(std::int64_t{100});
  macsim::power::control::set_power_sources(
      std::vector<std::optional<macsim::Dictionary>>{battery});
  EXPECT_EQ(get_battery_status(), (BatteryStatus{42, false}));
}

TEST(IdleDurationTest, SecondsBecomeADurationOrNone) {
  using std::chrono::nanoseconds;
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(idle_time::from_seconds(0), nanoseconds(0));
  EXPECT_EQ(idle_time::from_seconds(-0.0), nanoseconds(0));
  EXPECT_EQ(idle_time::from_seconds(1.5), nanoseconds(1'500'000'000));
  EXPECT_EQ(idle_time::from_seconds(300), std::chrono::minutes(5));
  EXPECT_EQ(idle_time::from_seconds(9.2e9), nanoseconds(9'200'000'000'000'000'000));
  EXPECT_EQ(idle_time::from_seconds(-0.001), std::nullopt);
  EXPECT_EQ(idle_time::from_seconds(nan), std::nullopt);
  EXPECT_EQ(idle_time::from_seconds(inf), std::nullopt);
  EXPECT_EQ(idle_time::from_seconds(-inf), std::nullopt);
  EXPECT_EQ(idle_time::from_seconds(9.3e9), std::nullopt);
  EXPECT_EQ(idle_time::from_seconds(1e300), std::nullopt);
}

TEST_F(ServicesTest, IdleTimeComesFromTheSystem) {
  macsim::pointer::control::set_idle_seconds(61.25);
  EXPECT_EQ(idle_time::host::current(), std::chrono::milliseconds(61250));
  macsim::pointer::control::set_idle_seconds(-3);
  EXPECT_EQ(idle_time::host::current(), std::nullopt);
}

}  // namespace
}  // namespace curtain_core::platform
