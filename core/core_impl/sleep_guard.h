// Keeps the system and the displays from idling to sleep while a lock runs:
// the idle-sleep assertions plus a `caffeinate` child that ends by itself
// when this process ends.
//
// Called with the engine mutex held (both operations are short); keeps no
// lock of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/core_impl/system_commands.h"
#include "core/engine/traits.h"

namespace curtain_core::core_impl::sleep_guard {

inline constexpr const char* kGuardId = "core.standard_sleep_guard";
inline constexpr const char* kDisplayNameKey = "backend:plugin.sleepGuard";

class StandardSleepGuard final : public traits::SleepGuard {
 public:
  std::string id() const override { return kGuardId; }
  Text display_name() const override { return Text(kDisplayNameKey); }
  std::string source() const override { return "core"; }
  bool should_activate(const models::CurtainSettings& settings) const override;
  // Never fails and gives no note; a `caffeinate` that cannot start is
  // left out.
  traits::GuardActivation activate(const models::CurtainSettings& settings) override;
  void deactivate() override;

 private:
  std::optional<system::ChildProcess> caffeinate_child_;
};

// The argv of the `caffeinate` child: display, idle and user-activity
// assertions for as long as process `pid` lives.
std::vector<std::string> caffeinate_argv(std::uint32_t pid);

}  // namespace curtain_core::core_impl::sleep_guard
