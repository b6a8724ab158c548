// The tap registry: creating, enabling and invalidating taps, the live
// input an active HID tap captures, and the control face's scripting of
// both.
#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

#include "event_tap_internal.h"
#include "internal.h"
#include "macsim/accessibility.h"
#include "macsim/event_tap.h"

namespace macsim::event_tap {

namespace internal {

World& world() {
  static World w;
  return w;
}

std::vector<TapRef> chain() {
  World& w = world();
  std::lock_guard<std::mutex> lock(w.mutex);
  std::vector<TapRef> head;
  std::vector<TapRef> tail;
  for (const auto& weak : w.taps) {
    if (auto tap = weak.lock()) {
      (tap->placement == kHeadInsertEventTap ? head : tail).push_back(tap);
    }
  }
  std::reverse(head.begin(), head.end());
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

}  // namespace internal

using internal::World;
using internal::world;

namespace {

// The live input and whether it captures. Its mutex is taken before the
// world's, never after.
struct Live {
  std::mutex mutex;
  std::shared_ptr<control::LiveInput> input;
  bool capturing = false;
};

Live& live() {
  static Live l;
  return l;
}

bool wants_live_input(const Tap& tap) {
  return tap.valid && tap.location == kHidEventTap && tap.options == kOptionDefault;
}

// Starts the capture for a tap about to be enabled; false when it cannot.
bool begin_live_capture() {
  Live& l = live();
  std::lock_guard<std::mutex> lock(l.mutex);
  if (!l.input || l.capturing) return true;
  l.capturing = l.input->start_capture();
  return l.capturing;
}

// Stops the capture once no enabled active HID tap is left.
void settle_live_capture() {
  Live& l = live();
  std::lock_guard<std::mutex> lock(l.mutex);
  if (!l.input || !l.capturing) return;
  {
    std::lock_guard<std::mutex> world_lock(world().mutex);
    for (const auto& weak : world().taps) {
      auto tap = weak.lock();
      if (tap && tap->owner_enabled && wants_live_input(*tap)) return;
    }
  }
  l.input->stop_capture();
  l.capturing = false;
}

}  // namespace

TapRef create(std::uint32_t location, std::uint32_t placement, std::uint32_t options,
              std::uint64_t mask, Callback callback, void* user_info) {
  // An active filter needs the Accessibility trust.
  const bool trusted = accessibility::is_process_trusted();
  World& w = world();
  std::lock_guard<std::mutex> lock(w.mutex);
  if (w.creation_fails || callback == nullptr || (options == kOptionDefault && !trusted)) {
    return nullptr;
  }
  // Without a HID stream there is nothing to tap, whatever the trust.
  if (location == kHidEventTap && !w.hid_stream) return nullptr;
  auto tap = std::make_shared<Tap>();
  tap->location = location;
  tap->placement = placement;
  tap->options = options;
  tap->mask = mask;
  tap->callback = callback;
  tap->user_info = user_info;
  tap->enabled = false;  // waits for enable(), so that enabling can be scripted
  w.taps.push_back(tap);
  ++w.created;
  return tap;
}

void enable(Tap* tap, bool enabled) {
  if (tap == nullptr) return;
  World& w = world();
  std::unique_lock<std::mutex> lock(w.mutex);
  ++tap->enable_calls;
  if (enabled && w.behavior == control::EnableBehavior::kFails) return;
  if (enabled && w.behavior == control::EnableBehavior::kLate) {
    w.behavior = control::EnableBehavior::kNormal;  // one late enable at a time
    const std::uint64_t generation = w.late_release_generation;
    w.late_blocked = true;
    w.late_cv.notify_all();
    w.late_cv.wait(lock, [&] { return w.late_release_generation != generation; });
    w.late_blocked = false;
  }
  if (!tap->valid) return;
  if (!enabled) {
    tap->enabled = false;
    tap->owner_enabled = false;
    lock.unlock();
    settle_live_capture();
    return;
  }
  if (!wants_live_input(*tap)) {
    tap->enabled = true;
    return;
  }
  lock.unlock();
  // The live desktop hands its physical input over first; without it the
  // tap would see nothing, so it stays disabled.
  if (!begin_live_capture()) return;
  lock.lock();
  if (tap->valid) {
    tap->enabled = true;
    tap->owner_enabled = true;
  }
  lock.unlock();
  settle_live_capture();  // invalidated meanwhile
}

bool is_enabled(const Tap* tap) {
  if (tap == nullptr) return false;
  std::lock_guard<std::mutex> lock(world().mutex);
  return tap->valid && tap->enabled;
}

void invalidate(Tap* tap) {
  if (tap == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(world().mutex);
    tap->valid = false;
    tap->enabled = false;
    tap->owner_enabled = false;
    internal::release_pending_locked(*tap);
  }
  settle_live_capture();
}

bool hid_stream_available() {
  std::lock_guard<std::mutex> lock(world().mutex);
  return world().hid_stream;
}

namespace control {

void set_hid_stream_available(bool available) {
  std::lock_guard<std::mutex> lock(world().mutex);
  world().hid_stream = available;
}

void set_live_input(std::shared_ptr<LiveInput> input) {
  Live& l = live();
  std::lock_guard<std::mutex> lock(l.mutex);
  if (l.input && l.capturing) l.input->stop_capture();
  l.capturing = false;
  l.input = std::move(input);
}

void live_input_lost() {
  // The world's mutex only: the live one may be held by a stop that waits
  // for the caller. The capture itself stays on until the taps' owners
  // disable them.
  std::lock_guard<std::mutex> lock(world().mutex);
  for (const auto& weak : world().taps) {
    auto tap = weak.lock();
    if (tap && wants_live_input(*tap)) tap->enabled = false;
  }
}

void set_creation_fails(bool fails) {
  std::lock_guard<std::mutex> lock(world().mutex);
  world().creation_fails = fails;
}

void set_enable_behavior(EnableBehavior behavior) {
  std::lock_guard<std::mutex> lock(world().mutex);
  world().behavior = behavior;
}

bool wait_for_late_enable(std::uint64_t timeout_ms) {
  World& w = world();
  std::unique_lock<std::mutex> lock(w.mutex);
  return w.late_cv.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                            [&] { return w.late_blocked; });
}

void release_late_enable() {
  World& w = world();
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    ++w.late_release_generation;
  }
  w.late_cv.notify_all();
}

std::vector<TapInfo> taps() {
  World& w = world();
  std::lock_guard<std::mutex> lock(w.mutex);
  std::vector<TapInfo> infos;
  for (const auto& weak : w.taps) {
    if (auto tap = weak.lock()) {
      infos.push_back({tap->location, tap->placement, tap->options, tap->mask,
                       tap->valid && tap->enabled, tap->valid, !tap->run_loop.expired(),
                       tap->enable_calls});
    }
  }
  return infos;
}

std::uint64_t taps_created() {
  std::lock_guard<std::mutex> lock(world().mutex);
  return world().created;
}
}  // namespace control
}  // namespace macsim::event_tap

namespace macsim::detail {
void reset_event_taps() {
  using event_tap::internal::World;
  using event_tap::internal::world;
  namespace control = event_tap::control;
  World& w = world();
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    w.creation_fails = false;
    w.behavior = control::EnableBehavior::kNormal;
    ++w.late_release_generation;  // a blocked enable goes on
    w.created = 0;
    w.desktop.clear();
    w.timeout_ms = 1000;
    w.hid_stream = true;
    w.taps.erase(std::remove_if(w.taps.begin(), w.taps.end(),
                                [](const auto& weak) { return weak.expired(); }),
                 w.taps.end());
  }
  w.late_cv.notify_all();
}
}  // namespace macsim::detail
