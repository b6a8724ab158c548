// The global-shortcut service.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "harness.h"

namespace deskapp::testing {
namespace {

const Shortcut kLock{modifiers::kSuper | modifiers::kShift, "KeyL"};
const Shortcut kQuickLock{modifiers::kSuper | modifiers::kShift, "KeyW"};

TEST(Shortcuts, RegisterPressReleaseAndUnregister) {
  Harness h;
  h.start(Builder().plugin_global_shortcut());
  Recorder<std::string> log;
  auto handler = [&](const App& app, const Shortcut& shortcut, ShortcutState state) {
    log.add(shortcut.to_string() + (state == ShortcutState::kPressed ? " pressed" : " released") +
            (app.is_main_thread() ? " on main" : " elsewhere"));
  };
  auto shortcuts = h.app.global_shortcut();
  ASSERT_TRUE(h.on_main([&] { return shortcuts.register_shortcut(kLock, handler); }).value().ok());
  EXPECT_TRUE(shortcuts.is_registered(kLock));
  ASSERT_TRUE(h.sim->press_shortcut(kLock).ok());
  ASSERT_TRUE(h.sim->press_shortcut(kLock, ShortcutState::kReleased).ok());
  EXPECT_EQ(h.sim->press_shortcut(kQuickLock).error().code, ErrorCode::kNotFound);

  ASSERT_TRUE(h.on_main([&] { return shortcuts.unregister(kLock); }).value().ok());
  EXPECT_FALSE(shortcuts.is_registered(kLock));
  EXPECT_TRUE(h.sim->registered_shortcuts().empty());
  EXPECT_EQ(h.on_main([&] { return shortcuts.unregister(kLock); }).value().error().code,
            ErrorCode::kNotFound);
  EXPECT_EQ(log.values(), (std::vector<std::string>{"Shift+Super+KeyL pressed on main",
                                                    "Shift+Super+KeyL released on main"}));
}

TEST(Shortcuts, RefusalsTellWhy) {
  Harness h;
  h.start(Builder().plugin_global_shortcut());
  auto shortcuts = h.app.global_shortcut();
  auto noop = [](const App&, const Shortcut&, ShortcutState) {};
  auto on_main = [&](const Shortcut& s) {
    return h.on_main([&] { return shortcuts.register_shortcut(s, noop); }).value();
  };
  ASSERT_TRUE(on_main(kLock).ok());
  EXPECT_EQ(on_main(kLock).error().code, ErrorCode::kInUse) << "already ours";
  h.sim->hold_elsewhere(kQuickLock);
  EXPECT_EQ(on_main(kQuickLock).error().code, ErrorCode::kInUse) << "held by another program";
  h.sim->release_elsewhere(kQuickLock);
  EXPECT_TRUE(on_main(kQuickLock).ok());
  EXPECT_EQ(on_main(Shortcut{modifiers::kSuper, "KeyLL"}).error().code, ErrorCode::kUnsupported);
  EXPECT_EQ(on_main(Shortcut{0x10, "KeyA"}).error().code, ErrorCode::kInvalidArgument);
  EXPECT_EQ(shortcuts.register_shortcut(Shortcut{0, "F5"}, noop).error().code,
            ErrorCode::kWrongThread);

  Harness without;
  without.start(Builder());
  auto refused =
      without.on_main([&] { return without.app.global_shortcut().register_shortcut(kLock, noop); });
  EXPECT_EQ(refused.value().error().code, ErrorCode::kUnsupported);
}

TEST(Shortcuts, SupportedKeys) {
  for (const char* key :
       {"KeyA", "KeyZ", "Digit0", "F1", "F24", "Space", "ArrowUp", "Numpad7", "Enter"}) {
    EXPECT_TRUE(is_supported_key(key)) << key;
  }
  for (const char* key :
       {"", "Key", "Keya", "KeyAB", "F0", "F25", "F01", "Digit10", "L", "space"}) {
    EXPECT_FALSE(is_supported_key(key)) << key;
  }
}

TEST(Shortcuts, SupportedKeyCodesListEachSupportedKeyOnce) {
  const std::vector<std::string> codes = supported_key_codes();
  const std::set<std::string> unique(codes.begin(), codes.end());
  EXPECT_EQ(unique.size(), codes.size());
  for (const auto& code : codes) EXPECT_TRUE(is_supported_key(code)) << code;
  for (const char* key : {"KeyA", "KeyZ", "Digit0", "Digit9", "Numpad0", "Numpad9", "F1", "F24",
                          "Space", "ContextMenu", "NumpadEqual"}) {
    EXPECT_EQ(unique.count(key), 1u) << key;
  }
}

}  // namespace
}  // namespace deskapp::testing
