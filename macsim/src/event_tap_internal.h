// Shared state of the event taps (not part of the interface): the taps and
// run loops themselves, the registry every tap is listed in, and the
// deliveries that carry one event through one tap.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "macsim/event_tap.h"

namespace macsim::event_tap {

// One event (or disable notice) on its way through one tap.
struct Delivery {
  Delivery(const events::Event& e, std::uint32_t t, std::weak_ptr<Tap> w)
      : event(e), type(t), tap(std::move(w)) {}
  events::Event event;
  std::uint32_t type;
  std::weak_ptr<Tap> tap;
  std::mutex mutex;
  std::condition_variable done_cv;
  bool done = false;
  bool abandoned = false;
  bool passed = true;

  void finish(bool did_pass, const events::Event* result) {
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
  // Guarded by the registry's mutex.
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

namespace internal {

// The registry: every tap and what the control face scripted. One mutex
// guards it and the taps' guarded fields.
struct World {
  std::mutex mutex;
  std::vector<std::weak_ptr<Tap>> taps;  // creation order
  bool creation_fails = false;
  control::EnableBehavior behavior = control::EnableBehavior::kNormal;
  std::condition_variable late_cv;
  bool late_blocked = false;
  std::uint64_t late_release_generation = 0;
  std::uint64_t created = 0;
  std::vector<events::Event> desktop;
  std::uint64_t timeout_ms = 1000;
  bool hid_stream = true;
};

World& world();

// The live taps in the order an event meets them: head-inserted taps, newest
// first, then tail-appended taps, oldest first.
std::vector<TapRef> chain();

// Resolves what waits on a tap that can no longer answer: the events go on.
// Called with the registry's mutex held.
void release_pending_locked(Tap& tap);

// Hands a delivery to the tap's run loop; false when the tap has none.
bool enqueue_delivery(const TapRef& tap, const std::shared_ptr<Delivery>& d, bool notice);

// Waits for the tap's answer; on time-out the delivery is abandoned.
bool wait_done(Delivery& d, std::uint64_t timeout_ms);

// The system disables a tap and tells its callback (without waiting).
std::shared_ptr<Delivery> disable_and_notify(const TapRef& tap, std::uint32_t reason);

}  // namespace internal
}  // namespace macsim::event_tap
