#include "core/shortcuts/shortcut_service.h"

#include <algorithm>

namespace curtain_core::shortcuts {
namespace {

// The managed-state slot of the owners record.
struct OwnersSlot {
  std::shared_ptr<ShortcutOwners> owners = std::make_shared<ShortcutOwners>();
};

}  // namespace

bool AppShortcutService::is_registered(const KeyCombination& combination) const {
  return app_.global_shortcut().is_registered(combination);
}

bool AppShortcutService::register_shortcut(const KeyCombination& combination,
                                           deskapp::ShortcutHandler handler) {
  return app_.global_shortcut().register_shortcut(combination, std::move(handler)).ok();
}

bool AppShortcutService::unregister(const KeyCombination& combination) {
  return app_.global_shortcut().unregister(combination).ok();
}

std::optional<ShortcutOwner> ShortcutOwners::owner_of(const KeyCombination& combination) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [held, owner] : owners_) {
    if (held == combination) return owner;
  }
  return std::nullopt;
}

void ShortcutOwners::set(const KeyCombination& combination, ShortcutOwner owner) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [held, current] : owners_) {
    if (held == combination) {
      current = owner;
      return;
    }
  }
  owners_.emplace_back(combination, owner);
}

void ShortcutOwners::clear(const KeyCombination& combination) {
  std::lock_guard<std::mutex> lock(mutex_);
  owners_.erase(std::remove_if(owners_.begin(), owners_.end(),
                               [&](const auto& entry) { return entry.first == combination; }),
                owners_.end());
}

std::shared_ptr<ShortcutOwners> owners_of(const deskapp::App& app) {
  if (auto slot = app.state<OwnersSlot>()) return slot->owners;
  // A second caller may have managed one meanwhile; whichever is kept wins.
  (void)app.manage(OwnersSlot{});
  if (auto slot = app.state<OwnersSlot>()) return slot->owners;
  // Without a running app nothing can be registered; a private record keeps
  // the callers simple.
  return std::make_shared<ShortcutOwners>();
}

}  // namespace curtain_core::shortcuts
