// "save_settings" and "set_lock_shortcut". A settings change that cannot be
// written to the config file is taken back, so that what runs and what the
// next start reads stay the same; the caller gets "backend:settings.saveFailed".
#include <optional>
#include <string>
#include <utility>

#include "core/commands/commands.h"
#include "core/commands/publish.h"
#include "core/platform/input_bridge.h"
#include "core/shortcuts/lock_shortcut.h"

namespace curtain_core::commands {

namespace {
Text settings_locked() {
  return Text("backend:settings.locked");
}
}  // namespace

Result<FullAppSnapshot> save_settings(const deskapp::App& app, const SharedCurtainEngine& engine,
                                      models::CurtainSettings settings) {
  bool strict = false;
  std::vector<std::string> whitelist;
  {
    auto inner = engine.inner()->lock();
    if (inner->locked) return util::Err{settings_locked()};
    models::CurtainSettings previous = inner->disk.settings;
    settings.global_shortcut = previous.global_shortcut;
    inner->disk.settings = std::move(settings);
    if (auto saved = inner->disk.save(); !saved) {
      inner->disk.settings = std::move(previous);
      return util::Err{std::move(saved).error()};
    }
    strict = inner->settings().strict_agent_whitelist;
    whitelist = inner->settings().agent_whitelist;
  }
  (void)platform::sync_agent_whitelist(strict, whitelist);
  return publish_and_snapshot(app, engine);
}

Result<FullAppSnapshot> set_lock_shortcut(const deskapp::App& app,
                                          const SharedCurtainEngine& engine,
                                          const std::string& shortcut) {
  std::string stored;
  {
    auto inner = engine.inner()->lock();
    if (inner->locked) return util::Err{settings_locked()};
    stored = inner->settings().global_shortcut;
  }
  if (auto replaced = shortcuts::replace_lock_shortcut(app, stored, shortcut); !replaced) {
    return util::Err{std::move(replaced).error()};
  }
  std::optional<Text> save_error;
  {
    auto inner = engine.inner()->lock();
    std::optional<Text> previous_error = inner->shortcut_error;
    inner->disk.settings.global_shortcut = shortcut;
    inner->shortcut_error.reset();
    if (auto saved = inner->disk.save(); !saved) {
      save_error = std::move(saved).error();
      inner->disk.settings.global_shortcut = stored;
      inner->shortcut_error = std::move(previous_error);
    }
  }
  if (save_error) {
    // Back to the registration that matches the file. Should the old keys
    // be gone meanwhile, the new ones stay registered and stored in memory,
    // so that what runs is what the settings show.
    if (shortcuts::replace_lock_shortcut(app, shortcut, stored)) {
      return util::Err{std::move(*save_error)};
    }
    auto inner = engine.inner()->lock();
    inner->disk.settings.global_shortcut = shortcut;
    inner->shortcut_error.reset();
    inner.unlock();
    engine.broadcast_snapshot(app);
    return util::Err{std::move(*save_error)};
  }
  return publish_and_snapshot(app, engine);
}

}  // namespace curtain_core::commands
