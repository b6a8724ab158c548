// The tap thread: creates the HID event tap, serves it on its own run loop and
// tears it down. States: 0 idle, 1 starting, 2 running.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/native/tap_thread.h"
#include "macsim/clock.h"

namespace curtain_native {
namespace {

namespace et = macsim::event_tap;
namespace clk = macsim::clock;

constexpr std::uint64_t kStartTimeoutMs = 500;
constexpr std::uint64_t kStopPollMs = 10;

enum TapState : int { kIdle = 0, kStarting = 1, kRunning = 2 };

std::mutex g_mutex;
std::condition_variable g_changed;
int g_state = kIdle;
bool g_stop_requested = false;
HushTapCallback g_callback = nullptr;
std::uint32_t g_options = 0;
et::RunLoopRef g_runloop;
// Read without the mutex by the re-enable step on the tap thread.
std::atomic<et::Tap*> g_tap{nullptr};

void tap_thread_main() {
  HushTapCallback callback;
  std::uint32_t options;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    callback = g_callback;
    options = g_options;
  }
  et::TapRef tap = et::create(et::kHidEventTap, et::kHeadInsertEventTap, options, kHushTapEventMask,
                              callback, nullptr);
  et::SourceRef source;
  et::RunLoopRef run_loop;
  if (tap) {
    g_tap.store(tap.get(), std::memory_order_release);
    source = et::create_run_loop_source(tap);
    run_loop = et::current_run_loop();
    et::add_source(run_loop, source);
    et::enable(tap.get(), true);
  }
  {
    std::unique_lock<std::mutex> lock(g_mutex);
    if (tap && et::is_enabled(tap.get()) && !g_stop_requested) {
      g_runloop = run_loop;
      g_state = kRunning;
      g_changed.notify_all();
      lock.unlock();
      et::run_current();
      lock.lock();
      g_runloop.reset();
    }
  }
  // The same teardown whether the tap ran, failed to come up or was given up.
  if (tap) {
    et::enable(tap.get(), false);
    if (source) {
      et::remove_source(run_loop, source);
      source.reset();
    }
    et::invalidate(tap.get());
    g_tap.store(nullptr, std::memory_order_release);
    tap.reset();
  }
  // Notified under the mutex: once a waiter sees the idle state, this
  // detached thread no longer touches the condition variable.
  std::lock_guard<std::mutex> lock(g_mutex);
  g_state = kIdle;
  g_changed.notify_all();
}

}  // namespace

namespace detail {

bool tap_thread_start(HushTapCallback callback, std::uint32_t options,
                      const InputCallbacks* callbacks) {
  std::unique_lock<std::mutex> lock(g_mutex);
  if (g_state != kIdle) return false;  // the running tap keeps its callbacks
  if (callbacks) store_input_callbacks(*callbacks);
  g_callback = callback;
  g_options = options;
  g_stop_requested = false;
  g_state = kStarting;
  try {
    std::thread(tap_thread_main).detach();
  } catch (const std::system_error&) {
    g_state = kIdle;
    return false;
  }
  const std::uint64_t deadline = clk::uptime_ms() + kStartTimeoutMs;
  while (g_state == kStarting) {
    const std::uint64_t now = clk::uptime_ms();
    if (now >= deadline) break;
    clk::wait_for(lock, g_changed, deadline - now);
  }
  if (g_state == kRunning) return true;
  g_stop_requested = true;  // a thread that comes up later tears itself down
  return false;
}

}  // namespace detail
}  // namespace curtain_native

extern "C" bool hush_tap_thread_start(HushTapCallback callback, uint32_t options) {
  return curtain_native::detail::tap_thread_start(callback, options, nullptr);
}

extern "C" bool hush_tap_thread_stop(uint32_t timeout_ms) {
  using namespace curtain_native;
  std::unique_lock<std::mutex> lock(g_mutex);
  if (g_state != kIdle) g_stop_requested = true;
  const std::uint64_t deadline = clk::uptime_ms() + timeout_ms;
  while (g_state != kIdle) {
    // Stop first, then look at the deadline: even a zero time-out asks the
    // run loop to end.
    if (g_runloop) et::stop(g_runloop);
    const std::uint64_t now = clk::uptime_ms();
    if (now >= deadline) return false;
    clk::wait_for(lock, g_changed, std::min(kStopPollMs, deadline - now));
  }
  return true;
}

extern "C" bool hush_tap_thread_disabled(void) {
  using namespace curtain_native;
  // The run loop is set only while the tap is alive: its teardown comes
  // after the run loop is cleared under the mutex.
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_runloop) return false;
  auto* tap = g_tap.load(std::memory_order_acquire);
  return tap != nullptr && !et::is_enabled(tap);
}

extern "C" void hush_tap_thread_reenable(void) {
  if (auto* tap = curtain_native::g_tap.load(std::memory_order_acquire)) {
    macsim::event_tap::enable(tap, true);
  }
}
