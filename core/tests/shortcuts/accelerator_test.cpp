#include "core/shortcuts/accelerator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using curtain_core::shortcuts::KeyCombination;
using curtain_core::shortcuts::parse;
namespace mods = deskapp::modifiers;

constexpr std::uint8_t kCmdShift = mods::kSuper | mods::kShift;
#if defined(__APPLE__)
constexpr std::uint8_t kCmdOrCtrl = mods::kSuper;
#else
constexpr std::uint8_t kCmdOrCtrl = mods::kControl;
#endif
constexpr std::uint8_t kCmdOrCtrlShift = kCmdOrCtrl | mods::kShift;

struct Good {
  const char* accelerator;
  std::uint8_t mods;
  const char* key;
};

TEST(AcceleratorParse, AcceptsTheGrammarRegardlessOfCaseBlanksAndModifierOrder) {
  const std::vector<Good> cases = {
      {"CommandOrControl+Shift+L", kCmdOrCtrlShift, "KeyL"},
      {"  CommandOrControl+Shift+L  ", kCmdOrCtrlShift, "KeyL"},
      {"commandorcontrol+shift+l", kCmdOrCtrlShift, "KeyL"},
      {"Shift+CommandOrControl+L", kCmdOrCtrlShift, "KeyL"},
      {"Shift + Cmd + l", kCmdShift, "KeyL"},
      {"CommandOrControl+Shift+W", kCmdOrCtrlShift, "KeyW"},
      {"CmdOrCtrl+KeyL", kCmdOrCtrl, "KeyL"},
      {"CommandOrCtrl+CmdOrControl+L", kCmdOrCtrl, "KeyL"},
      {"Super+L", mods::kSuper, "KeyL"},
      {"Command+L", mods::kSuper, "KeyL"},
      {"Ctrl+Alt+Delete", mods::kControl | mods::kAlt, "Delete"},
      {"Control+Option+F12", mods::kControl | mods::kAlt, "F12"},
      {"Alt+7", mods::kAlt, "Digit7"},
      {"Shift+Shift+Digit0", mods::kShift, "Digit0"},
      {"Alt+Space", mods::kAlt, "Space"},
      {"Cmd+Esc", mods::kSuper, "Escape"},
      {"Cmd+Up", mods::kSuper, "ArrowUp"},
      {"Cmd+Num5", mods::kSuper, "Numpad5"},
      {"Cmd+,", mods::kSuper, "Comma"},
      {"F24", 0, "F24"},
  };
  for (const auto& c : cases) {
    auto parsed = parse(c.accelerator);
    ASSERT_TRUE(parsed.ok()) << c.accelerator;
    ASSERT_TRUE(parsed.value().has_value()) << c.accelerator;
    EXPECT_EQ(*parsed.value(), (KeyCombination{c.mods, c.key})) << c.accelerator;
  }
}

TEST(AcceleratorParse, EmptyOrBlankMeansNoShortcut) {
  for (const char* none : {"", "   ", "\t \n"}) {
    auto parsed = parse(none);
    ASSERT_TRUE(parsed.ok()) << '"' << none << '"';
    EXPECT_FALSE(parsed.value().has_value());
  }
}

TEST(AcceleratorParse, RefusesWhatTheGrammarDoesNot) {
  for (const char* bad : {
           "CommandOrControl+Shift+",  // empty last part
           "+L",                       // empty first part
           "Shift++L",                 // empty middle part
           "Shift+ +L",                // blank part
           "CommandOrControl+L+K",     // a second key
           "L+Shift",                  // a modifier after the key
           "CommandOrControl+Shift",   // no key
           "Shift",                    // no key
           "Cmd+Hyper+L",              // unknown modifier word
           "Cmd+Foo",                  // unknown key
           "Cmd+F25",                  // past the last F-key
           "Cmd+F0",
           "Cmd+F01",
           "Cmd+LL",
           "Cmd+é",
       }) {
    auto parsed = parse(bad);
    ASSERT_FALSE(parsed.ok()) << bad;
    EXPECT_EQ(parsed.error(), curtain_core::Text("backend:shortcut.unsupported")) << bad;
  }
}

// Every key name must come out as a code the service can register;
// otherwise an accepted accelerator would fail later as "in use".
TEST(AcceleratorParse, EveryKeyNameIsAKeyTheServiceSupports) {
  const auto names = curtain_core::shortcuts::known_key_names();
  ASSERT_FALSE(names.empty());
  for (const auto& name : names) {
    auto code = curtain_core::shortcuts::key_code(name);
    ASSERT_TRUE(code.has_value()) << name;
    EXPECT_TRUE(deskapp::is_supported_key(*code)) << name << " -> " << *code;
  }
}

}  // namespace
