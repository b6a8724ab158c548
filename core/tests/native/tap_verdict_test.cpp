// Which posting processes pass the tap: the tag, hardware input, the own
// process, input-device utilities, the whitelist in strict and non-strict
// mode, and the verdict cache in front of the path lookup.
#include <string>

#include "macsim/processes.h"
#include "native_test_support.h"

namespace native_test {
namespace {

namespace proc = macsim::processes;

constexpr std::int32_t kOwnPid = 777;
constexpr std::int32_t kOtherPid = 4321;

enum class Outcome { kAgentPass, kDroppedSilently, kPhysical };

struct VerdictCase {
  const char* label;
  bool strict;
  const char* whitelist;  // null: keep the default list
  std::int64_t pid;
  const char* path;  // null: the path cannot be read
  bool tagged;       // carries the application's own source tag
  Outcome outcome;
  const char* agent_name;  // for kAgentPass
};

class TapVerdictTest : public NativeTest, public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(TapVerdictTest, DecidesByPosterAndList) {
  const VerdictCase& c = GetParam();
  use_recorder_a();
  proc::control::set_own_pid(kOwnPid);
  hush_macos_set_agent_whitelist(c.strict ? 1 : 0, c.whitelist);
  if (c.path) proc::control::set_path(static_cast<std::int32_t>(c.pid), c.path);

  auto event = key_down(0, u"a", 0, c.pid);
  if (c.tagged) event.source_user_data = hush_macos_own_source_tag();
  const bool passed = decide(event);

  switch (c.outcome) {
    case Outcome::kAgentPass: {
      EXPECT_TRUE(passed);
      const AgentReport expected{macsim::events::kKeyDown, static_cast<std::int32_t>(c.pid),
                                 c.agent_name};
      EXPECT_EQ(RecorderA::agents(), std::vector<AgentReport>{expected});
      EXPECT_TRUE(RecorderA::physical().empty());
      break;
    }
    case Outcome::kDroppedSilently:
      EXPECT_FALSE(passed);
      EXPECT_TRUE(RecorderA::agents().empty());
      EXPECT_TRUE(RecorderA::physical().empty());
      break;
    case Outcome::kPhysical:
      EXPECT_FALSE(passed);
      EXPECT_TRUE(RecorderA::agents().empty());
      EXPECT_EQ(RecorderA::physical(),
                (std::vector<PhysicalReport>{{HUSH_INPUT_KEY_DOWN, 0, 0, 0, "a", 0, 0}}));
      break;
  }
}

const std::string kLongClaude = std::string(90, 'a') + "claude";

INSTANTIATE_TEST_SUITE_P(
    Verdicts, TapVerdictTest,
    ::testing::Values(
        VerdictCase{"tagged_event_of_unknown_process", true, "", kOtherPid, nullptr, true,
                    Outcome::kAgentPass, "hush-tagged"},
        VerdictCase{"tagged_event_without_process", true, "", 0, nullptr, true, Outcome::kAgentPass,
                    "hush-tagged"},
        VerdictCase{"pid_zero_is_hardware", true, nullptr, 0, nullptr, false, Outcome::kPhysical,
                    nullptr},
        VerdictCase{"negative_pid_is_hardware", false, nullptr, -1, nullptr, false,
                    Outcome::kPhysical, nullptr},
        VerdictCase{"own_pid_strict", true, "", kOwnPid, "/Applications/HushCurtain", false,
                    Outcome::kAgentPass, "curtain-self"},
        VerdictCase{"own_pid_non_strict", false, "", kOwnPid, nullptr, false, Outcome::kAgentPass,
                    "curtain-self"},
        VerdictCase{"whitelisted_default_entry", true, nullptr, kOtherPid,
                    "/Applications/Cursor.app/Contents/MacOS/Cursor", false, Outcome::kAgentPass,
                    "cursor"},
        VerdictCase{"entry_is_substring_of_versioned_name", true, "node", kOtherPid,
                    "/usr/local/bin/node22", false, Outcome::kAgentPass, "node22"},
        VerdictCase{"leading_blank_and_capitals", true, "vim, Claude", kOtherPid,
                    "/opt/tools/claude-2.1", false, Outcome::kAgentPass, "claude-2.1"},
        VerdictCase{"entry_ends_at_first_blank", true, "node js", kOtherPid, "/bin/node", false,
                    Outcome::kAgentPass, "node"},
        VerdictCase{"not_whitelisted_strict", true, nullptr, kOtherPid, "/usr/bin/vim", false,
                    Outcome::kDroppedSilently, nullptr},
        VerdictCase{"not_whitelisted_non_strict", false, nullptr, kOtherPid, "/usr/bin/vim", false,
                    Outcome::kAgentPass, "vim"},
        VerdictCase{"strict_with_empty_list", true, "", kOtherPid, "/usr/local/bin/claude", false,
                    Outcome::kDroppedSilently, nullptr},
        VerdictCase{"device_word_before_whitelist", true, "karabiner", kOtherPid,
                    "/Library/Karabiner/karabiner_grabber", false, Outcome::kPhysical, nullptr},
        VerdictCase{"whitelisted_name_with_device_word", true, "claude", kOtherPid,
                    "/usr/local/bin/claude-hid-bridge", false, Outcome::kPhysical, nullptr},
        VerdictCase{"device_word_non_strict", false, "", kOtherPid,
                    "/Applications/BetterTouchTool.app/Contents/MacOS/BetterTouchTool", false,
                    Outcome::kPhysical, nullptr},
        VerdictCase{"strict_empty_list_device_word", true, "", kOtherPid, "/usr/bin/steermouse",
                    false, Outcome::kPhysical, nullptr},
        VerdictCase{"unreadable_path_strict", true, nullptr, kOtherPid, nullptr, false,
                    Outcome::kDroppedSilently, nullptr},
        VerdictCase{"unreadable_path_non_strict", false, nullptr, kOtherPid, nullptr, false,
                    Outcome::kAgentPass, "unknown"},
        VerdictCase{"path_without_slash", true, "python", kOtherPid, "Python3", false,
                    Outcome::kAgentPass, "python3"}),
    [](const ::testing::TestParamInfo<VerdictCase>& info) { return info.param.label; });

TEST_F(TapVerdictTest, LongNameMatchesBeyondTheReportedPart) {
  // The name is classified on its first 127 characters, reported on 63.
  use_recorder_a();
  hush_macos_set_agent_whitelist(1, "claude");
  proc::control::set_path(kOtherPid, "/opt/" + kLongClaude);
  EXPECT_TRUE(decide(key_down(0, u"", 0, kOtherPid)));
  ASSERT_EQ(RecorderA::agents().size(), 1u);
  EXPECT_EQ(RecorderA::agents()[0].name, kLongClaude.substr(0, 63));
}

TEST_F(TapVerdictTest, TagIsDrawnOnceAndNeverZero) {
  EXPECT_NE(hush_macos_own_source_tag(), 0u);
  EXPECT_EQ(hush_macos_own_source_tag(), hush_macos_own_source_tag());
}

TEST_F(TapVerdictTest, UntaggedUserDataDoesNotPass) {
  use_recorder_a();
  hush_macos_set_agent_whitelist(1, "");
  proc::control::set_path(kOtherPid, "/usr/bin/vim");
  auto event = key_down(0, u"", 0, kOtherPid);
  event.source_user_data = static_cast<std::int64_t>(hush_macos_own_source_tag()) + 1;
  EXPECT_FALSE(decide(event));
  // The tag compares as a 64-bit number: high bits set do not match.
  event.source_user_data = static_cast<std::int64_t>(hush_macos_own_source_tag()) | (1ll << 40);
  EXPECT_FALSE(decide(event));
}

class VerdictCacheTest : public NativeTest {};

TEST_F(VerdictCacheTest, SecondEventOfAProcessNeedsNoLookup) {
  use_recorder_a();
  hush_macos_set_agent_whitelist(1, "claude");
  proc::control::set_path(kOtherPid, "/usr/local/bin/claude");
  EXPECT_TRUE(decide(key_down(0, u"", 0, kOtherPid)));
  EXPECT_TRUE(decide(key_down(1, u"", 0, kOtherPid)));
  EXPECT_EQ(proc::control::path_lookups(), 1u);
  // The cached verdict carries the name for the report.
  EXPECT_EQ(RecorderA::agents().back().name, "claude");
}

TEST_F(VerdictCacheTest, AnyWhitelistPushEmptiesTheCache) {
  use_recorder_a();
  hush_macos_set_agent_whitelist(1, "claude");
  proc::control::set_path(kOtherPid, "/usr/bin/vim");
  EXPECT_FALSE(decide(key_down(0, u"", 0, kOtherPid)));
  EXPECT_EQ(proc::control::path_lookups(), 1u);

  // A null list keeps "claude" but changes the flag and clears the verdicts.
  hush_macos_set_agent_whitelist(0, nullptr);
  EXPECT_TRUE(decide(key_down(0, u"", 0, kOtherPid)));
  EXPECT_EQ(proc::control::path_lookups(), 2u);

  hush_macos_set_agent_whitelist(1, nullptr);
  proc::control::set_path(kOtherPid + 1, "/usr/local/bin/claude");
  EXPECT_TRUE(decide(key_down(0, u"", 0, kOtherPid + 1)));  // the old list is still there
}

TEST_F(VerdictCacheTest, ThirtyThirdProcessReusesTheOldestSlot) {
  use_recorder_a();
  hush_macos_set_agent_whitelist(1, "agent");
  constexpr std::int32_t kFirst = 1001;
  for (std::int32_t i = 0; i < 33; ++i) {
    proc::control::set_path(kFirst + i, "/bin/agent-" + std::to_string(i));
    EXPECT_TRUE(decide(key_down(0, u"", 0, kFirst + i)));
  }
  EXPECT_EQ(proc::control::path_lookups(), 33u);
  EXPECT_TRUE(decide(key_down(0, u"", 0, kFirst + 1)));  // slot 1 still holds it
  EXPECT_EQ(proc::control::path_lookups(), 33u);
  EXPECT_TRUE(decide(key_down(0, u"", 0, kFirst)));  // slot 0 went to the 33rd
  EXPECT_EQ(proc::control::path_lookups(), 34u);
}

TEST_F(VerdictCacheTest, PushedListIsCutAt2047Bytes) {
  use_recorder_a();
  // The entry "zed" starts at byte 2046, so only "z" survives the cut.
  std::string list(2045, 'x');
  list += ",zed";
  hush_macos_set_agent_whitelist(1, list.c_str());
  proc::control::set_path(kOtherPid, "/bin/z");
  EXPECT_TRUE(decide(key_down(0, u"", 0, kOtherPid)));
  proc::control::set_path(kOtherPid + 1, "/bin/ed");
  EXPECT_FALSE(decide(key_down(0, u"", 0, kOtherPid + 1)));
}

TEST_F(VerdictCacheTest, AnyNonZeroStrictFlagIsStrict) {
  use_recorder_a();
  hush_macos_set_agent_whitelist(2, "");
  proc::control::set_path(kOtherPid, "/usr/bin/vim");
  EXPECT_FALSE(decide(key_down(0, u"", 0, kOtherPid)));
}

}  // namespace
}  // namespace native_test
