// The helpers for the tap's callers: key-code names, the whitelist push from
// a list of names, and one agent report per passed agent event.
#include "core/native/tap_bridge.h"
#include "macsim/processes.h"
#include "native_test_support.h"

namespace native_test {
namespace {

using curtain_native::macos_key_code_to_dom;
using curtain_native::push_agent_whitelist;

TEST(KeyCodeTableTest, NamesFollowTheAnsiLayout) {
  const std::vector<std::pair<std::int32_t, const char*>> table = {
      {0, "KeyA"},
      {1, "KeyS"},
      {9, "KeyV"},
      {10, "KeyCode10"},
      {11, "KeyB"},
      {17, "KeyT"},
      {18, "Digit1"},
      {21, "Digit4"},
      {22, "Digit6"},
      {23, "Digit5"},
      {24, "KeyCode24"},
      {25, "Digit9"},
      {26, "Digit7"},
      {27, "KeyCode27"},
      {28, "Digit8"},
      {29, "Digit0"},
      {30, "KeyCode30"},
      {31, "KeyO"},
      {32, "KeyU"},
      {33, "KeyCode33"},
      {34, "KeyI"},
      {35, "KeyP"},
      {36, "Enter"},
      {37, "KeyL"},
      {38, "KeyJ"},
      {39, "KeyCode39"},
      {40, "KeyK"},
      {45, "KeyN"},
      {46, "KeyM"},
      {48, "Tab"},
      {49, "Space"},
      {50, "KeyCode50"},
      {51, "Backspace"},
      {53, "Escape"},
      {76, "NumpadEnter"},
      {122, "KeyCode122"},
      {123, "ArrowLeft"},
      {124, "ArrowRight"},
      {125, "ArrowDown"},
      {126, "ArrowUp"},
      {127, "KeyCode127"},
      {-5, "KeyCode-5"},
      {65535, "KeyCode65535"},
  };
  for (const auto& [code, name] : table) {
    EXPECT_EQ(macos_key_code_to_dom(code), name) << "code " << code;
  }
}

class WhitelistPushTest : public NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    use_recorder_a();
    macsim::processes::control::set_path(10, "/usr/bin/vim");
    macsim::processes::control::set_path(11, "/usr/local/bin/claude");
  }
  static bool passes(std::int32_t pid) { return decide(key_down(0, u"", 0, pid)); }
};

TEST_F(WhitelistPushTest, NamesAreJoinedAndPushed) {
  EXPECT_TRUE(push_agent_whitelist(true, {"emacs", "vim"}));
  EXPECT_TRUE(passes(10));
  EXPECT_FALSE(passes(11));
}

TEST_F(WhitelistPushTest, NoNamesInStrictModeDropsEveryOtherProcess) {
  EXPECT_TRUE(push_agent_whitelist(true, {}));
  EXPECT_FALSE(passes(10));
  EXPECT_FALSE(passes(11));
}

TEST_F(WhitelistPushTest, NameWithZeroCharacterIsNotPushed) {
  ASSERT_TRUE(push_agent_whitelist(true, {"vim"}));
  EXPECT_FALSE(push_agent_whitelist(false, {"claude", std::string("ba\0d", 4)}));
  // The previous list and flag stay: strict, vim only.
  EXPECT_TRUE(passes(10));
  EXPECT_FALSE(passes(11));
}

TEST_F(WhitelistPushTest, EachPassedAgentEventIsReportedOnce) {
  ASSERT_TRUE(push_agent_whitelist(true, {"claude"}));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(passes(11));
  EXPECT_FALSE(passes(10));           // blocked: no report
  EXPECT_FALSE(decide(key_down(0)));  // hardware: a physical report, no agent report
  EXPECT_EQ(RecorderA::agents().size(), 3u);
}

}  // namespace
}  // namespace native_test
