#include "core/bridge/endpoints.h"

#include <optional>
#include <string_view>
#include <utility>

#include "core/bridge/bridge_status.h"
#include "core/bridge/json_response.h"
#include "core/bridge/request_records.h"
#include "core/engine/lock_requests.h"

namespace curtain_core::bridge {

namespace json = util::json;
using engine::SharedCurtainEngine;

namespace {

HttpReply ok_reply(std::map<std::string, json::Out> members = {}) {
  members.emplace("ok", true);
  return json_response(200, reply_object(members));
}

HttpReply serve_status(const SharedCurtainEngine& engine, const deskapp::App& app) {
  // Only the parts the status carries: the settings (with their images) and
  // the resolved curtains are neither copied nor resolved for it.
  return json_response(200, bridge_status::BridgeStatus::from_snapshot(
                                engine.snapshot(app, SharedCurtainEngine::SnapshotParts::kStatus)));
}

HttpReply serve_lock(const SharedCurtainEngine& engine, const deskapp::App& app,
                     std::string_view body) {
  // An unreadable body still locks: every display, no preview.
  LockReq request = read_request<LockReq>(body).value_or(LockReq{});
  Result<void> locked = lock_requests::wait(
      engine.request_lock(app, request.preview_seconds, std::move(request.target_screen_ids)));
  if (!locked) return json_response(400, error_reply(locked.error()));
  return ok_reply({{"locked", true}});
}

HttpReply serve_agent(const SharedCurtainEngine& engine, const deskapp::App& app,
                      std::string_view body) {
  std::optional<AgentReq> request = read_request<AgentReq>(body);
  if (!request) return json_response(400, error_reply("Invalid JSON"));
  engine.update_agent_telemetry(app, std::move(request->agent_name), std::move(request->task),
                                request->progress_pct, std::move(request->status),
                                std::move(request->log));
  return ok_reply();
}

HttpReply serve_unlock(const SharedCurtainEngine& engine, const deskapp::App& app,
                       std::string_view body) {
  std::optional<PasswordUnlockReq> request = read_request<PasswordUnlockReq>(body);
  if (!request) return json_response(400, error_reply("Missing password"));
  Result<void> unlocked = engine.verify_password_unlock(app, request->password);
  if (!unlocked) return json_response(403, error_reply(unlocked.error()));
  return ok_reply({{"unlocked", true}});
}

HttpReply serve_set_password(const SharedCurtainEngine& engine, const deskapp::App& app,
                             std::string_view body) {
  std::optional<SetPasswordReq> request = read_request<SetPasswordReq>(body);
  if (!request) return json_response(400, error_reply("Invalid payload"));
  // Never from the main window: the bridge may change a password, not set the first one.
  Result<void> changed =
      engine.change_password(request->current_password, request->new_password, false);
  if (!changed) return json_response(400, error_reply(changed.error()));
  // The engine has saved the new hash (a failed save is an error above) but
  // tells no view; the bridge does.
  engine.broadcast_snapshot(app);
  return ok_reply();
}

HttpReply serve_emergency_unlock(const SharedCurtainEngine& engine, const deskapp::App& app,
                                 std::string_view body) {
  std::optional<RecoveryReq> request = read_request<RecoveryReq>(body);
  if (!request) return json_response(400, error_reply("Missing recoveryCode"));
  Result<void> unlocked = engine.emergency_unlock(app, request->recovery_code);
  if (!unlocked) return json_response(403, error_reply(unlocked.error()));
  return ok_reply({{"unlocked", true}});
}

}  // namespace

bool waits_for_engine_job(const std::string& method, const std::string& target) {
  return method == "POST" && (target == "/lock" || target == "/unlock" ||
                              target == "/set-password" || target == "/emergency-unlock");
}

HttpReply unauthorised_reply() {
  return json_response(401, reply_object({{"error", "Unauthorized X-Curtain-Token"}}));
}

HttpReply handle_request(const SharedCurtainEngine& engine, const deskapp::App& app,
                         const BridgeRequest& request) {
  const std::string& method = request.method;
  const std::string& target = request.target;
  if (method == "GET" && target == "/status") return serve_status(engine, app);
  if (method == "POST") {
    if (target == "/lock") return serve_lock(engine, app, request.body);
    if (target == "/agent") return serve_agent(engine, app, request.body);
    if (target == "/unlock") return serve_unlock(engine, app, request.body);
    if (target == "/set-password") return serve_set_password(engine, app, request.body);
    if (target == "/emergency-unlock") return serve_emergency_unlock(engine, app, request.body);
  }
  return json_response(404, reply_object({{"error", "Unknown endpoint"}}));
}

}  // namespace curtain_core::bridge
