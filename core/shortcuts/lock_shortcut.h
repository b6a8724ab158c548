// The lock shortcut: a system-wide key combination that locks every screen.
#pragma once

#include <string_view>

#include "core/engine/shared_curtain_engine.h"
#include "core/models/text.h"
#include "deskapp/app.h"
#include "deskapp/shortcuts.h"

namespace curtain_core::shortcuts {

// The key handler of the lock shortcut. On a press, while the screens are
// not locked, it asks the managed engine to lock every screen without a
// preview and does not wait for the outcome. Releases, and presses while
// locked or without an engine, do nothing. Main thread.
void handle_lock_shortcut(const deskapp::App& app, const deskapp::Shortcut& combination,
                          deskapp::ShortcutState state);

// `replace` for the lock shortcut with its handler ("set_lock_shortcut":
// old = the stored `globalShortcut`).
Result<void> replace_lock_shortcut(const deskapp::App& app, std::string_view old_accelerator,
                                   std::string_view new_accelerator);

// The start-up step: registers the stored `globalShortcut` (with no old
// one) and keeps the outcome as the engine's shortcut error (none on
// success). The engine mutex is held only to read and to store.
void register_stored_lock_shortcut(const deskapp::App& app,
                                   const engine::SharedCurtainEngine& engine);

}  // namespace curtain_core::shortcuts
