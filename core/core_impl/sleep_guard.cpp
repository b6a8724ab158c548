#include "core/core_impl/sleep_guard.h"

#include "core/platform/services.h"

namespace curtain_core::core_impl::sleep_guard {

std::vector<std::string> caffeinate_argv(std::uint32_t pid) {
  return {system::kCaffeinate, "-diu", "-w", std::to_string(pid)};
}

bool StandardSleepGuard::should_activate(const models::CurtainSettings& settings) const {
  return settings.power.prevent_idle_sleep;
}

traits::GuardActivation StandardSleepGuard::activate(const models::CurtainSettings&) {
  platform::set_keep_awake(true);
  if (!caffeinate_child_) {
    caffeinate_child_ = system::spawn_silent(caffeinate_argv(system::own_process_id()));
  }
  return std::optional<Text>();
}

void StandardSleepGuard::deactivate() {
  platform::set_keep_awake(false);
  if (caffeinate_child_) {
    caffeinate_child_->terminate();
    caffeinate_child_.reset();
  }
}

}  // namespace curtain_core::core_impl::sleep_guard
