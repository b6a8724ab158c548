// The global-shortcut service as `replace` uses it, and the record of which
// handler holds which combination.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "core/shortcuts/accelerator.h"
#include "deskapp/app.h"
#include "deskapp/shortcuts.h"

namespace curtain_core::shortcuts {

// The handlers that register combinations through `replace`.
enum class ShortcutOwner {
  kLockShortcut,  // the core's lock shortcut
  kQuickLock,     // the edition's quick-lock shortcut
};

// Register, unregister and ask; each answers only whether it worked.
class ShortcutService {
 public:
  virtual ~ShortcutService() = default;
  // Registered by this application.
  virtual bool is_registered(const KeyCombination& combination) const = 0;
  virtual bool register_shortcut(const KeyCombination& combination,
                                 deskapp::ShortcutHandler handler) = 0;
  virtual bool unregister(const KeyCombination& combination) = 0;
};

// The application's own service (main thread only for changes).
class AppShortcutService : public ShortcutService {
 public:
  explicit AppShortcutService(deskapp::App app) : app_(std::move(app)) {}
  bool is_registered(const KeyCombination& combination) const override;
  bool register_shortcut(const KeyCombination& combination,
                         deskapp::ShortcutHandler handler) override;
  bool unregister(const KeyCombination& combination) override;

 private:
  deskapp::App app_;
};

// Which owner registered which combination. The service only knows that this
// application holds a combination; this tells the lock shortcut's
// registration from the quick-lock shortcut's. Thread-safe.
class ShortcutOwners {
 public:
  std::optional<ShortcutOwner> owner_of(const KeyCombination& combination) const;
  void set(const KeyCombination& combination, ShortcutOwner owner);
  void clear(const KeyCombination& combination);

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<KeyCombination, ShortcutOwner>> owners_;
};

// The owners record of one application, made on first use and kept in the
// application's managed state. Main thread.
std::shared_ptr<ShortcutOwners> owners_of(const deskapp::App& app);

}  // namespace curtain_core::shortcuts
