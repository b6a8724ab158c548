#include "src/services/change_guard.h"

#include <algorithm>

#include "src/services/window_tracker.h"

namespace hushcurtain_apex_lib::apex_services::guard {

GuardResult require(const SharedCurtainEngine& engine, const Need& need,
                    const std::optional<std::string>& password) {
  if (!need) return {};
  if (!password) return curtain_core::util::Err{TextOrWords::words(kPasswordRequired)};
  auto verified = engine.verify_secret(*password, need->hash);
  if (!verified) return curtain_core::util::Err{TextOrWords(std::move(verified).error())};
  return {};
}

bool ProvenNeeds::covers(const Need& need) const {
  return !need || std::find(proven_.begin(), proven_.end(), *need) != proven_.end();
}

GuardResult ProvenNeeds::prove(const SharedCurtainEngine& engine, const Need& need,
                               const std::optional<std::string>& password) {
  auto r = require(engine, need, password);
  if (r && need) proven_.push_back(*need);
  return r;
}

Need secret_to_change_rule(const ServicesInner& inner, const std::string& rule_id) {
  const AutoLockAppRule* rule = inner.find_rule(rule_id);
  if (rule == nullptr || !inner.rule_is_active(*rule)) return std::nullopt;
  return rule_password(*rule);
}

Need allow_app_change(const ServicesInner& inner, const std::string& bundle_id) {
  for (const auto& rule : inner.persisted.auto_app_rules) {
    if (rule.bundle_id == bundle_id) return secret_to_change_rule(inner, rule.id);
  }
  return std::nullopt;
}

Need allow_rule_change(const ServicesInner& inner, const std::string& rule_id) {
  return secret_to_change_rule(inner, rule_id);
}

namespace {
bool is_transparent(const std::string& theme) {
  return theme == kTransparentTheme;
}
const std::string& judged(const std::optional<std::string>& first,
                          const std::optional<std::string>& second, const std::string& fallback) {
  if (first) return *first;
  if (second) return *second;
  return fallback;
}
}  // namespace

Need allow_window_theme(const ServicesInner& inner, std::uint32_t window_id,
                        const OnScreenWindowInfo& window, const std::optional<std::string>& theme) {
  const std::string& fallback = inner.persisted.window_settings.default_curtain_theme;
  for (const auto& q : inner.quick_locks) {
    if (q.window_id) {
      if (*q.window_id != window_id) continue;
      return is_transparent(judged(theme, std::nullopt, fallback)) ? main_password() : std::nullopt;
    }
    if (!matches_app(q.bundle_id, q.app_name, window)) continue;
    return is_transparent(judged(theme, q.theme_override, fallback)) ? main_password()
                                                                     : std::nullopt;
  }
  for (const auto& rule : inner.persisted.auto_app_rules) {
    if (!inner.rule_is_active(rule) || !matches_app(rule.bundle_id, rule.app_name, window))
      continue;
    return is_transparent(judged(theme, rule.theme_override, fallback)) ? rule_password(rule)
                                                                        : std::nullopt;
  }
  return std::nullopt;
}

Decision allow_default_theme(const ServicesInner& inner, const std::string& new_default_theme) {
  if (!is_transparent(new_default_theme) ||
      is_transparent(inner.persisted.window_settings.default_curtain_theme)) {
    return Need{};
  }
  bool active_without_theme = false;
  for (const auto& rule : inner.persisted.auto_app_rules) {
    if (!inner.rule_is_active(rule) || rule.theme_override) continue;
    if (rule.custom_password_hash) {
      return curtain_core::util::Err{
          TextOrWords(Text("apexBackend:window.chooseOwnTheme").with("app", rule.app_name))};
    }
    active_without_theme = true;
  }
  if (!inner.quick_locks.empty() || active_without_theme) return main_password();
  return Need{};
}

Need allow_quick_lock_theme(const ServicesInner& inner, const std::string& key,
                            const std::optional<std::string>& theme) {
  const bool transparent =
      is_transparent(theme ? *theme : inner.persisted.window_settings.default_curtain_theme);
  if (inner.find_quick_lock(key) != nullptr) return transparent ? main_password() : std::nullopt;
  if (const AutoLockAppRule* rule = inner.find_rule(key)) {
    return transparent ? rule_password(*rule) : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace hushcurtain_apex_lib::apex_services::guard
