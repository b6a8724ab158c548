// A sleep guard's slow preparation (the clamshell guard's administrator
// prompt) runs before the lock starts: without the engine mutex and before
// the input tap swallows input; its outcome is recorded once the session
// exists, and a lock that does not start deactivates the guard again.
#include <gtest/gtest.h>

#include <functional>
#include <future>

#include "engine_fixture.h"
#include "macsim/event_tap.h"

namespace engine_test {
namespace {

struct PrepareLog {
  std::atomic<int> prepares{0};
  std::atomic<int> deactivations{0};
  std::atomic<bool> mutex_was_free{false};
  std::atomic<bool> tap_was_running{true};
};

class PreparingGuard final : public traits::SleepGuard {
 public:
  PreparingGuard(bool should, std::shared_ptr<PrepareLog> log, std::function<bool()> mutex_free)
      : should_(should), log_(std::move(log)), mutex_free_(std::move(mutex_free)) {}
  std::string id() const override { return "test.preparing"; }
  Text display_name() const override { return Text("backend:plugin.guard"); }
  std::string source() const override { return "core"; }
  bool should_activate(const models::CurtainSettings&) const override { return should_; }
  void prepare(const models::CurtainSettings&) override {
    log_->prepares++;
    log_->mutex_was_free = mutex_free_();
    bool running = false;
    for (const auto& tap : macsim::event_tap::control::taps()) running = running || tap.enabled;
    log_->tap_was_running = running;
    prepared_ = Text("backend:test.prepared");
  }
  traits::GuardActivation activate(const models::CurtainSettings&) override {
    auto note = std::move(prepared_);
    prepared_.reset();
    if (!note) return curtain_core::util::Err{Text("backend:test.notPrepared")};
    return std::optional<Text>(std::move(*note));
  }
  void deactivate() override { log_->deactivations++; }

 private:
  bool should_;
  std::shared_ptr<PrepareLog> log_;
  std::function<bool()> mutex_free_;
  std::optional<Text> prepared_;
};

class GuardPrepareTest : public EngineTest {
 protected:
  void make(bool should) {
    curtain_core::engine::EngineConfig config;
    config.sleep_guards.push_back(std::make_unique<PreparingGuard>(should, log_, [this] {
      auto taken = std::async(std::launch::async, [this] { (void)engine_->inner()->lock(); });
      return taken.wait_for(2s) == std::future_status::ready;
    }));
    make_engine(std::move(config));
  }
  std::shared_ptr<PrepareLog> log_ = std::make_shared<PrepareLog>();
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
  auto inner = engine_->inner()->lock();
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
  EXPECT_TRUE(engine_->inner()->lock()->active_session->events.empty());
}

}  // namespace
}  // namespace engine_test
