// The bodies of the IPC commands of the web views. Each takes the values the
// dispatcher read from the call (dispatcher.h) and answers with a value or
// the error the caller sees. The bodies hold the engine lock only for short
// reads and writes and release it before emitting, before waiting and before
// calls into the shortcut registry, the native layer or the extension.
//
// "Publishing" is broadcasting a fresh snapshot as "curtain://snapshot";
// bodies that answer with a snapshot build it after they published.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/commands/registered_extension_rpc.h"
#include "core/engine/shared_curtain_engine.h"
#include "core/models/session.h"
#include "core/models/settings.h"
#include "core/models/snapshot.h"
#include "core/models/text.h"
#include "deskapp/app.h"

namespace curtain_core::commands {

using engine::SharedCurtainEngine;
using models::FullAppSnapshot;

inline constexpr std::size_t kMaxHistoryEntries = 200;

// ---- state and locks ----
FullAppSnapshot get_snapshot(const deskapp::App& app, const SharedCurtainEngine& engine);

// Locks and waits for the lock job: never on the main thread.
Result<void> lock_screens(const deskapp::App& app, const SharedCurtainEngine& engine,
                          std::optional<std::uint64_t> preview_seconds,
                          std::optional<std::vector<std::string>> target_screen_ids);

// Clears the last completed away session; publishes.
FullAppSnapshot dismiss_completed_session(const deskapp::App& app,
                                          const SharedCurtainEngine& engine);

// At most 200 sessions of the last 30 days, newest first (the in-memory
// history is pruned; the file is not written).
std::vector<models::AwaySessionSummary> get_away_history(const SharedCurtainEngine& engine);

// ---- settings ----
// Refused while locked ("backend:settings.locked", nothing published). The
// lock shortcut is kept: it changes only through set_lock_shortcut.
Result<FullAppSnapshot> save_settings(const deskapp::App& app, const SharedCurtainEngine& engine,
                                      models::CurtainSettings settings);

// Registers the new lock shortcut first; only then stores and saves it.
// Refused while locked. A registry error changes and publishes nothing.
Result<FullAppSnapshot> set_lock_shortcut(const deskapp::App& app,
                                          const SharedCurtainEngine& engine,
                                          const std::string& shortcut);

// ---- passwords (every outcome publishes) ----
Result<FullAppSnapshot> update_password(const deskapp::App& app, const SharedCurtainEngine& engine,
                                        const std::string& current_password,
                                        const std::string& new_password);

// Refused while locked. With a password set, `current_password` must match
// (attempt limiter applies); without one anything is accepted.
Result<FullAppSnapshot> remove_password(const deskapp::App& app, const SharedCurtainEngine& engine,
                                        const std::string& current_password);

// The recovery code, once `password` proves the stored password.
Result<std::string> reveal_recovery_code(const deskapp::App& app, const SharedCurtainEngine& engine,
                                         const std::string& password);

// ---- unlock input of the lock-screen views ----
void trigger_biometric_unlock(const deskapp::App& app, const SharedCurtainEngine& engine);
// Both do nothing while the input tap runs: the tap delivers physical input.
void frontend_shield_key_input(const deskapp::App& app, const SharedCurtainEngine& engine,
                               const std::string& key_code, const std::string& text);
void frontend_shield_click_input(const deskapp::App& app, const SharedCurtainEngine& engine,
                                 const std::string& screen_hardware_id, double local_x_norm,
                                 double local_y_norm, double screen_w, double screen_h);

// ---- agents, accessibility, extensions ----
// A status update from the main window's test panel, with status "running".
FullAppSnapshot push_demo_agent_update(const deskapp::App& app, const SharedCurtainEngine& engine,
                                       const std::string& agent_name, const std::string& task,
                                       std::optional<std::uint8_t> progress_pct,
                                       std::optional<std::string> log_line);

// Opens the accessibility guide with the five translated texts; a text
// holding a NUL character opens nothing.
void request_accessibility_permission(const std::string& instructions, const std::string& manual,
                                      const std::string& detail, const std::string& repair,
                                      const std::string& close);

// Hands the call to the registered handler unchanged; without one, the
// plain words "Extension method `<method>` has no handler registered".
util::Result<nlohmann::json, TextOrWords> invoke_extension(const deskapp::App& app,
                                                           const SharedCurtainEngine& engine,
                                                           const RegisteredExtensionRpc& ext,
                                                           const std::string& method,
                                                           const nlohmann::json& params);

}  // namespace curtain_core::commands
