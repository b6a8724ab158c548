#include "macsim/touch_id.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "macsim/world.h"

namespace macsim {
namespace {

namespace tid = touch_id;

class TouchIdWorldTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
};

TEST_F(TouchIdWorldTest, ReleasedContextCancelsItsEvaluation) {
  tid::control::set_can_evaluate(true);
  bool success = true;
  std::string description;
  {
    auto context = tid::AuthContext::create();
    context->evaluate_policy(tid::kPolicyDeviceOwnerAuthenticationWithBiometrics, "why",
                             [&](bool ok, const tid::Error& e) {
                               success = ok;
                               description = e.value_or("<none>");
                             });
  }
  const auto prompts = tid::control::pending_prompts();
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0].reason, "why");
  ASSERT_TRUE(tid::control::answer(prompts[0].id, true));
  EXPECT_FALSE(success);
  EXPECT_EQ(description, tid::kInvalidatedDescription);
  EXPECT_FALSE(tid::control::answer(prompts[0].id, true));  // answered once only
}

TEST_F(TouchIdWorldTest, PolicyThatCannotBeEvaluatedIsAnsweredOnASystemThread) {
  tid::control::set_can_evaluate(false, std::string("No biometry"));
  auto context = tid::AuthContext::create();
  tid::Error check;
  EXPECT_FALSE(context->can_evaluate_policy(1, &check));
  EXPECT_EQ(check, std::optional<std::string>("No biometry"));
  std::promise<std::thread::id> replied;
  context->evaluate_policy(
      1, "why", [&](bool, const tid::Error&) { replied.set_value(std::this_thread::get_id()); });
  EXPECT_NE(replied.get_future().get(), std::this_thread::get_id());
  EXPECT_TRUE(tid::control::pending_prompts().empty());
}

TEST_F(TouchIdWorldTest, ResetDropsUnansweredPrompts) {
  tid::control::set_can_evaluate(true);
  auto context = tid::AuthContext::create();
  bool called = false;
  context->evaluate_policy(1, "why", [&](bool, const tid::Error&) { called = true; });
  reset();
  EXPECT_TRUE(tid::control::pending_prompts().empty());
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace macsim
