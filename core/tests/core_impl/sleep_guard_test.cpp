// The standard sleep guard: idle-sleep assertions and the caffeinate child.
#include "core/core_impl/sleep_guard.h"

#include <gtest/gtest.h>

#include "core/native/services.h"
#include "guard_test_support.h"
#include "macsim/power.h"

namespace curtain_core::core_impl::sleep_guard {
namespace {

namespace cmd = macsim::commands;
namespace power = macsim::power;

class StandardSleepGuardTest : public guard_test::GuardTest {
 protected:
  static cmd::control::Response running() {
    cmd::control::Response r;
    r.keeps_running = true;
    return r;
  }
  models::CurtainSettings settings_;
};

TEST_F(StandardSleepGuardTest, ActivateHoldsTheAssertionsAndStartsCaffeinateOnce) {
  cmd::control::script_default("caffeinate", running());
  StandardSleepGuard guard;

  auto first = guard.activate(settings_);
  ASSERT_TRUE(first.ok());
  EXPECT_FALSE(first.value());  // no note
  auto second = guard.activate(settings_);
  ASSERT_TRUE(second.ok());

  const auto invocations = cmd::control::invocations();
  ASSERT_EQ(invocations.size(), 1u);
  EXPECT_TRUE(invocations[0].spawned);
  EXPECT_EQ(invocations[0].argv,
            (std::vector<std::string>{"/usr/bin/caffeinate", "-diu", "-w", "4242"}));
  EXPECT_EQ(cmd::control::running_children(), 1u);

  const auto held = power::control::held_assertions();
  ASSERT_EQ(held.size(), 2u);
  for (const auto& a : held) EXPECT_EQ(a.name, HUSH_KEEP_AWAKE_ASSERTION_NAME);
}

TEST_F(StandardSleepGuardTest, DeactivateReleasesTheAssertionsAndEndsTheChild) {
  cmd::control::script_default("caffeinate", running());
  StandardSleepGuard guard;
  ASSERT_TRUE(guard.activate(settings_).ok());

  guard.deactivate();
  EXPECT_TRUE(power::control::held_assertions().empty());
  EXPECT_EQ(cmd::control::running_children(), 0u);
  EXPECT_EQ(cmd::control::killed_pids().size(), 1u);

  // A later lock starts a fresh child.
  ASSERT_TRUE(guard.activate(settings_).ok());
  EXPECT_EQ(runs_of("/usr/bin/caffeinate"), 2u);
  EXPECT_EQ(cmd::control::running_children(), 1u);
}

TEST_F(StandardSleepGuardTest, DeactivateWithoutActivationIsHarmless) {
  StandardSleepGuard guard;
  guard.deactivate();
  guard.deactivate();
  EXPECT_TRUE(cmd::control::invocations().empty());
  EXPECT_TRUE(power::control::held_assertions().empty());
}

TEST_F(StandardSleepGuardTest, ACaffeinateThatCannotStartIsLeftOut) {
  // Nothing scripted: the program cannot be started.
  StandardSleepGuard guard;
  auto r = guard.activate(settings_);
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(r.value());
  EXPECT_EQ(power::control::held_assertions().size(), 2u);
  // Retried at the next activation, since no child is kept.
  cmd::control::script_default("caffeinate", running());
  ASSERT_TRUE(guard.activate(settings_).ok());
  EXPECT_EQ(cmd::control::running_children(), 1u);
  guard.deactivate();
  EXPECT_EQ(cmd::control::running_children(), 0u);
}

TEST_F(StandardSleepGuardTest, DroppingTheGuardEndsItsChild) {
  cmd::control::script_default("caffeinate", running());
  {
    StandardSleepGuard guard;
    ASSERT_TRUE(guard.activate(settings_).ok());
  }
  EXPECT_EQ(cmd::control::running_children(), 0u);
}

TEST_F(StandardSleepGuardTest, FixedValuesAndSetting) {
  StandardSleepGuard guard;
  EXPECT_EQ(guard.id(), "core.standard_sleep_guard");
  EXPECT_EQ(guard.display_name(), Text("backend:plugin.sleepGuard"));
  EXPECT_EQ(guard.source(), "core");
  EXPECT_FALSE(guard.capability_snapshot());
  EXPECT_TRUE(guard.should_activate(settings_));  // on by default
  settings_.power.prevent_idle_sleep = false;
  EXPECT_FALSE(guard.should_activate(settings_));
}

}  // namespace
}  // namespace curtain_core::core_impl::sleep_guard
