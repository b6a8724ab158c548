// The core password strategy in normal and blind mode: what each key does
// to the buffer and which outcome it answers.
#include "core/core_impl/password_unlock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/models/secrets.h"

namespace curtain_core::core_impl::password_unlock {
namespace {

using traits::UnlockOutcome;

UnlockOutcome progress() {
  return UnlockOutcome::progress();
}
UnlockOutcome ignored() {
  return UnlockOutcome::ignored();
}
UnlockOutcome show() {
  return UnlockOutcome::prompt(true);
}
UnlockOutcome hide() {
  return UnlockOutcome::prompt(false);
}
UnlockOutcome failed() {
  return UnlockOutcome::failed(Text("backend:password.wrong"));
}
UnlockOutcome unlocked() {
  return UnlockOutcome::unlocked(Text("backend:method.password"));
}

struct Key {
  std::string code;
  std::string text;
  UnlockOutcome expected;
  std::size_t buffer_after;
};

// A letter key: its code and the character it types.
Key ch(const std::string& text, UnlockOutcome expected, std::size_t buffer_after) {
  return {"KeyX", text, std::move(expected), buffer_after};
}

struct KeyCase {
  std::string name;
  bool blind;
  std::string password;
  std::vector<Key> keys;
};

class PasswordStrategyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PasswordStrategyTest, KeysInOrder) {
  const KeyCase& c = GetParam();
  models::CurtainSettings settings;
  settings.unlock.stealth_blind_pin = c.blind;
  const std::string hash = c.password.empty() ? "" : models::secrets::hash_secret(c.password);
  const traits::UnlockContext context{settings, hash};

  PasswordUnlockStrategy strategy;
  for (std::size_t i = 0; i < c.keys.size(); ++i) {
    const Key& k = c.keys[i];
    EXPECT_EQ(strategy.on_key_input(k.code, k.text, context), k.expected)
        << "key " << i << " (" << k.code << ")";
    EXPECT_EQ(strategy.password_buffer_len(), k.buffer_after) << "key " << i;
  }
}

const std::string kEmoji = "\xF0\x9F\x98\x80";  // 4 bytes
const std::string kEAcute = "\xC3\xA9";         // 2 bytes

INSTANTIATE_TEST_SUITE_P(
    NormalMode, PasswordStrategyTest,
    ::testing::Values(
        KeyCase{
            "EnterAndSpaceOnAnEmptyBufferShowTheBox",
            false,
            "abcd",
            {{"Enter", "", show(), 0}, {"NumpadEnter", "", show(), 0}, {"Space", " ", show(), 0}}},
        KeyCase{"TypedThenEnterUnlocks",
                false,
                "abcd",
                {ch("a", progress(), 1),
                 ch("b", progress(), 2),
                 ch("c", progress(), 3),
                 ch("d", progress(), 4),
                 {"NumpadEnter", "", unlocked(), 0}}},
        KeyCase{"WrongThenEnterFailsAndEmptiesTheBuffer",
                false,
                "abcd",
                {ch("a", progress(), 1),
                 ch("x", progress(), 2),
                 {"Enter", "", failed(), 0},
                 {"Enter", "", show(), 0}}},
        KeyCase{"SpaceAfterCharactersIsACharacter",
                false,
                "ab cd",
                {ch("a", progress(), 1),
                 ch("b", progress(), 2),
                 {"Space", " ", progress(), 3},
                 ch("c", progress(), 4),
                 ch("d", progress(), 5),
                 {"Enter", "", unlocked(), 0}}},
        KeyCase{"TypedTextIsNotTrimmed",
                false,
                "abcd",
                {ch("a", progress(), 1),
                 ch("b", progress(), 2),
                 ch("c", progress(), 3),
                 ch("d", progress(), 4),
                 {"Space", " ", progress(), 5},
                 {"Enter", "", failed(), 0}}},
        KeyCase{"EscapeEmptiesAndHides",
                false,
                "abcd",
                {ch("a", progress(), 1), {"Escape", "", hide(), 0}, {"Escape", "", hide(), 0}}},
        KeyCase{"BackspaceRemovesOneCharacter",
                false,
                "abcd",
                {{"Backspace", "", progress(), 0},
                 ch("a", progress(), 1),
                 ch("x", progress(), 2),
                 {"Backspace", "", progress(), 1},
                 ch("b", progress(), 2),
                 ch("c", progress(), 3),
                 ch("d", progress(), 4),
                 {"Enter", "", unlocked(), 0}}},
        KeyCase{"BackspaceRemovesAWholeMultiByteCharacter",
                false,
                "a" + kEAcute,
                {ch("a", progress(), 1),
                 ch(kEmoji, progress(), 5),
                 {"Backspace", "", progress(), 1},
                 ch(kEAcute, progress(), 3),
                 ch(kEmoji, progress(), 7),
                 {"Backspace", "", progress(), 3},
                 {"Enter", "", unlocked(), 0}}},
        KeyCase{"KeysWithoutPrintableTextAreIgnored",
                false,
                "abcd",
                {{"Tab", "\t", ignored(), 0},
                 {"ArrowLeft", "", ignored(), 0},
                 {"F5", "", ignored(), 0},
                 {"Delete", "\x7F", ignored(), 0},
                 {"KeyX", "\xC2\x80", ignored(), 0},  // U+0080
                 {"KeyX", "\xC2\x9F", ignored(), 0},  // U+009F
                 {"KeyX", "\xFF\xFE", ignored(), 0},  // not UTF-8
                 {"KeyX", "\x1B", ignored(), 0}}},
        KeyCase{"ControlCharactersAreFilteredOutOfText",
                false,
                "a"
                "\xC2\xA0"
                "b",  // with a no-break space (U+00A0)
                {ch("a\t\r", progress(), 1),
                 ch("\xC2\xA0", progress(), 3),
                 ch("\xC2\x85"
                    "b\x7F",
                    progress(), 4),
                 {"Enter", "", unlocked(), 0}}},
        KeyCase{"NoPasswordNeverMatches",
                false,
                "",
                {ch("a", progress(), 1), {"Enter", "", failed(), 0}}}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    BlindMode, PasswordStrategyTest,
    ::testing::Values(KeyCase{"FourCharacterPasswordOpensOnTheFourthCharacter",
                              true,
                              "abcd",
                              {ch("a", progress(), 1), ch("b", progress(), 2),
                               ch("c", progress(), 3), ch("d", unlocked(), 0)}},
                      KeyCase{
                          "FiveCharacterPasswordMissesAtFourThenOpens",
                          true,
                          "abcde",
                          {ch("a", progress(), 1), ch("b", progress(), 2), ch("c", progress(), 3),
                           ch("d", progress(), 4), ch("e", unlocked(), 0)}},
                      KeyCase{"EscapeBeforeAnyComparisonCountsNothing",
                              true,
                              "abcd",
                              {ch("x", progress(), 1),
                               ch("y", progress(), 2),
                               ch("z", progress(), 3),
                               {"Escape", "", hide(), 0}}},
                      KeyCase{"BackspaceAfterAMissFailsOnce",
                              true,
                              "abcd",
                              {ch("v", progress(), 1),
                               ch("w", progress(), 2),
                               ch("x", progress(), 3),
                               ch("y", progress(), 4),
                               ch("z", progress(), 5),
                               {"Backspace", "", failed(), 4},
                               {"Backspace", "", progress(), 3}}},
                      KeyCase{"EscapeAfterAMissFailsOnce",
                              true,
                              "abcd",
                              {ch("w", progress(), 1),
                               ch("x", progress(), 2),
                               ch("y", progress(), 3),
                               ch("z", progress(), 4),
                               {"Escape", "", failed(), 0},
                               {"Escape", "", hide(), 0}}},
                      KeyCase{"EnterAfterAMissComparesOnceAndForgetsTheMiss",
                              true,
                              "abcd",
                              {ch("w", progress(), 1),
                               ch("x", progress(), 2),
                               ch("y", progress(), 3),
                               ch("z", progress(), 4),
                               {"Enter", "", failed(), 0},
                               {"Escape", "", hide(), 0}}},
                      KeyCase{"MultiByteCharactersCountInBytes",
                              true,
                              kEmoji + "a",
                              {ch(kEmoji, progress(), 4), ch("a", unlocked(), 0)}},
                      KeyCase{"SpaceStillShowsTheBoxWhenEmpty",
                              true,
                              "abcd",
                              {{"Space", " ", show(), 0}, {"Enter", "", show(), 0}}}),
    [](const auto& info) { return info.param.name; });

class PasswordLimitTest : public ::testing::Test {
 protected:
  models::CurtainSettings settings_;
  std::string hash_ = models::secrets::hash_secret(std::string(32, 'a'));
  PasswordUnlockStrategy strategy_;
  traits::UnlockOutcome type(const std::string& text) {
    return strategy_.on_key_input("KeyA", text, {settings_, hash_});
  }
};

TEST_F(PasswordLimitTest, ThirtyTwoBytesFitAndUnlock) {
  settings_.unlock.stealth_blind_pin = false;
  for (int i = 0; i < 32; ++i) ASSERT_EQ(type("a"), progress()) << i;
  EXPECT_EQ(strategy_.password_buffer_len(), 32u);
  EXPECT_EQ(strategy_.on_key_input("Enter", "", {settings_, hash_}), unlocked());
}

TEST_F(PasswordLimitTest, TheThirtyThirdByteFailsAndEmptiesTheBuffer) {
  for (bool blind : {false, true}) {
    settings_.unlock.stealth_blind_pin = blind;
    strategy_.reset();
    for (int i = 0; i < 32; ++i) ASSERT_EQ(type("b"), progress()) << i;
    EXPECT_EQ(type("b"), failed()) << blind;
    EXPECT_EQ(strategy_.password_buffer_len(), 0u);
    // The failure forgot the blind miss too.
    EXPECT_EQ(strategy_.on_key_input("Escape", "", {settings_, hash_}), hide());
  }
}

TEST_F(PasswordLimitTest, AMultiByteCharacterThatCrossesTheLimitFails) {
  settings_.unlock.stealth_blind_pin = false;
  for (int i = 0; i < 31; ++i) ASSERT_EQ(type("a"), progress());
  EXPECT_EQ(type(kEAcute), failed());
  EXPECT_EQ(strategy_.password_buffer_len(), 0u);
}

TEST(PasswordStrategyIdentityTest, FixedValuesAndSettings) {
  PasswordUnlockStrategy strategy;
  EXPECT_EQ(strategy.id(), "core.password_unlock");
  EXPECT_EQ(strategy.display_name(), Text("backend:plugin.password"));
  EXPECT_EQ(strategy.source(), "core");
  EXPECT_FALSE(strategy.needs_pointer());
  EXPECT_TRUE(strategy.required_screens({}).empty());
  EXPECT_EQ(strategy.password_buffer_len(), 0u);  // reported even when empty

  models::CurtainSettings settings;
  settings.unlock.pin_enabled = true;
  EXPECT_TRUE(strategy.is_enabled(settings));
  settings.unlock.pin_enabled = false;
  EXPECT_FALSE(strategy.is_enabled(settings));
}

TEST(PasswordStrategyIdentityTest, ResetForgetsTheBufferAndTheBlindMiss) {
  models::CurtainSettings settings;
  settings.unlock.stealth_blind_pin = true;
  const std::string hash = models::secrets::hash_secret("abcd");
  PasswordUnlockStrategy strategy;
  for (const char* c : {"w", "x", "y", "z"})
    (void)strategy.on_key_input("KeyX", c, {settings, hash});
  strategy.reset();
  EXPECT_EQ(strategy.password_buffer_len(), 0u);
  EXPECT_EQ(strategy.on_key_input("Backspace", "", {settings, hash}), progress());
}

TEST(PrintableCharactersTest, KeepsOnlyPrintableCodePoints) {
  EXPECT_EQ(printable_characters("a b~"), "a b~");
  EXPECT_EQ(printable_characters("\x1F\x20\x7E\x7F"), " ~");
  EXPECT_EQ(printable_characters("\xC2\x9F\xC2\xA0"), "\xC2\xA0");
  EXPECT_EQ(printable_characters("\xE4\xBD\xA0\xE5\xA5\xBD"), "\xE4\xBD\xA0\xE5\xA5\xBD");
  EXPECT_EQ(printable_characters("a\xC3("), "a(");  // a cut sequence is dropped
}

}  // namespace
}  // namespace curtain_core::core_impl::password_unlock
