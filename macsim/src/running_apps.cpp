#include "macsim/running_apps.h"

#include <mutex>

#include "internal.h"

namespace macsim::running_apps {
namespace {
struct State {
  std::mutex mutex;
  std::vector<RunningApplication> running;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

std::vector<RunningApplication> with_bundle_identifier(const std::string& bundle_identifier) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::vector<RunningApplication> out;
  for (const auto& app : s.running) {
    if (app.bundle_identifier == bundle_identifier) out.push_back(app);
  }
  return out;
}

namespace control {
void set_running(std::vector<RunningApplication> applications) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.running = std::move(applications);
}
}  // namespace control
}  // namespace macsim::running_apps

namespace macsim::detail {
void reset_running_apps() {
  auto& s = running_apps::state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.running.clear();
}
}  // namespace macsim::detail
