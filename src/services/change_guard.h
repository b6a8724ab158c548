// The change guard: which changes to the window lock need a password, and
// which one; verification goes through the engine's attempt limiter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/engine/shared_curtain_engine.h"
#include "core/models/text.h"
#include "core/util/result.h"
#include "src/services/desktop_platform.h"
#include "src/services/services_manager.h"

namespace hushcurtain_apex_lib::apex_services::guard {

using curtain_core::engine::SharedCurtainEngine;

inline constexpr const char* kPasswordRequired = "password_required";

// A needed password: a stored hash, or without one the main password.
struct Requirement {
  std::optional<std::string> hash;
  friend bool operator==(const Requirement&, const Requirement&) = default;
};
// None: the change needs no password.
using Need = std::optional<Requirement>;

using GuardResult = curtain_core::util::Result<void, TextOrWords>;
using Decision = curtain_core::util::Result<Need, TextOrWords>;

inline Need main_password() {
  return Requirement{};
}
inline Need rule_password(const AutoLockAppRule& rule) {
  return Requirement{rule.custom_password_hash};
}

// Proves `need` with `password` ("password_required" when none was given).
GuardResult require(const SharedCurtainEngine& engine, const Need& need,
                    const std::optional<std::string>& password);

// The requirements one call has proven, so that a re-check asks again only
// for what is new.
class ProvenNeeds {
 public:
  bool covers(const Need& need) const;
  GuardResult prove(const SharedCurtainEngine& engine, const Need& need,
                    const std::optional<std::string>& password);

 private:
  std::vector<Requirement> proven_;
};

// Decisions, under the services mutex.
// A rule that is locking its application changes only with its password.
Need secret_to_change_rule(const ServicesInner& inner, const std::string& rule_id);
// Switching an application's rule off: decided by its first rule.
Need allow_app_change(const ServicesInner& inner, const std::string& bundle_id);
// Changing or deleting a rule.
Need allow_rule_change(const ServicesInner& inner, const std::string& rule_id);
// `window` is the listed window with that id (empty names when not listed).
Need allow_window_theme(const ServicesInner& inner, std::uint32_t window_id,
                        const OnScreenWindowInfo& window, const std::optional<std::string>& theme);
Decision allow_default_theme(const ServicesInner& inner, const std::string& new_default_theme);
Need allow_quick_lock_theme(const ServicesInner& inner, const std::string& key,
                            const std::optional<std::string>& theme);

// Decides under the services mutex, proves the requirement outside it, and
// applies the change in a section whose fresh decision the password covers:
// what locked meanwhile needs its own password before anything changes.
// `apply` runs with the lock held and may release it.
template <class Decide, class Apply>
GuardResult apply_guarded(const ApexServicesManager& services, const SharedCurtainEngine& engine,
                          const std::optional<std::string>& password, ProvenNeeds& proven,
                          Decide decide, Apply apply) {
  for (;;) {
    auto inner = services.lock();
    Decision need = decide(static_cast<const ServicesInner&>(*inner));
    if (!need) return curtain_core::util::Err{std::move(need).error()};
    if (proven.covers(need.value())) {
      apply(inner);
      return {};
    }
    inner.unlock();
    if (auto proved = proven.prove(engine, need.value(), password); !proved) return proved;
  }
}

}  // namespace hushcurtain_apex_lib::apex_services::guard
