// `replace` against a scripted service: which calls it makes, what stays
// registered, and who owns it.
#include "core/shortcuts/replace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/shortcuts/accelerator.h"

namespace {

using curtain_core::Text;
using curtain_core::shortcuts::KeyCombination;
using curtain_core::shortcuts::ShortcutOwner;
using curtain_core::shortcuts::ShortcutOwners;
using curtain_core::shortcuts::ShortcutService;

constexpr const char* kL = "CommandOrControl+Shift+L";
constexpr const char* kK = "CommandOrControl+Shift+K";
constexpr const char* kW = "CommandOrControl+Shift+W";

KeyCombination combo(const char* accelerator) {
  return *curtain_core::shortcuts::parse(accelerator).value();
}

// Holds what this app registered; can refuse combinations (held by another
// program) and unregistering.
class FakeService : public ShortcutService {
 public:
  bool is_registered(const KeyCombination& c) const override { return held(c); }
  bool register_shortcut(const KeyCombination& c, deskapp::ShortcutHandler) override {
    calls.push_back("register " + c.to_string());
    if (held(c) || std::count(elsewhere.begin(), elsewhere.end(), c) > 0) return false;
    registered.push_back(c);
    return true;
  }
  bool unregister(const KeyCombination& c) override {
    calls.push_back("unregister " + c.to_string());
    if (fail_unregister || !held(c)) return false;
    registered.erase(std::find(registered.begin(), registered.end(), c));
    return true;
  }
  bool held(const KeyCombination& c) const {
    return std::find(registered.begin(), registered.end(), c) != registered.end();
  }

  std::vector<KeyCombination> registered;
  std::vector<KeyCombination> elsewhere;
  std::vector<std::string> calls;
  bool fail_unregister = false;
};

class ReplaceTest : public ::testing::Test {
 protected:
  // Registers `accelerator` for `owner` as a successful replace would.
  void hold(const char* accelerator, ShortcutOwner owner) {
    service_.registered.push_back(combo(accelerator));
    owners_.set(combo(accelerator), owner);
  }
  curtain_core::Result<void> replace(const char* old_accelerator, const char* new_accelerator,
                                     ShortcutOwner owner = ShortcutOwner::kLockShortcut) {
    return curtain_core::shortcuts::replace(service_, owners_, owner, old_accelerator,
                                            new_accelerator, [](auto&&...) {});
  }
  std::vector<std::string> registered() const {
    std::vector<std::string> out;
    for (const auto& c : service_.registered) out.push_back(c.to_string());
    return out;
  }

  FakeService service_;
  ShortcutOwners owners_;
};

using Strings = std::vector<std::string>;
// "CommandOrControl" is Command on macOS and Control elsewhere.
#if defined(__APPLE__)
const std::string kCmdOrCtrl = "Super";
#else
const std::string kCmdOrCtrl = "Control";
#endif
const std::string sL = "Shift+" + kCmdOrCtrl + "+KeyL";
const std::string sK = "Shift+" + kCmdOrCtrl + "+KeyK";
const std::string sW = "Shift+" + kCmdOrCtrl + "+KeyW";

TEST_F(ReplaceTest, NoneToNoneTouchesNothing) {
  EXPECT_TRUE(replace("", "  ").ok());
  EXPECT_TRUE(service_.calls.empty());
}

TEST_F(ReplaceTest, SameRegisteredCombinationStaysAsItIs) {
  hold(kL, ShortcutOwner::kLockShortcut);
  EXPECT_TRUE(replace(kL, " commandorcontrol+shift+l ").ok());
  EXPECT_TRUE(service_.calls.empty());
  EXPECT_EQ(registered(), Strings{sL});
}

TEST_F(ReplaceTest, SameButNotRegisteredRegistersIt) {
  EXPECT_TRUE(replace(kL, kL).ok());
  EXPECT_EQ(service_.calls, Strings{"register " + sL});
  EXPECT_EQ(owners_.owner_of(combo(kL)), ShortcutOwner::kLockShortcut);
}

TEST_F(ReplaceTest, NewCombinationReplacesTheOld) {
  hold(kL, ShortcutOwner::kLockShortcut);
  EXPECT_TRUE(replace(kL, kK).ok());
  EXPECT_EQ(service_.calls, (Strings{"register " + sK, "unregister " + sL}));
  EXPECT_EQ(registered(), Strings{sK});
  EXPECT_EQ(owners_.owner_of(combo(kK)), ShortcutOwner::kLockShortcut);
  EXPECT_EQ(owners_.owner_of(combo(kL)), std::nullopt);
}

TEST_F(ReplaceTest, EmptyNewAcceleratorUnregistersTheOld) {
  hold(kL, ShortcutOwner::kLockShortcut);
  EXPECT_TRUE(replace(kL, "").ok());
  EXPECT_EQ(service_.calls, Strings{"unregister " + sL});
  EXPECT_TRUE(registered().empty());
}

TEST_F(ReplaceTest, AnOldAcceleratorThatNoLongerParsesIsIgnored) {
  EXPECT_TRUE(replace("Shift+", kL).ok());
  EXPECT_EQ(service_.calls, Strings{"register " + sL});
}

TEST_F(ReplaceTest, UnparsableNewAcceleratorChangesNothing) {
  hold(kL, ShortcutOwner::kLockShortcut);
  for (const char* bad : {"CommandOrControl+Shift+", "CommandOrControl+L+K", "Cmd+Nope"}) {
    auto r = replace(kL, bad);
    ASSERT_FALSE(r.ok()) << bad;
    EXPECT_EQ(r.error(), Text("backend:shortcut.unsupported"));
  }
  EXPECT_TRUE(service_.calls.empty());
  EXPECT_EQ(registered(), Strings{sL});
}

TEST_F(ReplaceTest, NewCombinationInUseKeepsTheOld) {
  hold(kL, ShortcutOwner::kLockShortcut);
  service_.elsewhere.push_back(combo(kK));
  auto r = replace(kL, kK);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), Text("backend:shortcut.inUse"));
  EXPECT_EQ(service_.calls, Strings{"register " + sK});
  EXPECT_EQ(registered(), Strings{sL});
  EXPECT_EQ(owners_.owner_of(combo(kL)), ShortcutOwner::kLockShortcut);
}

TEST_F(ReplaceTest, UnregisterFailureTriesToWithdrawTheNewOne) {
  hold(kL, ShortcutOwner::kLockShortcut);
  service_.fail_unregister = true;
  auto r = replace(kL, kK);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), Text("backend:shortcut.notReplaced"));
  EXPECT_EQ(service_.calls, (Strings{"register " + sK, "unregister " + sL, "unregister " + sK}));
  // The withdrawal failed too, so both stay held and owned.
  EXPECT_EQ(registered(), (Strings{sL, sK}));
  EXPECT_EQ(owners_.owner_of(combo(kL)), ShortcutOwner::kLockShortcut);
  EXPECT_EQ(owners_.owner_of(combo(kK)), ShortcutOwner::kLockShortcut);
}

// Unregistering fails only for the old combination, so the rollback of the
// new one works.
class FailsOnOld : public FakeService {
 public:
  bool unregister(const KeyCombination& c) override {
    if (c == old_combination) {
      calls.push_back("unregister " + c.to_string());
      return false;
    }
    return FakeService::unregister(c);
  }
  KeyCombination old_combination;
};

TEST(ReplaceRollback, LeavesOnlyTheOldRegistration) {
  FailsOnOld service;
  service.old_combination = combo(kL);
  service.registered.push_back(combo(kL));
  ShortcutOwners owners;
  owners.set(combo(kL), ShortcutOwner::kLockShortcut);
  auto r = curtain_core::shortcuts::replace(service, owners, ShortcutOwner::kLockShortcut, kL, kK,
                                            [](auto&&...) {});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), Text("backend:shortcut.notReplaced"));
  ASSERT_EQ(service.registered.size(), 1u);
  EXPECT_EQ(service.registered[0], combo(kL));
  EXPECT_EQ(owners.owner_of(combo(kK)), std::nullopt);
  EXPECT_EQ(owners.owner_of(combo(kL)), ShortcutOwner::kLockShortcut);
}

// The lock shortcut never releases keys the quick-lock shortcut holds.
TEST_F(ReplaceTest, ChangingTheLockShortcutLeavesTheQuickLockKeys) {
  hold(kW, ShortcutOwner::kQuickLock);
  EXPECT_TRUE(replace(kW, kL, ShortcutOwner::kLockShortcut).ok());
  EXPECT_EQ(service_.calls, Strings{"register " + sL});
  EXPECT_EQ(registered(), (Strings{sW, sL}));
  EXPECT_EQ(owners_.owner_of(combo(kW)), ShortcutOwner::kQuickLock);

  EXPECT_TRUE(replace(kW, "", ShortcutOwner::kLockShortcut).ok());
  EXPECT_EQ(registered(), (Strings{sW, sL}));
}

TEST_F(ReplaceTest, ResettingALockShortcutOnQuickLockKeysStaysInUse) {
  hold(kW, ShortcutOwner::kQuickLock);
  auto r = replace(kW, kW, ShortcutOwner::kLockShortcut);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), Text("backend:shortcut.inUse"));
  EXPECT_EQ(owners_.owner_of(combo(kW)), ShortcutOwner::kQuickLock);
}

}  // namespace
