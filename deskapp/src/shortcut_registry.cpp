#include "shortcut_registry.h"

#include <utility>

#include <algorithm>

namespace deskapp::detail {

Status ShortcutRegistry::check_enabled() const {
  if (!plugin_enabled_) {
    return make_error(ErrorCode::kUnsupported, "the global-shortcut plugin is not enabled");
  }
  return {};
}

bool ShortcutRegistry::contains_locked(const Shortcut& shortcut) const {
  return std::any_of(shortcuts_.begin(), shortcuts_.end(),
                     [&](const ShortcutRecord& r) { return r.shortcut == shortcut; });
}

Status ShortcutRegistry::add(const Shortcut& shortcut, ShortcutHandler handler) {
  if ((shortcut.mods & ~0x0F) != 0) {
    return make_error(ErrorCode::kInvalidArgument, "unknown modifier bits in a shortcut");
  }
  if (!is_supported_key(shortcut.key)) {
    return make_error(ErrorCode::kUnsupported, "unsupported key \"" + shortcut.key + "\"");
  }
  if (!handler) return make_error(ErrorCode::kInvalidArgument, "a shortcut needs a handler");
  if (contains(shortcut)) {
    return make_error(ErrorCode::kInUse,
                      shortcut.to_string() + " is already registered by this app");
  }
  if (auto status = backend_.register_shortcut(shortcut); !status.ok()) return status;
  std::lock_guard<std::mutex> lock(mutex_);
  shortcuts_.push_back(ShortcutRecord{shortcut, std::move(handler)});
  return {};
}

Status ShortcutRegistry::remove(const Shortcut& shortcut) {
  if (!contains(shortcut)) {
    return make_error(ErrorCode::kNotFound,
                      shortcut.to_string() + " is not registered by this app");
  }
  if (auto status = backend_.unregister_shortcut(shortcut); !status.ok()) return status;
  std::lock_guard<std::mutex> lock(mutex_);
  shortcuts_.erase(std::remove_if(shortcuts_.begin(), shortcuts_.end(),
                                  [&](const ShortcutRecord& r) { return r.shortcut == shortcut; }),
                   shortcuts_.end());
  return {};
}

bool ShortcutRegistry::contains(const Shortcut& shortcut) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return contains_locked(shortcut);
}

ShortcutHandler ShortcutRegistry::handler_for(const Shortcut& shortcut) const {
  std::lock_guard<std::mutex> lock(mutex_);
  ShortcutHandler handler;
  for (const auto& record : shortcuts_) {
    if (record.shortcut == shortcut) handler = record.handler;
  }
  return handler;
}

std::vector<ShortcutRecord> ShortcutRegistry::take_all() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(shortcuts_, {});
}

}  // namespace deskapp::detail
