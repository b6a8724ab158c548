#include "macsim/running_apps.h"

#include <mutex>

#include "internal.h"
#include "macsim/dispatch.h"

namespace macsim::running_apps {
namespace {
struct State {
  std::mutex mutex;
  std::vector<RunningApplication> running;
  std::optional<std::int32_t> frontmost;
  std::vector<control::Activation> activations;
  control::ActivationHook hook;
  control::RefreshHook refresh;
};
State& state() {
  static State s;
  return s;
}

void refresh() {
  macsim::detail::run_refresh_hook(state());
}
}  // namespace

std::vector<RunningApplication> running_applications() {
  refresh();
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.running;
}

std::vector<RunningApplication> with_bundle_identifier(const std::string& bundle_identifier) {
  refresh();
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::vector<RunningApplication> out;
  for (const auto& app : s.running) {
    if (app.bundle_identifier == bundle_identifier) out.push_back(app);
  }
  return out;
}

std::optional<RunningApplication> frontmost_application() {
  refresh();
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.frontmost) return std::nullopt;
  for (const auto& app : s.running) {
    if (app.pid == *s.frontmost) return app;
  }
  return std::nullopt;
}

bool activate(std::int32_t pid, std::uint64_t options) {
  const bool on_main = macsim::is_main_thread();
  State& s = state();
  std::unique_lock<std::mutex> lock(s.mutex);
  for (const auto& app : s.running) {
    if (app.pid != pid || app.terminated) continue;
    const RunningApplication activated = app;
    s.frontmost = pid;
    s.activations.push_back({pid, options, on_main});
    const control::ActivationHook hook = s.hook;
    lock.unlock();
    if (hook) hook(activated, options);
    return true;
  }
  return false;
}

namespace control {
void set_running(std::vector<RunningApplication> applications) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.running = std::move(applications);
}
void set_frontmost(std::optional<std::int32_t> pid) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.frontmost = pid;
}
std::vector<Activation> activations() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.activations;
}
void set_activation_hook(ActivationHook hook) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.hook = std::move(hook);
}
void set_refresh_hook(RefreshHook hook) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.refresh = std::move(hook);
}
}  // namespace control
}  // namespace macsim::running_apps

namespace macsim::detail {
void reset_running_apps() {
  auto& s = running_apps::state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.running.clear();
  s.frontmost.reset();
  s.activations.clear();
  s.hook = nullptr;
  s.refresh = nullptr;
}
}  // namespace macsim::detail
