#include "macsim/application.h"

#include <mutex>

#include "internal.h"
#include "macsim/dispatch.h"

namespace macsim::application {
namespace {
struct State {
  std::mutex mutex;
  std::uint64_t options = 0;
  bool active = false;
  std::vector<control::Change> history;
  std::vector<control::Activation> activations;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

void set_presentation_options(std::uint64_t options) {
  const bool on_main = macsim::is_main_thread();
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.options = options;
  s.history.push_back({options, on_main});
}

std::uint64_t presentation_options() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.options;
}

void activate_ignoring_other_apps(bool ignoring) {
  const bool on_main = macsim::is_main_thread();
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.active = true;
  s.activations.push_back({ignoring, on_main});
}

appkit::Image icon_image() {
  return appkit::Image{appkit::Image::Kind::kApplicationIcon, "NSApplicationIcon", "",
                       Size{128, 128}};
}

namespace control {
std::vector<Change> presentation_history() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.history;
}
std::vector<Activation> activations() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.activations;
}
bool is_active() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.active;
}
}  // namespace control
}  // namespace macsim::application

namespace macsim::detail {
void reset_application() {
  auto& s = application::state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.options = 0;
  s.active = false;
  s.history.clear();
  s.activations.clear();
}
}  // namespace macsim::detail
