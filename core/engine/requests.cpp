// The engine's lock requests and transactions, on the real platform.
#include "core/engine/lock_requests.h"
#include "core/engine/shared_curtain_engine.h"
#include "core/engine/transitions.h"

namespace curtain_core::engine {
namespace {

Transitions<lock_requests::SystemParts> system_transitions(const SharedCurtainEngine& engine) {
  return Transitions<lock_requests::SystemParts>(engine,
                                                 std::make_shared<lock_requests::SystemParts>());
}

}  // namespace

LockReply SharedCurtainEngine::request_lock(
    const deskapp::App& app, std::optional<std::uint64_t> preview_seconds,
    std::optional<std::vector<std::string>> screen_ids) const {
  return submit_lock(app, preview_seconds, std::move(screen_ids), false);
}

LockReply SharedCurtainEngine::request_absence_lock(
    const deskapp::App& app, std::optional<std::vector<std::string>> screen_ids) const {
  return submit_lock(app, std::nullopt, std::move(screen_ids), true);
}

LockReply SharedCurtainEngine::submit_lock(const deskapp::App& app,
                                           std::optional<std::uint64_t> preview_seconds,
                                           std::optional<std::vector<std::string>> screen_ids,
                                           bool absence) const {
  return system_transitions(*this).submit_lock(app, preview_seconds, std::move(screen_ids),
                                               absence);
}

LockReply SharedCurtainEngine::request_unlock(const deskapp::App& app, std::uint64_t lock_number,
                                              Text method) const {
  return system_transitions(*this).request_unlock(app, lock_number, std::move(method));
}

Result<void> SharedCurtainEngine::unlock_screens(const deskapp::App& app, std::uint64_t lock_number,
                                                 Text method) const {
  return system_transitions(*this).unlock_screens(app, lock_number, std::move(method));
}

LockReply SharedCurtainEngine::end_preview(const deskapp::App& app,
                                           std::uint64_t lock_number) const {
  return system_transitions(*this).end_preview(app, lock_number);
}

ShieldUpdateReply SharedCurtainEngine::request_shield_update(const deskapp::App& app,
                                                             std::uint64_t lock_number) const {
  return system_transitions(*this).request_shield_update(app, lock_number);
}

LockReply SharedCurtainEngine::request_cleanup_retry(const deskapp::App& app) const {
  return system_transitions(*this).request_cleanup_retry(app);
}

void SharedCurtainEngine::request_quit(const deskapp::App& app) const {
  system_transitions(*this).request_quit(app);
}

Result<void> SharedCurtainEngine::lock_now(
    const deskapp::App& app, std::optional<std::uint64_t> preview_seconds,
    std::optional<std::vector<std::string>> screen_ids) const {
  return system_transitions(*this).lock_now(app, preview_seconds, screen_ids);
}

Result<bool> SharedCurtainEngine::extend_now(
    const deskapp::App& app, std::optional<std::vector<std::string>> screen_ids) const {
  return system_transitions(*this).extend_now(app, screen_ids);
}

Result<void> SharedCurtainEngine::unlock_now(const deskapp::App& app, std::uint64_t lock_number,
                                             Text method) const {
  return system_transitions(*this).unlock_now(app, lock_number, method);
}

}  // namespace curtain_core::engine
