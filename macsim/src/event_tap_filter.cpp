// The HID stream as a filter: a posted event passes through every enabled
// tap in chain order, and what passes reaches the desktop.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "event_tap_internal.h"
#include "internal.h"
#include "macsim/event_tap.h"

namespace macsim::event_tap::control {

using events::Event;
using internal::chain;
using internal::disable_and_notify;
using internal::enqueue_delivery;
using internal::wait_done;
using internal::world;

namespace {

constexpr std::size_t kDesktopLogLimit = 4096;

bool is_pointer_move(std::uint32_t type) {
  return type == events::kMouseMoved || type == events::kLeftMouseDragged ||
         type == events::kRightMouseDragged || type == events::kOtherMouseDragged;
}

}  // namespace

PostOutcome post(const Event& event) {
  Event current = event;
  const std::uint64_t bit = event.type < 64 ? (std::uint64_t{1} << event.type) : 0;
  std::uint64_t timeout_ms;
  {
    std::lock_guard<std::mutex> lock(world().mutex);
    timeout_ms = world().timeout_ms;
  }
  for (const TapRef& tap : chain()) {
    {
      std::lock_guard<std::mutex> lock(world().mutex);
      if (!tap->valid || !tap->enabled || (tap->mask & bit) == 0) continue;
    }
    auto d = std::make_shared<Delivery>(current, current.type, tap);
    if (!enqueue_delivery(tap, d, false)) {
      // Nobody serves this tap: the system gives up on it.
      disable_and_notify(tap, events::kTapDisabledByTimeout);
      continue;
    }
    if (!wait_done(*d, timeout_ms)) {
      disable_and_notify(tap, events::kTapDisabledByTimeout);
      continue;
    }
    std::lock_guard<std::mutex> lock(d->mutex);
    if (!d->passed) return {false, d->event};
    current = d->event;
  }
  {
    std::lock_guard<std::mutex> lock(world().mutex);
    // Bounded: a live desktop feeds the stream for as long as it runs.
    auto& desktop = world().desktop;
    if (desktop.size() >= kDesktopLogLimit) desktop.erase(desktop.begin());
    desktop.push_back(current);
  }
  if (is_pointer_move(current.type)) detail::move_pointer(current.location.x, current.location.y);
  return {true, current};
}

std::vector<Event> desktop_log() {
  std::lock_guard<std::mutex> lock(world().mutex);
  return world().desktop;
}

void clear_desktop_log() {
  std::lock_guard<std::mutex> lock(world().mutex);
  world().desktop.clear();
}

bool disable_taps(std::uint32_t reason) {
  std::uint64_t timeout_ms;
  {
    std::lock_guard<std::mutex> lock(world().mutex);
    timeout_ms = world().timeout_ms;
  }
  bool all_told = true;
  for (const TapRef& tap : chain()) {
    {
      std::lock_guard<std::mutex> lock(world().mutex);
      if (!tap->valid || !tap->enabled) continue;
    }
    auto notice = disable_and_notify(tap, reason);
    if (!notice || !wait_done(*notice, timeout_ms)) all_told = false;
  }
  return all_told;
}

void set_tap_timeout_ms(std::uint64_t timeout_ms) {
  std::lock_guard<std::mutex> lock(world().mutex);
  world().timeout_ms = timeout_ms;
}

}  // namespace macsim::event_tap::control
