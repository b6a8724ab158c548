// A sleep guard's slow preparation (the clamshell guard's administrator
// prompt) runs before the lock starts: without the engine mutex and before
// the input tap swallows input; its outcome is recorded once the session
// exists, a lock that does not start deactivates the guard again, and the
// lock activates exactly the guards it prepared.
#include <gtest/gtest.h>

#include <functional>

#include "engine_fixture.h"
#include "macsim/event_tap.h"
#include "support/deadline.h"

namespace engine_test {
namespace {

using curtain_core::models::PowerConfig;

struct PrepareLog {
  std::atomic<int> prepares{0};
  std::atomic<int> activations{0};
  std::atomic<int> deactivations{0};
  std::atomic<bool> mutex_was_free{false};
  std::atomic<bool> tap_was_running{true};
};

// Asks to be activated while one power setting is on; its activation hands
// back what prepare() found, and fails without a preparation.
class PreparingGuard final : public traits::SleepGuard {
 public:
  PreparingGuard(std::string id, bool PowerConfig::*setting, std::shared_ptr<PrepareLog> log,
                 std::function<bool()> during_prepare)
      : id_(std::move(id)),
        setting_(setting),
        log_(std::move(log)),
        during_prepare_(std::move(during_prepare)) {}
  std::string id() const override { return id_; }
  Text display_name() const override { return Text("backend:plugin.guard"); }
  std::string source() const override { return "core"; }
  bool should_activate(const models::CurtainSettings& settings) const override {
    return settings.power.*setting_;
  }
  void prepare(const models::CurtainSettings&) override {
    log_->prepares++;
    log_->mutex_was_free = during_prepare_();
    bool running = false;
    for (const auto& tap : macsim::event_tap::control::taps()) running = running || tap.enabled;
    log_->tap_was_running = running;
    prepared_ = Text("backend:test.prepared");
  }
  traits::GuardActivation activate(const models::CurtainSettings&) override {
    log_->activations++;
    auto note = std::move(prepared_);
    prepared_.reset();
    if (!note) return curtain_core::util::Err{Text("backend:test.notPrepared")};
    return std::optional<Text>(std::move(*note));
  }
  void deactivate() override {
    log_->deactivations++;
    prepared_.reset();
  }

 private:
  std::string id_;
  bool PowerConfig::*setting_;
  std::shared_ptr<PrepareLog> log_;
  std::function<bool()> during_prepare_;
  std::optional<Text> prepared_;
};

class GuardPrepareTest : public EngineTest {
 protected:
  // The guard under test follows `clamshellKeepAwake`; a second one, `other`,
  // follows `preventIdleSleep` (off unless said). `during_prepare` runs in
  // every prepare(), where a save of the settings could come.
  void make(bool on, std::function<void()> during_prepare = {}, bool other_on = false) {
    curtain_core::engine::EngineConfig config;
    auto check = [this, during_prepare] {
      const bool free =
          test_support::finishes_within(2s, [this] { (void)engine_->inner()->lock(); });
      if (during_prepare) during_prepare();
      return free;
    };
    config.sleep_guards.push_back(std::make_unique<PreparingGuard>(
        "test.other", &PowerConfig::prevent_idle_sleep, other_, check));
    config.sleep_guards.push_back(std::make_unique<PreparingGuard>(
        "test.preparing", &PowerConfig::clamshell_keep_awake, log_, check));
    make_engine(std::move(config));
    auto inner = state();
    inner->disk.settings.power.clamshell_keep_awake = on;
    inner->disk.settings.power.prevent_idle_sleep = other_on;
  }
  curtain_core::engine::EngineMutex::Guard state() { return engine_->inner()->lock(); }

  std::shared_ptr<PrepareLog> log_ = std::make_shared<PrepareLog>();
  std::shared_ptr<PrepareLog> other_ = std::make_shared<PrepareLog>();
};

TEST_F(GuardPrepareTest, PreparedBeforeTheTapAndOutsideTheMutex) {
  make(true);
  ASSERT_TRUE(lock().ok());
  EXPECT_EQ(log_->prepares.load(), 1);
  EXPECT_TRUE(log_->mutex_was_free.load());
  EXPECT_FALSE(log_->tap_was_running.load());
  bool running_now = false;  // the check above can see a tap
  for (const auto& tap : macsim::event_tap::control::taps())
    running_now = running_now || tap.enabled;
  EXPECT_TRUE(running_now);
  auto inner = state();
  EXPECT_FALSE(inner->last_auth_error.has_value());
  ASSERT_EQ(inner->active_session->events.size(), 1u);
  EXPECT_EQ(inner->active_session->events[0].kind, "sleep_guard_activated");
  EXPECT_EQ(inner->active_session->events[0].detail.text(), Text("backend:test.prepared"));
}

TEST_F(GuardPrepareTest, ALockThatDoesNotStartDeactivatesThePreparedGuard) {
  macsim::accessibility::control::set_trusted(false);
  make(true);
  auto r = lock();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), Text("backend:lock.inputUnavailable"));
  EXPECT_EQ(log_->prepares.load(), 1);
  EXPECT_EQ(log_->deactivations.load(), 1);
}

TEST_F(GuardPrepareTest, AGuardThatStaysOffIsNotPrepared) {
  make(false);
  ASSERT_TRUE(lock().ok());
  EXPECT_EQ(log_->prepares.load(), 0);
  EXPECT_TRUE(state()->active_session->events.empty());
}

// The settings change while the administrator prompt is open (no lock runs
// yet, so a save is allowed): the lock keeps to what it prepared.
TEST_F(GuardPrepareTest, ASettingSwitchedOffDuringThePromptStillActivatesThePreparedGuard) {
  make(true, [this] { state()->disk.settings.power.clamshell_keep_awake = false; });
  ASSERT_TRUE(lock().ok());
  EXPECT_EQ(log_->prepares.load(), 1);
  EXPECT_EQ(log_->activations.load(), 1);
  {
    auto inner = state();
    EXPECT_FALSE(inner->last_auth_error.has_value());
    ASSERT_EQ(inner->active_session->events.size(), 1u);
    EXPECT_EQ(inner->active_session->events[0].detail.text(), Text("backend:test.prepared"));
  }
  const int before = log_->deactivations.load();
  ASSERT_TRUE(unlock().ok());
  EXPECT_EQ(log_->deactivations.load(), before + 1);
}

TEST_F(GuardPrepareTest, AGuardSwitchedOnDuringAnotherGuardsPromptIsNotActivatedUnprepared) {
  make(
      false, [this] { state()->disk.settings.power.clamshell_keep_awake = true; }, true);
  ASSERT_TRUE(lock().ok());
  EXPECT_EQ(other_->prepares.load(), 1);
  EXPECT_EQ(other_->activations.load(), 1);
  EXPECT_EQ(log_->prepares.load(), 0);
  EXPECT_EQ(log_->activations.load(), 0);
  auto inner = state();
  EXPECT_FALSE(inner->last_auth_error.has_value());
  EXPECT_EQ(inner->active_session->events.size(), 1u);  // the other guard's note only
}

}  // namespace
}  // namespace engine_test
