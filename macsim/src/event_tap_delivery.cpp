// Delivery: one event or disable notice carried to a tap's callback on the
// tap's run-loop thread, and the answer carried back.
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

#include "event_tap_internal.h"
#include "macsim/event_tap.h"

namespace macsim::event_tap::internal {

using events::Event;

namespace {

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

}  // namespace

void release_pending_locked(Tap& tap) {
  for (auto& weak : tap.pending) {
    if (auto d = weak.lock()) d->finish(true, nullptr);
  }
  tap.pending.clear();
}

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

}  // namespace macsim::event_tap::internal
