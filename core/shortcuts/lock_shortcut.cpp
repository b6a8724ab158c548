#include "core/shortcuts/lock_shortcut.h"

#include <optional>
#include <string>

#include "core/shortcuts/replace.h"

namespace curtain_core::shortcuts {

void handle_lock_shortcut(const deskapp::App& app, const deskapp::Shortcut& /*combination*/,
                          deskapp::ShortcutState state) {
  if (state != deskapp::ShortcutState::kPressed) return;
  auto engine = app.state<engine::SharedCurtainEngine>();
  if (!engine) return;
  if (engine->inner()->lock()->locked) return;
  // The reply is dropped: the outcome reaches the windows as a snapshot.
  (void)engine->request_lock(app, std::nullopt, std::nullopt);
}

Result<void> replace_lock_shortcut(const deskapp::App& app, std::string_view old_accelerator,
                                   std::string_view new_accelerator) {
  return replace(app, ShortcutOwner::kLockShortcut, old_accelerator, new_accelerator,
                 &handle_lock_shortcut);
}

void register_stored_lock_shortcut(const deskapp::App& app,
                                   const engine::SharedCurtainEngine& engine) {
  const std::string stored = engine.inner()->lock()->settings().global_shortcut;
  auto outcome = replace_lock_shortcut(app, "", stored);
  std::optional<Text> error;
  if (!outcome) error = std::move(outcome).error();
  engine.inner()->lock()->shortcut_error = std::move(error);
}

}  // namespace curtain_core::shortcuts
