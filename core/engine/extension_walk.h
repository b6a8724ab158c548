// How the engine consults its extension lists. Every function here is
// called with the engine mutex held, on whatever thread holds it.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/engine/traits.h"
#include "core/models/settings.h"
#include "core/models/snapshot.h"

namespace curtain_core::engine::walk {

// For each display, the content of the first provider (in list order) that
// is active and resolves it; a display nobody resolves has no entry.
std::map<std::string, models::ResolvedCurtainContent> resolve_screens(
    const traits::ProviderList& providers, const std::vector<models::PhysicalDisplay>& displays,
    const models::CurtainSettings& settings);

// Labels of the screens that some strategy (enabled or not) requires and
// that are not among the displays, each label once, in strategy order.
std::vector<std::string> missing_bound_screens(const traits::StrategyList& strategies,
                                               const std::vector<models::PhysicalDisplay>& displays,
                                               const models::CurtainSettings& settings);

// Resets every strategy, enabled or not.
void reset_all(traits::StrategyList& strategies);

// The buffer length of the last strategy that reports one, else 0.
std::size_t password_buffer_len(const traits::StrategyList& strategies);

// State reports of the strategies, by strategy id.
models::JsonMap extension_state(const traits::StrategyList& strategies,
                                const models::CurtainSettings& settings);

// Capability reports of the guards, by guard id.
models::JsonMap extension_capabilities(const traits::GuardList& guards);

// Whether an enabled strategy wants the virtual pointer on the shields.
bool pointer_wanted(const traits::StrategyList& strategies,
                    const models::CurtainSettings& settings);

inline constexpr const char* kTouchIdPluginId = "core.biometric_touch_id";

// Every registered extension for the snapshot: strategies, the built-in
// Touch ID entry, providers, guards.
std::vector<models::SlotPluginMeta> registered_plugins(const traits::StrategyList& strategies,
                                                       const traits::ProviderList& providers,
                                                       const traits::GuardList& guards,
                                                       const models::CurtainSettings& settings,
                                                       bool biometrics_available);

// What activating the guards at lock start produced: the notes to record as
// session events (in guard order) and the last failure message.
struct GuardActivationReport {
  std::vector<Text> notes;
  std::optional<Text> error;
};

// Activates the given guards in order (those prepared for the lock). A
// failing guard does not stop the others.
GuardActivationReport activate_guards(const std::vector<traits::SleepGuard*>& guards,
                                      const models::CurtainSettings& settings);

// Deactivates every guard, active or not.
void deactivate_all(traits::GuardList& guards);

// The guards whose should_activate says yes, for their prepare() before a
// lock starts. Read under the mutex; the objects live as long as the engine
// and their list never changes, so the pointers may be used without it.
std::vector<traits::SleepGuard*> guards_to_activate(traits::GuardList& guards,
                                                    const models::CurtainSettings& settings);

// Every guard, for calls made without the mutex (see above).
std::vector<traits::SleepGuard*> all_guards(traits::GuardList& guards);

// Feeds one input to the enabled strategies in list order: `ask` gets each
// strategy and answers its outcome, `handle` sees every outcome. The walk
// stops after the first Unlocked, whose method is returned.
template <class Ask, class Handle>
std::optional<Text> feed_enabled(traits::StrategyList& strategies,
                                 const models::CurtainSettings& settings, Ask&& ask,
                                 Handle&& handle) {
  for (auto& strategy : strategies) {
    if (!strategy->is_enabled(settings)) continue;
    traits::UnlockOutcome outcome = ask(*strategy);
    handle(outcome);
    if (outcome.kind() == traits::UnlockOutcome::Kind::kUnlocked) return outcome.text();
  }
  return std::nullopt;
}

}  // namespace curtain_core::engine::walk
