// Run-loop sources and the run loops that serve the taps' deliveries.
#include <memory>
#include <mutex>

#include "event_tap_internal.h"
#include "macsim/event_tap.h"

namespace macsim::event_tap {

using internal::release_pending_locked;
using internal::world;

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

}  // namespace macsim::event_tap
