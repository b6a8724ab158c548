// Feeding input to the strategies: enabled ones only, in order, until one
// unlocks.
#include "core/engine/extension_walk.h"

#include <gtest/gtest.h>

#include "test_extensions.h"

namespace engine_test {
namespace {

namespace walk = curtain_core::engine::walk;
using traits::UnlockOutcome;

TEST(FeedEnabledTest, WalksEnabledStrategiesUntilOneUnlocks) {
  traits::StrategyList strategies;
  for (const char* id : {"a", "off", "b", "c", "d"}) {
    StrategyShape shape;
    shape.id = id;
    shape.enabled = std::string(id) != "off";
    strategies.push_back(std::make_unique<TestStrategy>(shape, std::make_shared<Probe>()));
  }
  const std::map<std::string, UnlockOutcome> answers = {
      {"a", UnlockOutcome::failed(Text("backend:password.wrong"))},
      {"off", UnlockOutcome::unlocked(Text("backend:method.never"))},
      {"b", UnlockOutcome::progress()},
      {"c", UnlockOutcome::unlocked(Text("backend:method.c"))},
      {"d", UnlockOutcome::unlocked(Text("backend:method.d"))},
  };
  std::vector<std::string> asked;
  std::vector<UnlockOutcome::Kind> seen;
  auto method = walk::feed_enabled(
      strategies, models::CurtainSettings{},
      [&](traits::UnlockStrategy& s) {
        asked.push_back(s.id());
        return answers.at(s.id());
      },
      [&](const UnlockOutcome& o) { seen.push_back(o.kind()); });
  EXPECT_EQ(method, std::optional<Text>(Text("backend:method.c")));
  EXPECT_EQ(asked, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(seen, (std::vector<UnlockOutcome::Kind>{UnlockOutcome::Kind::kFailed,
                                                    UnlockOutcome::Kind::kProgress,
                                                    UnlockOutcome::Kind::kUnlocked}));
}

TEST(FeedEnabledTest, BaseStrategyIgnoresKeysAndClicksAndReportsNothing) {
  StrategyShape shape;
  TestStrategy s(shape, std::make_shared<Probe>());
  const models::CurtainSettings settings;
  const std::string hash;
  const traits::UnlockContext context{settings, hash};
  EXPECT_EQ(s.on_key_input("KeyA", "a", context), UnlockOutcome::ignored());
  EXPECT_EQ(s.on_pointer_click("HW", context, 0.5, 0.5, 100, 100), UnlockOutcome::ignored());
}

}  // namespace
}  // namespace engine_test
