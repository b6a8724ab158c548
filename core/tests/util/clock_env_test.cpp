#include <gtest/gtest.h>

#include "core/util/clock.h"
#include "core/util/env.h"

namespace curtain_core::util {
namespace {

TEST(Clock, FakeSourceReplacesBothClocks) {
  FakeClock fake(5000);
  {
    ScopedClockSource use(fake);
    EXPECT_EQ(now_ms(), 5000u);
    auto t0 = monotonic_now();
    fake.advance(std::chrono::milliseconds(250));
    EXPECT_EQ(now_ms(), 5250u);
    EXPECT_EQ(monotonic_now() - t0, std::chrono::milliseconds(250));
    fake.set_wall_ms(-1);
    EXPECT_EQ(now_ms(), 0u);  // before the epoch
  }
  EXPECT_GT(now_ms(), 1'600'000'000'000u);  // the system clock again
}

TEST(Env, FakeEnvironmentIsInstalledForItsScope) {
  FakeEnv fake;
  fake.set_var("HOME", "/nowhere").set_temp_dir("/t").set_effective_uid(4242);
  {
    ScopedEnv use(fake);
    EXPECT_EQ(env().get_var("HOME"), "/nowhere");
    EXPECT_EQ(env().get_var("USERPROFILE"), std::nullopt);
    EXPECT_EQ(env().temp_dir(), "/t");
    EXPECT_EQ(env().effective_uid(), 4242u);
  }
  EXPECT_EQ(&env(), &system_env());
}

}  // namespace
}  // namespace curtain_core::util
