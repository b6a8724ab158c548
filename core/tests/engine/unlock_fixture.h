// Fixture of the input and unlock tests: the engine on a test clock, with
// scripted strategies, a stored password unless a test removes it, and
// helpers to wait for queued jobs and read the away session.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/models/secrets.h"
#include "core/util/clock.h"
#include "engine_fixture.h"

namespace engine_test {

inline constexpr const char* kPassword = "secret";

class UnlockTest : public EngineTest {
 protected:
  void SetUp() override {
    scoped_clock_.emplace(clock_);
    EngineTest::SetUp();
  }
  void TearDown() override {
    EngineTest::TearDown();
    scoped_clock_.reset();
  }

  // The engine with one scripted strategy per shape (one default strategy
  // when none is given) and the password "secret".
  void make(std::vector<StrategyShape> shapes = {StrategyShape{}}) {
    curtain_core::engine::EngineConfig config;
    for (auto& shape : shapes) {
      scripts_.push_back(std::make_shared<Script>());
      config.strategies.push_back(std::make_unique<ScriptedStrategy>(shape, scripts_.back()));
    }
    make_engine(std::move(config));
    set_password(kPassword);
  }

  void set_password(std::optional<std::string> password) {
    auto inner = engine_->inner()->lock();
    inner->disk.pin_hash =
        password ? curtain_core::models::secrets::hash_secret(*password) : std::string();
  }

  Script& script(std::size_t i = 0) { return *scripts_.at(i); }

  curtain_core::engine::EngineMutex::Guard state() { return engine_->inner()->lock(); }

  // Returns once every job queued so far has run.
  void drain() { (void)engine_->request_shield_update(app_, 0).wait(); }

  bool locked() { return state()->locked; }

  curtain_core::models::AwaySessionSummary session() {
    auto inner = state();
    EXPECT_TRUE(inner->active_session.has_value());
    return inner->active_session.value_or(curtain_core::models::AwaySessionSummary{});
  }

  std::vector<std::string> event_kinds() {
    std::vector<std::string> out;
    for (const auto& e : session().events) out.push_back(e.kind);
    return out;
  }

  // The method of the newest session in the history.
  std::optional<Text> last_unlock_method() {
    auto inner = state();
    if (inner->history.sessions.empty()) return std::nullopt;
    const auto& events = inner->history.sessions.front().events;
    if (events.empty() || events.back().kind != "unlocked") return std::nullopt;
    const auto* method = events.back().detail.text().param("method");
    if (method == nullptr || !method->is_text()) return std::nullopt;
    return method->as_text();
  }

  void key(const std::string& code, const std::string& text = "") {
    engine_->process_key_attempt(app_, code, text);
  }

  curtain_core::util::FakeClock clock_;
  std::optional<curtain_core::util::ScopedClockSource> scoped_clock_;
  std::vector<std::shared_ptr<Script>> scripts_;
};

}  // namespace engine_test
