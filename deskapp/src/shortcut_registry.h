// The global shortcuts this app registered, with their handlers, when the
// global-shortcut plugin is on. Its lock is a leaf: never held across a
// backend call or a handler.
#pragma once

#include <mutex>
#include <vector>

#include "deskapp/backend.h"
#include "deskapp/shortcuts.h"

namespace deskapp::detail {

struct ShortcutRecord {
  Shortcut shortcut;
  ShortcutHandler handler;
};

class ShortcutRegistry {
 public:
  ShortcutRegistry(Backend& backend, bool plugin_enabled)
      : backend_(backend), plugin_enabled_(plugin_enabled) {}

  // kUnsupported while the plugin is off.
  Status check_enabled() const;
  // The caller is on the main thread and has checked the plugin.
  Status add(const Shortcut& shortcut, ShortcutHandler handler);
  Status remove(const Shortcut& shortcut);
  bool contains(const Shortcut& shortcut) const;
  // Null when not registered.
  ShortcutHandler handler_for(const Shortcut& shortcut) const;

  std::vector<ShortcutRecord> take_all();

 private:
  bool contains_locked(const Shortcut& shortcut) const;

  Backend& backend_;
  const bool plugin_enabled_;
  mutable std::mutex mutex_;
  std::vector<ShortcutRecord> shortcuts_;
};

}  // namespace deskapp::detail
