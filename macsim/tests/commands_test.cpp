#include "macsim/commands.h"

#include <gtest/gtest.h>

#include "macsim/world.h"

namespace macsim {
namespace {

namespace cmd = commands;

class CommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
};

TEST_F(CommandsTest, UnscriptedProgramFailsToStartAndIsStillRecorded) {
  const auto result = cmd::run({"pmset", "-g"});
  EXPECT_FALSE(result.started());
  EXPECT_EQ(*result.spawn_error, "No such file or directory");
  const auto spawned = cmd::spawn({"caffeinate", "-diu"});
  EXPECT_FALSE(spawned.child.has_value());
  EXPECT_FALSE(spawned.error.empty());
  const auto calls = cmd::control::invocations();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].argv, (std::vector<std::string>{"pmset", "-g"}));
  EXPECT_FALSE(calls[0].spawned);
  EXPECT_TRUE(calls[1].spawned);
}

TEST_F(CommandsTest, OneShotAnswersComeFirstThenTheDefault) {
  cmd::control::Response refused;
  refused.exit_status = 1;
  refused.stderr_text = "User canceled. (-128)\n";
  cmd::control::script("osascript", refused);
  cmd::control::Response ok;
  ok.stdout_text = " SleepDisabled\t\t1\n";
  cmd::control::script_default("/usr/bin/osascript", ok);

  const std::vector<std::string> argv = {"osascript", "-e", "do shell script \"x\""};
  const auto first = cmd::run(argv);
  EXPECT_EQ(first.exit_status, 1);
  EXPECT_EQ(first.stderr_text, "User canceled. (-128)\n");
  // The default is keyed by the full path; a run by that path finds it.
  const auto second = cmd::run({"/usr/bin/osascript", "-e", "y"});
  EXPECT_EQ(second.exit_status, 0);
  EXPECT_EQ(second.stdout_text, " SleepDisabled\t\t1\n");
  EXPECT_EQ(cmd::control::invocations()[0].argv, argv);  // exactly as given
}

TEST_F(CommandsTest, ProgramIsMatchedByItsLastPathComponent) {
  cmd::control::Response ok;
  ok.stdout_text = "out";
  cmd::control::script("pmset", ok);
  EXPECT_EQ(cmd::run({"/usr/bin/pmset", "-g"}).stdout_text, "out");
}

TEST_F(CommandsTest, SpawnedChildRunsUntilKilled) {
  cmd::control::Response running;
  running.keeps_running = true;
  cmd::control::script("caffeinate", running);
  auto spawned = cmd::spawn({"caffeinate", "-diu", "-w", "42"});
  ASSERT_TRUE(spawned.child.has_value());
  EXPECT_NE(spawned.child->pid(), 0u);
  EXPECT_EQ(cmd::control::running_children(), 1u);
  EXPECT_TRUE(spawned.child->kill());
  EXPECT_FALSE(spawned.child->kill());  // already ended
  EXPECT_EQ(spawned.child->wait(), std::nullopt);
  EXPECT_EQ(cmd::control::running_children(), 0u);
  EXPECT_EQ(cmd::control::killed_pids(), std::vector<std::uint32_t>{spawned.child->pid()});
}

TEST_F(CommandsTest, ChildThatExitsAtOnceGivesItsStatus) {
  cmd::control::Response exits;
  exits.exit_status = 3;
  cmd::control::script("caffeinate", exits);
  auto spawned = cmd::spawn({"caffeinate"});
  ASSERT_TRUE(spawned.child.has_value());
  EXPECT_EQ(spawned.child->wait(), 3);
  EXPECT_FALSE(spawned.child->kill());
}

}  // namespace
}  // namespace macsim
