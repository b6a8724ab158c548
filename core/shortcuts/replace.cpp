#include "core/shortcuts/replace.h"

#include <optional>
#include <utility>

#include "core/shortcuts/accelerator.h"

namespace curtain_core::shortcuts {

Result<void> replace(ShortcutService& service, ShortcutOwners& owners, ShortcutOwner owner,
                     std::string_view old_accelerator, std::string_view new_accelerator,
                     deskapp::ShortcutHandler handler) {
  std::optional<KeyCombination> old_combination;
  if (auto parsed = parse(old_accelerator)) old_combination = std::move(parsed).value();

  auto parsed_new = parse(new_accelerator);
  if (!parsed_new) return util::Err{std::move(parsed_new).error()};
  const std::optional<KeyCombination> new_combination = std::move(parsed_new).value();

  if (!old_combination && !new_combination) return {};

  // The old registration is ours only when this owner made it.
  const bool old_held = old_combination && service.is_registered(*old_combination) &&
                        owners.owner_of(*old_combination) == owner;

  if (old_held && old_combination == new_combination) return {};

  bool registered_new = false;
  if (new_combination) {
    if (!service.register_shortcut(*new_combination, std::move(handler))) {
      return util::Err{Text(kInUse)};
    }
    owners.set(*new_combination, owner);
    registered_new = true;
  }
  if (!old_held) return {};

  if (service.unregister(*old_combination)) {
    owners.clear(*old_combination);
    return {};
  }
  if (registered_new && service.unregister(*new_combination)) owners.clear(*new_combination);
  return util::Err{Text(kNotReplaced)};
}

Result<void> replace(const deskapp::App& app, ShortcutOwner owner, std::string_view old_accelerator,
                     std::string_view new_accelerator, deskapp::ShortcutHandler handler) {
  AppShortcutService service(app);
  return replace(service, *owners_of(app), owner, old_accelerator, new_accelerator,
                 std::move(handler));
}

}  // namespace curtain_core::shortcuts
