#include "macsim/pointer.h"

#include <mutex>

#include "internal.h"

namespace macsim::pointer {
namespace {
struct State {
  std::mutex mutex;
  std::optional<Point> location = Point{};
  double idle_seconds = 0;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

std::optional<Point> current_event_location() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.location;
}

double seconds_since_last_input() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.idle_seconds;
}

namespace control {
void set_location(std::optional<Point> location) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.location = location;
}
std::optional<Point> location() {
  return current_event_location();
}
void set_idle_seconds(double seconds) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.idle_seconds = seconds;
}
}  // namespace control
}  // namespace macsim::pointer

namespace macsim::detail {
void reset_pointer() {
  auto& s = pointer::state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.location = Point{};
  s.idle_seconds = 0;
}
void move_pointer(double x, double y) {
  auto& s = pointer::state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // A pointer that cannot be read stays so; the system still moves it.
  s.location = Point{x, y};
}
}  // namespace macsim::detail
