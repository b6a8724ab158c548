// "update_password", "remove_password" and "reveal_recovery_code". The
// password rules (trimming, minimum length, the attempt limiter, hashing)
// are the engine's; these bodies only add the refusals of the settings
// window and publish every outcome, since a refused attempt may have
// started a wait that the views show.
#include <optional>
#include <string>
#include <utility>

#include "core/commands/commands.h"
#include "core/commands/publish.h"

namespace curtain_core::commands {

Result<FullAppSnapshot> update_password(const deskapp::App& app, const SharedCurtainEngine& engine,
                                        const std::string& current_password,
                                        const std::string& new_password) {
  Result<void> changed = engine.change_password(std::optional<std::string>(current_password),
                                                new_password, /*from_app=*/true);
  FullAppSnapshot reply = publish_and_snapshot(app, engine);
  if (!changed) return util::Err{std::move(changed).error()};
  return reply;
}

namespace {

// The removal itself: checked and applied while the stored hash is still
// the one the password was checked against.
Result<void> remove_checked_password(const SharedCurtainEngine& engine,
                                     const std::string& current_password) {
  for (;;) {
    std::string checked_hash;
    {
      auto inner = engine.inner()->lock();
      if (inner->locked) return util::Err{Text("backend:settings.locked")};
      checked_hash = inner->disk.pin_hash;
    }
    // The check takes the engine lock itself (attempt limiter included).
    if (!checked_hash.empty()) {
      if (auto verified = engine.verify_secret(current_password, checked_hash); !verified) {
        return verified;
      }
    }
    auto inner = engine.inner()->lock();
    if (inner->locked) return util::Err{Text("backend:settings.locked")};
    // Changed in between: judge the password against the new one.
    if (inner->disk.pin_hash != checked_hash) continue;
    const bool had_pin_set = inner->disk.settings.unlock.has_pin_set;
    inner->disk.pin_hash.clear();
    inner->disk.settings.unlock.has_pin_set = false;
    if (auto saved = inner->disk.save(); !saved) {
      // Not written: the password stays, in memory as in the file.
      inner->disk.pin_hash = std::move(checked_hash);
      inner->disk.settings.unlock.has_pin_set = had_pin_set;
      return saved;
    }
    return {};
  }
}

}  // namespace

Result<FullAppSnapshot> remove_password(const deskapp::App& app, const SharedCurtainEngine& engine,
                                        const std::string& current_password) {
  Result<void> removed = remove_checked_password(engine, current_password);
  FullAppSnapshot reply = publish_and_snapshot(app, engine);
  if (!removed) return util::Err{std::move(removed).error()};
  return reply;
}

Result<std::string> reveal_recovery_code(const deskapp::App& app, const SharedCurtainEngine& engine,
                                         const std::string& password) {
  Result<void> verified = engine.verify_secret(password, std::nullopt);
  std::string code;
  if (verified) code = engine.inner()->lock()->disk.emergency_recovery_code;
  engine.broadcast_snapshot(app);
  if (!verified) return util::Err{std::move(verified).error()};
  return code;
}

}  // namespace curtain_core::commands
