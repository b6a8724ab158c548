// Moving a global shortcut from an old accelerator to a new one without
// losing the old registration when anything fails.
#pragma once

#include <string_view>

#include "core/models/text.h"
#include "core/shortcuts/shortcut_service.h"
#include "deskapp/app.h"
#include "deskapp/shortcuts.h"

namespace curtain_core::shortcuts {

inline constexpr std::string_view kInUse = "backend:shortcut.inUse";
inline constexpr std::string_view kNotReplaced = "backend:shortcut.notReplaced";

// Registers `new_accelerator` for `owner` with `handler` and then releases
// the owner's `old_accelerator`. Only a combination that `owner` itself
// registered counts as the old registration, so one owner never releases
// another's keys. Errors:
//   "backend:shortcut.unsupported"  the new accelerator does not parse (nothing changes);
//   "backend:shortcut.inUse"        the new combination cannot be registered (the old stays);
//   "backend:shortcut.notReplaced"  the old one cannot be released (the new one is
//                                   withdrawn again, the old stays).
// An old accelerator that does not parse counts as none. Main thread.
Result<void> replace(ShortcutService& service, ShortcutOwners& owners, ShortcutOwner owner,
                     std::string_view old_accelerator, std::string_view new_accelerator,
                     deskapp::ShortcutHandler handler);

// The same through the application's global-shortcut service.
Result<void> replace(const deskapp::App& app, ShortcutOwner owner, std::string_view old_accelerator,
                     std::string_view new_accelerator, deskapp::ShortcutHandler handler);

}  // namespace curtain_core::shortcuts
