#include "core/engine/extension_walk.h"

#include <algorithm>

namespace curtain_core::engine::walk {

std::map<std::string, models::ResolvedCurtainContent> resolve_screens(
    const traits::ProviderList& providers, const std::vector<models::PhysicalDisplay>& displays,
    const models::CurtainSettings& settings) {
  std::map<std::string, models::ResolvedCurtainContent> out;
  for (const auto& display : displays) {
    for (const auto& provider : providers) {
      if (!provider->is_active(settings)) continue;
      auto content = provider->resolve_for_screen(display, settings);
      if (!content) continue;
      out.insert_or_assign(display.hardware_id, std::move(*content));
      break;
    }
  }
  return out;
}

std::vector<std::string> missing_bound_screens(const traits::StrategyList& strategies,
                                               const std::vector<models::PhysicalDisplay>& displays,
                                               const models::CurtainSettings& settings) {
  std::vector<std::string> missing;
  for (const auto& strategy : strategies) {
    for (const auto& screen : strategy->required_screens(settings)) {
      const bool present = std::any_of(displays.begin(), displays.end(), [&](const auto& d) {
        return d.hardware_id == screen.hardware_id;
      });
      if (present) continue;
      if (std::find(missing.begin(), missing.end(), screen.label) == missing.end()) {
        missing.push_back(screen.label);
      }
    }
  }
  return missing;
}

void reset_all(traits::StrategyList& strategies) {
  for (auto& strategy : strategies) strategy->reset();
}

std::size_t password_buffer_len(const traits::StrategyList& strategies) {
  std::size_t len = 0;
  for (const auto& strategy : strategies) {
    if (auto reported = strategy->password_buffer_len()) len = *reported;
  }
  return len;
}

models::JsonMap extension_state(const traits::StrategyList& strategies,
                                const models::CurtainSettings& settings) {
  models::JsonMap out;
  for (const auto& strategy : strategies) {
    if (auto state = strategy->state_snapshot(settings)) {
      out.insert_or_assign(strategy->id(), std::move(*state));
    }
  }
  return out;
}

models::JsonMap extension_capabilities(const traits::GuardList& guards) {
  models::JsonMap out;
  for (const auto& guard : guards) {
    if (auto caps = guard->capability_snapshot())
      out.insert_or_assign(guard->id(), std::move(*caps));
  }
  return out;
}

bool pointer_wanted(const traits::StrategyList& strategies,
                    const models::CurtainSettings& settings) {
  return std::any_of(strategies.begin(), strategies.end(),
                     [&](const auto& s) { return s->is_enabled(settings) && s->needs_pointer(); });
}

std::vector<models::SlotPluginMeta> registered_plugins(const traits::StrategyList& strategies,
                                                       const traits::ProviderList& providers,
                                                       const traits::GuardList& guards,
                                                       const models::CurtainSettings& settings,
                                                       bool biometrics_available) {
  std::vector<models::SlotPluginMeta> out;
  out.reserve(strategies.size() + providers.size() + guards.size() + 1);
  for (const auto& s : strategies) {
    out.push_back(
        {s->id(), "unlock_strategy", s->display_name(), s->source(), s->is_enabled(settings)});
  }
  out.push_back({kTouchIdPluginId, "unlock_strategy", Text("backend:plugin.biometrics"), "core",
                 settings.unlock.biometrics_enabled && biometrics_available});
  for (const auto& p : providers) {
    out.push_back(
        {p->id(), "curtain_content", p->display_name(), p->source(), p->is_active(settings)});
  }
  for (const auto& g : guards) {
    out.push_back(
        {g->id(), "sleep_guard", g->display_name(), g->source(), g->should_activate(settings)});
  }
  return out;
}

GuardActivationReport activate_guards(const std::vector<traits::SleepGuard*>& guards,
                                      const models::CurtainSettings& settings) {
  GuardActivationReport report;
  for (auto* guard : guards) {
    auto result = guard->activate(settings);
    if (!result.ok()) {
      report.error = std::move(result).error();
    } else if (result.value()) {
      report.notes.push_back(std::move(*result.value()));
    }
  }
  return report;
}

void deactivate_all(traits::GuardList& guards) {
  for (auto& guard : guards) guard->deactivate();
}

std::vector<traits::SleepGuard*> guards_to_activate(traits::GuardList& guards,
                                                    const models::CurtainSettings& settings) {
  std::vector<traits::SleepGuard*> out;
  for (auto& guard : guards) {
    if (guard->should_activate(settings)) out.push_back(guard.get());
  }
  return out;
}

std::vector<traits::SleepGuard*> all_guards(traits::GuardList& guards) {
  std::vector<traits::SleepGuard*> out;
  out.reserve(guards.size());
  for (auto& guard : guards) out.push_back(guard.get());
  return out;
}

}  // namespace curtain_core::engine::walk
