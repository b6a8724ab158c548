// The lock shortcut through the app's real global-shortcut service.
#include "core/shortcuts/lock_shortcut.h"

#include <gtest/gtest.h>

#include <atomic>

#include "core/shortcuts/accelerator.h"
#include "core/shortcuts/replace.h"
#include "tray/shell_fixture.h"

namespace {

using curtain_core::Result;
using curtain_core::Text;
using curtain_core::shortcuts::KeyCombination;
using curtain_core::shortcuts::ShortcutOwner;
using namespace std::chrono_literals;

constexpr const char* kL = "CommandOrControl+Shift+L";
constexpr const char* kK = "CommandOrControl+Shift+K";

KeyCombination combo(const char* accelerator) {
  return *curtain_core::shortcuts::parse(accelerator).value();
}

class LockShortcutTest : public shell_test::ShellTest {
 protected:
  Result<void> replace_lock(const char* old_accelerator, const char* new_accelerator) {
    return on_main([&] {
      return curtain_core::shortcuts::replace_lock_shortcut(app_, old_accelerator, new_accelerator);
    });
  }
};

TEST_F(LockShortcutTest, PressLocksEveryScreenWithoutPreview) {
  start_app();
  ASSERT_TRUE(replace_lock("", kL).ok());
  ASSERT_TRUE(sim_->press_shortcut(combo(kL)).ok());
  ASSERT_TRUE(eventually([&] { return locked(); }));
  auto inner = engine_->inner()->lock();
  EXPECT_FALSE(inner->preview_auto_unlock_at_ms.has_value());
  EXPECT_EQ(inner->locked_screen_ids.size(), 1u);
}

TEST_F(LockShortcutTest, ReleaseDoesNothing) {
  start_app();
  ASSERT_TRUE(replace_lock("", kL).ok());
  ASSERT_TRUE(sim_->press_shortcut(combo(kL), deskapp::ShortcutState::kReleased).ok());
  flush_jobs();
  EXPECT_FALSE(locked());
}

// While locked the handler must not even queue a lock: a queued lock would
// run once the worker is free and lock again after an unlock.
TEST_F(LockShortcutTest, PressWhileLockedQueuesNothing) {
  start_app();
  ASSERT_TRUE(replace_lock("", kL).ok());
  {
    shell_test::WorkerGate gate(*engine_);
    set_locked_flag(true);
    ASSERT_TRUE(sim_->press_shortcut(combo(kL)).ok());
    set_locked_flag(false);
  }
  flush_jobs();
  EXPECT_FALSE(locked());
}

TEST_F(LockShortcutTest, WithoutAnEngineAPressDoesNothing) {
  start_app(/*with_engine=*/false);
  ASSERT_TRUE(replace_lock("", kL).ok());
  EXPECT_TRUE(sim_->press_shortcut(combo(kL)).ok());
}

TEST_F(LockShortcutTest, AShortcutInUseLeavesTheOldOneWorking) {
  start_app();
  ASSERT_TRUE(replace_lock("", kL).ok());
  sim_->hold_elsewhere(combo(kK));
  auto r = replace_lock(kL, kK);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), Text("backend:shortcut.inUse"));
  ASSERT_TRUE(sim_->press_shortcut(combo(kL)).ok());
  EXPECT_TRUE(eventually([&] { return locked(); }));
}

TEST_F(LockShortcutTest, StartUpRegistersTheStoredShortcut) {
  start_app();
  engine_->inner()->lock()->shortcut_error = Text("backend:shortcut.inUse");
  on_main([&] { curtain_core::shortcuts::register_stored_lock_shortcut(app_, *engine_); });
  EXPECT_EQ(sim_->registered_shortcuts(), std::vector<KeyCombination>{combo(kL)});
  EXPECT_FALSE(engine_->inner()->lock()->shortcut_error.has_value());
}

TEST_F(LockShortcutTest, StartUpKeepsTheFailureAsTheShortcutError) {
  start_app();
  sim_->hold_elsewhere(combo(kL));
  on_main([&] { curtain_core::shortcuts::register_stored_lock_shortcut(app_, *engine_); });
  EXPECT_EQ(engine_->inner()->lock()->shortcut_error, Text("backend:shortcut.inUse"));
  EXPECT_TRUE(sim_->registered_shortcuts().empty());
}

// The edition registers its quick-lock shortcut first; on the same keys it
// keeps them and the lock shortcut is refused.
TEST_F(LockShortcutTest, QuickLockOnTheSameKeysWinsAtStartUp) {
  start_app();
  std::atomic<int> quick_presses{0};
  auto quick = on_main([&] {
    return curtain_core::shortcuts::replace(
        app_, ShortcutOwner::kQuickLock, "", kL,
        [&](const deskapp::App&, const deskapp::Shortcut&, deskapp::ShortcutState s) {
          if (s == deskapp::ShortcutState::kPressed) ++quick_presses;
        });
  });
  ASSERT_TRUE(quick.ok());
  on_main([&] { curtain_core::shortcuts::register_stored_lock_shortcut(app_, *engine_); });
  EXPECT_EQ(engine_->inner()->lock()->shortcut_error, Text("backend:shortcut.inUse"));

  // Setting the lock shortcut to those keys again changes nothing either.
  auto again = replace_lock(kL, kL);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), Text("backend:shortcut.inUse"));
  ASSERT_TRUE(sim_->press_shortcut(combo(kL)).ok());
  EXPECT_EQ(quick_presses.load(), 1);
  flush_jobs();
  EXPECT_FALSE(locked());
}

}  // namespace
