// The edition's "apex.*" methods, as "invoke_extension" carries them.
#include <string>

#include "core/models/secrets.h"
#include "core/shortcuts/replace.h"
#include "core/util/clock.h"
#include "core/util/unicode.h"
#include "src/services/change_guard.h"
#include "src/services/services_manager.h"

namespace hushcurtain_apex_lib::apex_services {

namespace util = curtain_core::util;
using curtain_core::engine::SharedCurtainEngine;
using RpcResult = util::Result<nlohmann::json, TextOrWords>;

namespace {

// ---- parameters ----
const nlohmann::json* member(const nlohmann::json& params, const char* key) {
  if (!params.is_object()) return nullptr;
  auto it = params.find(key);
  return it == params.end() ? nullptr : &*it;
}

std::string text_param(const nlohmann::json& params, const char* key) {
  const auto* v = member(params, key);
  return (v && v->is_string()) ? v->get<std::string>() : std::string();
}

std::optional<std::string> theme_param(const nlohmann::json& params, const char* key) {
  const auto* v = member(params, key);
  if (!v || !v->is_string() || v->get_ref<const std::string&>().empty()) return std::nullopt;
  return v->get<std::string>();
}

// A non-negative JSON integer, taken as its low 32 bits.
std::optional<std::uint32_t> window_id_param(const nlohmann::json& params, const char* key) {
  const auto* v = member(params, key);
  if (!v || !v->is_number_unsigned()) {
    if (v && v->is_number_integer() && v->get<std::int64_t>() >= 0) {
      return static_cast<std::uint32_t>(v->get<std::int64_t>());
    }
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(v->get<std::uint64_t>() & 0xFFFFFFFFull);
}

std::optional<bool> flag_param(const nlohmann::json& params, const char* key) {
  const auto* v = member(params, key);
  if (!v || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}

std::optional<std::string> password_of(const nlohmann::json& params) {
  const auto* v = member(params, "password");
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

nlohmann::json reply(const json::Out& record) {
  return sorted_json(record);
}

void set_or_remove(PerWindowThemes& themes, std::uint32_t window_id,
                   const std::optional<std::string>& theme) {
  if (theme) {
    themes.insert_or_assign(window_id, *theme);
  } else {
    themes.erase(window_id);
  }
}

}  // namespace

RpcResult ApexServicesManager::handle_rpc(const deskapp::App& app,
                                          const SharedCurtainEngine& engine,
                                          const std::string& method,
                                          const nlohmann::json& params) const {
  const std::optional<std::string> password = password_of(params);
  auto snapshot_reply = [&] { return reply(json::write(build_snapshot(true))); };
  auto changed_reply = [&] {
    emit_update(app);
    return snapshot_reply();
  };
  guard::ProvenNeeds proven;

  if (method == "apex.get_services_snapshot") return snapshot_reply();

  if (method == "apex.save_window_settings") {
    auto read = json::read_value<WindowLockGlobalSettings>(params);
    if (!read) return util::Err{TextOrWords::words(read.error())};
    const WindowLockGlobalSettings settings = std::move(read).value();
    auto decide = [&](const ServicesInner& inner) {
      return guard::allow_default_theme(inner, settings.default_curtain_theme);
    };
    if (auto ok = guard::apply_guarded(*this, engine, password, proven, decide, [](auto&) {});
        !ok) {
      return util::Err{std::move(ok).error()};
    }

    auto inner = lock();
    const std::string old_shortcut = inner->persisted.window_settings.effective_shortcut();
    const bool error_stored = inner->shortcut_error.has_value();
    inner.unlock();
    const std::string new_shortcut = settings.effective_shortcut();
    const bool reregister = !(new_shortcut == old_shortcut && error_stored);
    if (reregister) {
      auto replaced =
          curtain_core::shortcuts::replace(app, curtain_core::shortcuts::ShortcutOwner::kQuickLock,
                                           old_shortcut, new_shortcut, window_shortcut_handler());
      if (!replaced) return util::Err{TextOrWords(std::move(replaced).error())};
    }

    // The stored error goes with the settings, not before: a rollback below
    // leaves it as it was.
    auto stored = guard::apply_guarded(*this, engine, password, proven, decide, [&](Lock& l) {
      l->persisted.window_settings = settings;
      if (reregister) l->shortcut_error.reset();
      save(l);
    });
    if (!stored) {
      // Something locked meanwhile and the password does not cover it: the
      // old shortcut comes back with the old settings.
      if (reregister) {
        (void)curtain_core::shortcuts::replace(
            app, curtain_core::shortcuts::ShortcutOwner::kQuickLock, new_shortcut, old_shortcut,
            window_shortcut_handler());
      }
      return util::Err{std::move(stored).error()};
    }
    return changed_reply();
  }

  if (method == "apex.unlock_window_target") {
    auto unlocked = unlock_target_with_password(app, engine, text_param(params, "targetKey"),
                                                password.value_or(std::string()));
    if (!unlocked) return util::Err{TextOrWords(std::move(unlocked).error())};
    return snapshot_reply();
  }

  if (method == "apex.quick_lock_window") {
    lock_frontmost_window_or_app(app, window_id_param(params, "windowId"));
    return snapshot_reply();
  }

  if (method == "apex.lock_auto_app_now") {
    const std::string rule_id = text_param(params, "ruleId");
    auto inner = lock();
    if (RuleRuntimeTrack* track = inner->find_track(rule_id)) {
      track->is_locked = true;
      track->relock_not_before_ms = 0;
    }
    inner.unlock();
    return changed_reply();
  }

  if (method == "apex.set_quick_lock_theme") {
    const std::string key = text_param(params, "key");
    const auto theme = theme_param(params, "themeOverride");
    auto done = guard::apply_guarded(
        *this, engine, password, proven,
        [&](const ServicesInner& inner) -> guard::Decision {
          return guard::allow_quick_lock_theme(inner, key, theme);
        },
        [&](Lock& l) {
          QuickLockEntry* q = l->find_quick_lock(key);
          if (q == nullptr) return;
          q->theme_override = theme;
          if (q->window_id) {
            set_or_remove(l->persisted.per_window_themes, *q->window_id, theme);
            save(l);
          }
        });
    if (!done) return util::Err{std::move(done).error()};
    return changed_reply();
  }

  if (method == "apex.set_per_window_theme") {
    const std::uint32_t window_id = window_id_param(params, "windowId").value_or(0);
    const auto theme = theme_param(params, "themeOverride");
    if (window_id == 0) return changed_reply();
    OnScreenWindowInfo window;
    for (const auto& w : platform().list_onscreen_windows().windows) {
      if (w.window_id == window_id) {
        window = w;
        break;
      }
    }
    window.window_id = window_id;
    auto done = guard::apply_guarded(
        *this, engine, password, proven,
        [&](const ServicesInner& inner) -> guard::Decision {
          return guard::allow_window_theme(inner, window_id, window, theme);
        },
        [&](Lock& l) {
          set_or_remove(l->persisted.per_window_themes, window_id, theme);
          for (auto& q : l->quick_locks) {
            if (q.window_id == window_id) {
              q.theme_override = theme;
              break;
            }
          }
          save(l);
        });
    if (!done) return util::Err{std::move(done).error()};
    return changed_reply();
  }

  if (method == "apex.toggle_auto_lock_app") {
    const std::string bundle_id = text_param(params, "bundleId");
    const std::string app_name = text_param(params, "appName");
    const auto* enabled_param = member(params, "enabled");
    const bool enabled =
        !(enabled_param && enabled_param->is_boolean() && !enabled_param->get<bool>());
    auto apply = [&](Lock& l) {
      AutoLockAppRule* found = nullptr;
      for (auto& rule : l->persisted.auto_app_rules) {
        if (rule.bundle_id == bundle_id) {
          found = &rule;
          break;
        }
      }
      if (found != nullptr) {
        found->enabled = enabled;
        if (RuleRuntimeTrack* track = l->find_track(found->id)) track->is_locked = enabled;
      } else if (enabled) {
        AutoLockAppRule rule;
        // Two rules made within one millisecond must not share an id: the id
        // names the rule's track, its cover and what a delete removes.
        std::uint64_t suffix = util::now_ms();
        while (l->find_rule("apprule-" + std::to_string(suffix)) != nullptr) ++suffix;
        rule.id = "apprule-" + std::to_string(suffix);
        rule.bundle_id = bundle_id;
        rule.app_name = app_name;
        rule.enabled = true;
        l->rule_tracks.insert_or_assign(rule.id, RuleRuntimeTrack::fresh(true, util::now_ms()));
        l->persisted.auto_app_rules.push_back(std::move(rule));
      }
      save(l);
    };
    // Switching on asks nothing; switching off may need the rule's password.
    auto decide = [&](const ServicesInner& inner) -> guard::Decision {
      return enabled ? guard::Need{} : guard::allow_app_change(inner, bundle_id);
    };
    auto done = guard::apply_guarded(*this, engine, password, proven, decide, apply);
    if (!done) return util::Err{std::move(done).error()};
    return changed_reply();
  }

  if (method == "apex.update_auto_app_rule") {
    const std::string rule_id = text_param(params, "ruleId");
    const bool theme_given = member(params, "themeOverride") != nullptr;
    const auto theme = theme_param(params, "themeOverride");
    const auto click_through = flag_param(params, "allowAgentClickThrough");
    std::optional<std::string> custom_password;
    if (const auto* v = member(params, "customPassword"); v && v->is_string()) {
      custom_password = std::string(util::trim_white_space(v->get_ref<const std::string&>()));
      if (!custom_password->empty() && custom_password->size() < 4) {
        return util::Err{TextOrWords(Text("backend:password.tooShort").with("min", 4))};
      }
    }
    auto done = guard::apply_guarded(
        *this, engine, password, proven,
        [&](const ServicesInner& inner) -> guard::Decision {
          return guard::allow_rule_change(inner, rule_id);
        },
        [&](Lock& l) {
          AutoLockAppRule* rule = l->find_rule(rule_id);
          if (rule == nullptr) return;
          if (theme_given) rule->theme_override = theme;
          if (click_through) rule->allow_agent_click_through = *click_through;
          if (custom_password) {
            if (custom_password->empty()) {
              rule->custom_password_hash.reset();
            } else {
              rule->custom_password_hash =
                  curtain_core::models::secrets::hash_secret(*custom_password);
            }
          }
          save(l);
        });
    if (!done) return util::Err{std::move(done).error()};
    return changed_reply();
  }

  if (method == "apex.delete_auto_app_rule") {
    const std::string rule_id = text_param(params, "ruleId");
    auto done = guard::apply_guarded(
        *this, engine, password, proven,
        [&](const ServicesInner& inner) -> guard::Decision {
          return guard::allow_rule_change(inner, rule_id);
        },
        [&](Lock& l) {
          std::erase_if(l->persisted.auto_app_rules,
                        [&](const AutoLockAppRule& r) { return r.id == rule_id; });
          l->rule_tracks.erase(rule_id);
          save(l);
        });
    if (!done) return util::Err{std::move(done).error()};
    return changed_reply();
  }

  if (method == "apex.save_bluetooth_config") {
    auto read = json::read_value<bluetooth::BluetoothGuardConfig>(params);
    if (!read) {
      return util::Err{
          TextOrWords(Text("apexBackend:bluetooth.notSaved").with("reason", read.error()))};
    }
    auto inner = lock();
    inner->bluetooth_state.restart(read.value());
    inner->persisted.bluetooth = std::move(read).value();
    save(inner);
    // The away-lock watcher reads the settings again on its next pass.
    emit_update(app);
    return reply(json::write(build_snapshot(false)));
  }

  if (method == "apex.get_window_overlay_info") {
    return reply(json::write(overlay_info(text_param(params, "targetKey"),
                                          window_id_param(params, "winId").value_or(0))));
  }

  if (method == "apex.unlock_window_biometrics") {
    start_biometric_unlock(app, engine, text_param(params, "targetKey"));
    return nlohmann::json{{"ok", true}};
  }

  return util::Err{TextOrWords::words("Unknown Apex RPC method: " + method)};
}

}  // namespace hushcurtain_apex_lib::apex_services
