#include "macsim/event_tap.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "internal.h"
#include "macsim/accessibility.h"

namespace macsim::event_tap {

using events::Event;

// One event (or disable notice) on its way through one tap.
struct Delivery {
  Delivery(const Event& e, std::uint32_t t, std::weak_ptr<Tap> w)
      : event(e), type(t), tap(std::move(w)) {}
  Event event;
  std::uint32_t type;
  std::weak_ptr<Tap> tap;
  std::mutex mutex;
  std::condition_variable done_cv;
  bool done = false;
  bool abandoned = false;
  bool passed = true;

  void finish(bool did_pass, const Event* result) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (done) return;
      if (result != nullptr && result != &event) event = *result;
      passed = did_pass;
      done = true;
    }
    done_cv.notify_all();
  }
};

class Tap {
 public:
  std::uint32_t location = 0;
  std::uint32_t placement = 0;
  std::uint32_t options = 0;
  std::uint64_t mask = 0;
  Callback callback = nullptr;
  void* user_info = nullptr;
  // Guarded by the world's tap mutex.
  bool enabled = false;
  bool valid = true;
  bool owner_enabled = false;  // enabled by its owner (not re-enabled by the system)
  std::weak_ptr<RunLoop> run_loop;
  std::uint64_t enable_calls = 0;
  std::vector<std::weak_ptr<Delivery>> pending;
};

class RunLoopSource {
 public:
  std::weak_ptr<Tap> tap;
};

class RunLoop {
 public:
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::function<void()>> items;
  std::size_t sources = 0;
  bool stop_pending = false;

  void enqueue(std::function<void()> item) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      items.push_back(std::move(item));
    }
    changed.notify_all();
  }
};

namespace {

constexpr std::size_t kDesktopLogLimit = 4096;

struct World {
  std::mutex mutex;
  std::vector<std::weak_ptr<Tap>> taps;  // creation order
  bool creation_fails = false;
  control::EnableBehavior behavior = control::EnableBehavior::kNormal;
  std::condition_variable late_cv;
  bool late_blocked = false;
  std::uint64_t late_release_generation = 0;
  std::uint64_t created = 0;
  std::vector<Event> desktop;
  std::uint64_t timeout_ms = 1000;
  bool hid_stream = true;
};

World& world() {
  static World w;
  return w;
}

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

bool is_pointer_move(std::uint32_t type) {
  return type == events::kMouseMoved || type == events::kLeftMouseDragged ||
         type == events::kRightMouseDragged || type == events::kOtherMouseDragged;
}

// The live taps in the order an event meets them: head-inserted taps, newest
// first, then tail-appended taps, oldest first.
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

// Resolves what waits on a tap that can no longer answer: the events go on.
void release_pending_locked(Tap& tap) {
  for (auto& weak : tap.pending) {
    if (auto d = weak.lock()) d->finish(true, nullptr);
  }
  tap.pending.clear();
}

// The run-loop work that hands one delivery to its tap's callback.
std::function<void()> delivery_item(std::shared_ptr<Delivery> d, bool notice) {
  return [d, notice] {
    {
      std::lock_guard<std::mutex> lock(d->mutex);
      if (d->done || d->abandoned) return;
    }
    TapRef tap = d->tap.lock();
    Callback callback = nullptr;
    void* user_info = nullptr;
    bool listen_only = false;
    if (tap) {
      std::lock_guard<std::mutex> lock(world().mutex);
      if (tap->valid && (notice || tap->enabled)) {
        callback = tap->callback;
        user_info = tap->user_info;
        listen_only = tap->options == kOptionListenOnly;
      }
    }
    if (callback == nullptr) {
      d->finish(true, nullptr);
      return;
    }
    Event* result = callback(tap.get(), d->type, &d->event, user_info);
    d->finish(listen_only || result != nullptr, listen_only ? nullptr : result);
  };
}

// Hands a delivery to the tap's run loop; false when the tap has none.
bool enqueue_delivery(const TapRef& tap, const std::shared_ptr<Delivery>& d, bool notice) {
  RunLoopRef run_loop;
  {
    std::lock_guard<std::mutex> lock(world().mutex);
    run_loop = tap->run_loop.lock();
    if (!run_loop) return false;
    tap->pending.push_back(d);
    auto& p = tap->pending;
    p.erase(std::remove_if(p.begin(), p.end(), [](const auto& w) { return w.expired(); }), p.end());
  }
  run_loop->enqueue(delivery_item(d, notice));
  return true;
}

bool wait_done(Delivery& d, std::uint64_t timeout_ms) {
  std::unique_lock<std::mutex> lock(d.mutex);
  const bool done =
      d.done_cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return d.done; });
  if (!done) d.abandoned = true;
  return done;
}

// The system disables a tap and tells its callback (without waiting).
std::shared_ptr<Delivery> disable_and_notify(const TapRef& tap, std::uint32_t reason) {
  {
    std::lock_guard<std::mutex> lock(world().mutex);
    tap->enabled = false;
  }
  Event notice_event;
  notice_event.type = reason;
  auto notice = std::make_shared<Delivery>(notice_event, reason, tap);
  if (!enqueue_delivery(tap, notice, true)) return nullptr;
  return notice;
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
    release_pending_locked(*tap);
  }
  settle_live_capture();
}

SourceRef create_run_loop_source(const TapRef& tap) {
  if (!tap) return nullptr;
  auto source = std::make_shared<RunLoopSource>();
  source->tap = tap;
  return source;
}

RunLoopRef current_run_loop() {
  thread_local RunLoopRef run_loop = std::make_shared<RunLoop>();
  return run_loop;
}

void add_source(const RunLoopRef& run_loop, const SourceRef& source) {
  if (!run_loop || !source) return;
  TapRef tap = source->tap.lock();
  if (!tap) return;
  {
    std::lock_guard<std::mutex> lock(world().mutex);
    tap->run_loop = run_loop;
  }
  std::lock_guard<std::mutex> lock(run_loop->mutex);
  ++run_loop->sources;
}

void remove_source(const RunLoopRef& run_loop, const SourceRef& source) {
  if (!run_loop || !source) return;
  bool was_added = false;
  if (TapRef tap = source->tap.lock()) {
    std::lock_guard<std::mutex> lock(world().mutex);
    if (tap->run_loop.lock() == run_loop) {
      tap->run_loop.reset();
      release_pending_locked(*tap);
      was_added = true;
    }
  }
  if (!was_added) return;
  std::lock_guard<std::mutex> lock(run_loop->mutex);
  if (run_loop->sources > 0) --run_loop->sources;
}

void run_current() {
  RunLoopRef rl = current_run_loop();
  std::unique_lock<std::mutex> lock(rl->mutex);
  if (rl->stop_pending) {
    rl->stop_pending = false;
    return;
  }
  if (rl->sources == 0) return;
  for (;;) {
    rl->changed.wait(lock, [&] { return rl->stop_pending || !rl->items.empty(); });
    if (rl->stop_pending) {
      rl->stop_pending = false;
      return;
    }
    auto item = std::move(rl->items.front());
    rl->items.pop_front();
    lock.unlock();
    item();
    lock.lock();
  }
}

void stop(const RunLoopRef& run_loop) {
  if (!run_loop) return;
  {
    std::lock_guard<std::mutex> lock(run_loop->mutex);
    run_loop->stop_pending = true;
  }
  run_loop->changed.notify_all();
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

}  // namespace control
}  // namespace macsim::event_tap

namespace macsim::detail {
void reset_event_taps() {
  using namespace event_tap;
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
