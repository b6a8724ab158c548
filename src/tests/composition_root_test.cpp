// The composition root's builder and the context thread.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "models/temp_home.h"
#include "src/app_context.h"
#include "src/lib.h"
#include "src/own_stack_thread.h"

namespace apex_test {
namespace {

namespace apex = hushcurtain_apex_lib;

class CompositionRootTest : public curtain_core::testing::TempHome {};

TEST_F(CompositionRootTest, TheEditionsIdentityFileNamesAndPort) {
  auto builder = apex::make_runtime_builder();
  EXPECT_EQ(builder.app_id, "hushcurtain-apex");
  EXPECT_EQ(builder.product_name, "HushCurtain Apex");
  EXPECT_EQ(builder.config_file_name, "config-apex.json");
  EXPECT_EQ(builder.bridge_file_name, "bridge-apex.json");
  EXPECT_EQ(builder.preferred_bridge_port, 47832);
  // The core's objects come first; the edition's join behind (strategies)
  // and in front (providers) of them.
  ASSERT_FALSE(builder.unlock_strategies().empty());
  EXPECT_EQ(builder.unlock_strategies().front()->id(), "core.password_unlock");
  ASSERT_FALSE(builder.content_providers().empty());
  EXPECT_EQ(builder.content_providers().back()->id(), "core.unified_curtain_content");
}

TEST(OwnStackThreadTest, RunsOnAJoinedThreadWithTheAskedStack) {
  std::size_t stack = 0;
  std::thread::id ran_on;
  const bool ran = apex::run_joined_with_stack(apex::kContextStackBytes, [&] {
    pthread_attr_t attr;
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
    ASSERT_EQ(pthread_attr_getstacksize(&attr, &stack), 0);
    pthread_attr_destroy(&attr);
    ran_on = std::this_thread::get_id();
  });
  ASSERT_TRUE(ran);
  EXPECT_EQ(stack, 8u * 1024 * 1024);
  EXPECT_NE(ran_on, std::this_thread::get_id());
}

TEST(OwnStackThreadTest, AStackTheSystemRefusesStartsNothing) {
  std::atomic<bool> ran{false};
  EXPECT_FALSE(apex::run_joined_with_stack(1, [&] { ran = true; }));
  EXPECT_FALSE(ran.load());
}

deskapp::Context failing_context() {
  throw std::runtime_error("no memory left");
}
deskapp::Context small_context() {
  deskapp::Context context;
  context.package.product_name = "Small";
  return context;
}

TEST(ContextCreationTest, TheFactorysContextComesBack) {
  EXPECT_EQ(apex::create_context_on_own_thread(&small_context).package.product_name, "Small");
}

TEST(ContextCreationDeathTest, AFailureInsideTheThreadEndsTheProcessWith101) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(apex::create_context_on_own_thread(&failing_context), ::testing::ExitedWithCode(101),
              "the generated application context panicked during its creation");
}

}  // namespace
}  // namespace apex_test
