#include "core/commands/dispatcher.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/commands/call_values.h"
#include "core/commands/commands.h"
#include "core/models/native_texts.h"
#include "core/models/session.h"
#include "core/tray/tray.h"
#include "core/tray_panel/tray_panel.h"
#include "core/util/json.h"

namespace curtain_core::commands {

namespace {

using deskapp::Invocation;
using deskapp::JsonText;

// ---- answers ---------------------------------------------------------------

void reply_null(const Invocation& call) {
  (void)call.resolve(deskapp::Json(nullptr));
}

void reply_snapshot(const Invocation& call, const FullAppSnapshot& snapshot) {
  (void)call.resolve(JsonText{models::to_json_compact(snapshot)});
}

void reject_text(const Invocation& call, const Text& error) {
  (void)call.reject(JsonText{util::json::to_text(error)});
}

void reject_words(const Invocation& call, const std::string& error) {
  (void)call.reject(deskapp::Json(error));
}

void answer(const Invocation& call, const Result<void>& result) {
  if (result) return reply_null(call);
  reject_text(call, result.error());
}

void answer(const Invocation& call, const Result<FullAppSnapshot>& result) {
  if (result) return reply_snapshot(call, result.value());
  reject_text(call, result.error());
}

// ---- the commands ----------------------------------------------------------

void run_get_snapshot(const Invocation& call) {
  CallValues v(call);
  auto engine = v.engine();
  if (!v.ok()) return v.reject();
  reply_snapshot(call, get_snapshot(call.app(), *engine));
}

void run_lock_screens(const Invocation& call) {
  CallValues v(call);
  auto engine = v.engine();
  auto preview = v.optional_arg<std::uint64_t>("previewSeconds");
  auto ids = v.optional_arg<std::vector<std::string>>("targetScreenIds");
  if (!v.ok()) return v.reject();
  answer(call, lock_screens(call.app(), *engine, preview, std::move(ids)));
}

void run_save_settings(const Invocation& call) {
  CallValues v(call);
  auto engine = v.engine();
  auto settings = v.settings_arg("settings");
  if (!v.ok()) return v.reject();
  answer(call, save_settings(call.app(), *engine, std::move(settings)));
}

void run_update_password(const Invocation& call) {
  CallValues v(call);
  auto engine = v.engine();
  auto current = v.arg<std::string>("currentPassword");
  auto fresh = v.arg<std::string>("newPassword");
  if (!v.ok()) return v.reject();
  answer(call, update_password(call.app(), *engine, current, fresh));
}

void run_remove_password(const Invocation& call) {
  CallValues v(call);
  auto engine = v.engine();
  auto current = v.arg<std::string>("currentPassword");
  if (!v.ok()) return v.reject();
  answer(call, remove_password(call.app(), *engine, current));
}

void run_set_native_texts(const Invocation& call) {
  CallValues v(call);
  auto engine = v.engine();
  auto texts = v.native_texts_arg("texts");
  if (!v.ok()) return v.reject();
  const deskapp::App app = call.app();
  std::shared_ptr<engine::SharedCurtainEngine> shared = engine;
  auto set =
      native_texts::set_native_texts(call.window_label(), std::move(texts), tray::text_setter(app),
                                     [shared](native_texts::NativeTexts stored) {
                                       shared->inner()->lock()->native_texts = std::move(stored);
                                     });
  if (!set) return reject_words(call, set.error());
  reply_null(call);
}

void run_get_away_history(const Invocation& call) {
  CallValues v(call);
  auto engine = v.engine();
  if (!v.ok()) return v.reject();
  (void)call.resolve(JsonText{util::json::to_text(get_away_history(*engine))});
}

void run_emergency_unlock(const Invocation& call) {
  CallValues v(call);
  auto engine = v.engine();
  auto code = v.arg<std::string>("recoveryCode");
  if (!v.ok()) return v.reject();
  answer(call, engine->emergency_unlock(call.app(), code));
}

void run_invoke_extension(const Invocation& call) {
  CallValues v(call);
  auto engine = v.engine();
  auto ext = v.extension_rpc();
  auto method = v.arg<std::string>("method");
  auto params = v.arg<deskapp::Json>("params");
  if (!v.ok()) return v.reject();
  auto result = invoke_extension(call.app(), *engine, *ext, method, params);
  if (result) return (void)call.resolve(result.value());
  (void)call.reject(JsonText{util::json::to_text(result.error())});
}

void run_set_lock_shortcut(const Invocation& call) {
  CallValues v(call);
  auto engine = v.engine();
  auto shortcut = v.arg<std::string>("shortcut");
  if (!v.ok()) return v.reject();
  answer(call, set_lock_shortcut(call.app(), *engine, shortcut));
}

void run_tray_panel_action(const Invocation& call) {
  CallValues v(call);
  auto engine = v.engine();
  auto action = v.arg<std::string>("action");
  auto page = v.optional_arg<std::string>("page");
  if (!v.ok()) return v.reject();
  auto done = tray_panel::tray_panel_action(call.app(), call.window_label(), *engine, action, page);
  if (!done) return reject_words(call, done.error());
  reply_null(call);
}

void run_reveal_recovery_code(const Invocation& call) {
  CallValues v(call);
  auto engine = v.engine();
  auto password = v.arg<std::string>("password");
  if (!v.ok()) return v.reject();
  auto code = reveal_recovery_code(call.app(), *engine, password);
  if (!code) return reject_text(call, code.error());
  (void)call.resolve(deskapp::Json(code.value()));
}

void run_verify_password_unlock(const Invocation& call) {
  CallValues v(call);
  auto engine = v.engine();
  auto password = v.arg<std::string>("password");
  if (!v.ok()) return v.reject();
  answer(call, engine->verify_password_unlock(call.app(), password));
}

void run_push_demo_agent_update(const Invocation& call) {
  CallValues v(call);
  auto engine = v.engine();
  auto agent_name = v.arg<std::string>("agentName");
  auto task = v.arg<std::string>("task");
  auto progress = v.optional_arg<std::uint8_t>("progressPct");
  auto log_line = v.optional_arg<std::string>("logLine");
  if (!v.ok()) return v.reject();
  reply_snapshot(call, push_demo_agent_update(call.app(), *engine, agent_name, task, progress,
                                              std::move(log_line)));
}

void run_trigger_biometric_unlock(const Invocation& call) {
  CallValues v(call);
  auto engine = v.engine();
  if (!v.ok()) return v.reject();
  trigger_biometric_unlock(call.app(), *engine);
  reply_null(call);
}

void run_frontend_shield_key_input(const Invocation& call) {
  CallValues v(call);
  auto engine = v.engine();
  auto key_code = v.arg<std::string>("keyCode");
  auto text = v.arg<std::string>("text");
  if (!v.ok()) return v.reject();
  frontend_shield_key_input(call.app(), *engine, key_code, text);
  reply_null(call);
}

void run_dismiss_completed_session(const Invocation& call) {
  CallValues v(call);
  auto engine = v.engine();
  if (!v.ok()) return v.reject();
  reply_snapshot(call, dismiss_completed_session(call.app(), *engine));
}

void run_frontend_shield_click_input(const Invocation& call) {
  CallValues v(call);
  auto engine = v.engine();
  auto screen = v.arg<std::string>("screenHardwareId");
  auto x = v.arg<double>("localXNorm");
  auto y = v.arg<double>("localYNorm");
  auto w = v.arg<double>("screenW");
  auto h = v.arg<double>("screenH");
  if (!v.ok()) return v.reject();
  frontend_shield_click_input(call.app(), *engine, screen, x, y, w, h);
  reply_null(call);
}

void run_request_accessibility_permission(const Invocation& call) {
  CallValues v(call);
  auto instructions = v.arg<std::string>("instructions");
  auto manual = v.arg<std::string>("manual");
  auto detail = v.arg<std::string>("detail");
  auto repair = v.arg<std::string>("repair");
  auto close = v.arg<std::string>("close");
  if (!v.ok()) return v.reject();
  request_accessibility_permission(instructions, manual, detail, repair, close);
  reply_null(call);
}

// ---- the table -------------------------------------------------------------

struct Command {
  std::string_view name;
  void (*run)(const Invocation&);
  bool pool = false;
};

constexpr std::array<Command, 19> kCommands{{
    {"get_snapshot", &run_get_snapshot},
    {"lock_screens", &run_lock_screens, true},
    {"save_settings", &run_save_settings},
    {"update_password", &run_update_password},
    {"remove_password", &run_remove_password},
    {"set_native_texts", &run_set_native_texts},
    {"get_away_history", &run_get_away_history},
    {"emergency_unlock", &run_emergency_unlock, true},
    {"invoke_extension", &run_invoke_extension},
    {"set_lock_shortcut", &run_set_lock_shortcut},
    {"tray_panel_action", &run_tray_panel_action},
    {"reveal_recovery_code", &run_reveal_recovery_code},
    {"verify_password_unlock", &run_verify_password_unlock, true},
    {"push_demo_agent_update", &run_push_demo_agent_update},
    {"trigger_biometric_unlock", &run_trigger_biometric_unlock},
    {"frontend_shield_key_input", &run_frontend_shield_key_input},
    {"dismiss_completed_session", &run_dismiss_completed_session},
    {"frontend_shield_click_input", &run_frontend_shield_click_input},
    {"request_accessibility_permission", &run_request_accessibility_permission},
}};

constexpr std::array<std::string_view, kCommands.size()> kNames = [] {
  std::array<std::string_view, kCommands.size()> names{};
  for (std::size_t i = 0; i < kCommands.size(); ++i) names[i] = kCommands[i].name;
  return names;
}();

const Command* find_command(std::string_view name) {
  for (const auto& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

}  // namespace

bool dispatch(const Invocation& call) {
  const Command* command = find_command(call.command());
  if (command == nullptr) return false;
  if (!command->pool) {
    command->run(call);
    return true;
  }
  // The pool task reads the values too, so a slow argument never holds the
  // main thread either.
  auto run = command->run;
  if (auto spawned = call.app().spawn([call, run] { run(call); }); !spawned.ok()) {
    (void)call.reject(spawned.error());
  }
  return true;
}

std::span<const std::string_view> command_names() {
  return kNames;
}

bool runs_on_pool(std::string_view command) {
  const Command* found = find_command(command);
  return found != nullptr && found->pool;
}

}  // namespace curtain_core::commands
