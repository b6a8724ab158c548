#include "macsim/timers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "internal.h"
#include "macsim/clock.h"
#include "macsim/dispatch.h"

namespace macsim::timers {
namespace {

std::uint64_t to_interval_ms(double seconds) {
  if (!(seconds * 1000 >= 1)) return 1;  // also not-a-number
  const double ms = std::round(seconds * 1000);
  return ms >= 1e15 ? static_cast<std::uint64_t>(1e15) : static_cast<std::uint64_t>(ms);
}

}  // namespace

struct TimerAccess {
  struct State {
    std::mutex mutex;
    std::condition_variable wake;  // the system-clock driver waits on it
    std::vector<TimerRef> scheduled;
    std::uint64_t fires = 0;
    bool stopping = false;
    std::thread driver;

    ~State() {
      {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
      }
      wake.notify_all();
      if (driver.joinable()) driver.join();
    }
  };

  static State& state() {
    static State s;
    return s;
  }

  // Takes the timer out of the run loop; answers the run loop's reference so
  // that the caller lets go of it after unlocking.
  static TimerRef unschedule(State& s, Timer* timer) {
    auto it = std::find_if(s.scheduled.begin(), s.scheduled.end(),
                           [timer](const TimerRef& t) { return t.get() == timer; });
    if (it == s.scheduled.end()) return nullptr;
    TimerRef removed = std::move(*it);
    s.scheduled.erase(it);
    return removed;
  }

  static TimerRef schedule(double interval_seconds, bool repeats, std::function<void()> body) {
    TimerRef timer(new Timer(interval_seconds, repeats, std::move(body)));
    State& s = state();
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      timer->next_fire_ms_ = clock::uptime_ms() + timer->interval_ms_;
      s.scheduled.push_back(timer);
      if (!s.driver.joinable()) s.driver = std::thread([&s] { drive(s); });
    }
    s.wake.notify_all();
    return timer;
  }

  // Runs one queued fire on the main thread.
  static void run_fire(const TimerRef& timer) {
    State& s = state();
    std::function<void()> body;
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      timer->queued_ = false;
      if (!timer->valid_) return;
      ++timer->fire_count_;
      ++s.fires;
      if (timer->repeats_) {
        body = timer->body_;
      } else {
        timer->valid_ = false;
        body.swap(timer->body_);
        unschedule(s, timer.get());  // the caller still holds the timer
      }
    }
    s.wake.notify_all();
    if (body) body();
  }

  static std::size_t fire_due() {
    State& s = state();
    std::vector<TimerRef> due;
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      const std::uint64_t now = clock::uptime_ms();
      for (const auto& t : s.scheduled) {
        if (now < t->next_fire_ms_) continue;
        // Missed fires are skipped: the next one lies after now.
        const std::uint64_t behind = (now - t->next_fire_ms_) / t->interval_ms_;
        t->next_fire_ms_ += (behind + 1) * t->interval_ms_;
        if (t->queued_) continue;
        t->queued_ = true;
        due.push_back(t);
      }
    }
    std::size_t queued = 0;
    for (const auto& t : due) {
      if (macsim::dispatch_async_main([t] { run_fire(t); })) {
        ++queued;
      } else {
        std::lock_guard<std::mutex> lock(s.mutex);
        t->queued_ = false;
      }
    }
    return queued;
  }

  // The system clock's driver: queues fires when they are due. It idles
  // while the manual clock runs, where advancing the clock fires timers.
  static void drive(State& s) {
    std::unique_lock<std::mutex> lock(s.mutex);
    while (!s.stopping) {
      std::optional<std::uint64_t> earliest;
      if (!clock::control::is_manual()) {
        for (const auto& t : s.scheduled) {
          if (!t->queued_ && (!earliest || t->next_fire_ms_ < *earliest)) {
            earliest = t->next_fire_ms_;
          }
        }
      }
      if (!earliest) {
        s.wake.wait(lock);
        continue;
      }
      const std::uint64_t now = clock::uptime_ms();
      if (now >= *earliest) {
        lock.unlock();
        fire_due();
        lock.lock();
        continue;
      }
      s.wake.wait_for(lock, std::chrono::milliseconds(*earliest - now));
    }
  }

  static void rebase() {
    State& s = state();
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      const std::uint64_t now = clock::uptime_ms();
      for (const auto& t : s.scheduled) t->next_fire_ms_ = now + t->interval_ms_;
    }
    s.wake.notify_all();
  }

  static void reset() {
    State& s = state();
    // Timers and bodies are released outside the lock.
    std::vector<TimerRef> dropped;
    std::vector<std::function<void()>> bodies;
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      for (const auto& t : s.scheduled) {
        t->valid_ = false;
        bodies.push_back(std::move(t->body_));
        t->body_ = nullptr;
      }
      dropped.swap(s.scheduled);
      s.fires = 0;
    }
    s.wake.notify_all();
  }
};

Timer::Timer(double interval_seconds, bool repeats, std::function<void()> body)
    : interval_seconds_(interval_seconds),
      repeats_(repeats),
      interval_ms_(to_interval_ms(interval_seconds)),
      body_(std::move(body)) {}

bool Timer::is_valid() const {
  auto& s = TimerAccess::state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return valid_;
}

std::uint64_t Timer::fire_count() const {
  auto& s = TimerAccess::state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return fire_count_;
}

void Timer::invalidate() {
  auto& s = TimerAccess::state();
  std::function<void()> body;  // released outside the lock, with the run
  TimerRef keep;               // loop's reference
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    valid_ = false;
    body.swap(body_);
    keep = TimerAccess::unschedule(s, this);
  }
  s.wake.notify_all();
}

TimerRef schedule(double interval_seconds, bool repeats, std::function<void()> body) {
  return TimerAccess::schedule(interval_seconds, repeats, std::move(body));
}

namespace control {

std::size_t fire_due() {
  return TimerAccess::fire_due();
}

std::size_t scheduled() {
  auto& s = TimerAccess::state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.scheduled.size();
}

std::uint64_t fires() {
  auto& s = TimerAccess::state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.fires;
}

}  // namespace control
}  // namespace macsim::timers

namespace macsim::detail {
void reset_timers() {
  timers::TimerAccess::reset();
}
void timers_clock_switched() {
  timers::TimerAccess::rebase();
}
void timers_clock_advanced() {
  timers::TimerAccess::fire_due();
}
}  // namespace macsim::detail
