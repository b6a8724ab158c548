#include "macsim/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "internal.h"

namespace macsim::clock {
namespace {

std::atomic<bool> g_manual{false};
std::atomic<std::uint64_t> g_manual_now{0};

// Sleepers on the manual clock wake on every advance.
std::mutex g_sleep_mutex;
std::condition_variable g_advanced;

// A manual wait returns after this much real time so that its caller re-reads
// the manual clock; advance() itself cannot reach the caller's condition.
constexpr auto kManualSlice = std::chrono::milliseconds(1);

std::uint64_t steady_ms() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

namespace {
std::atomic<bool> g_manual_wall{false};
std::atomic<double> g_wall_s{0};
}  // namespace

double wall_time_s() {
  if (g_manual_wall.load()) return g_wall_s.load();
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::uint64_t uptime_ms() {
  return g_manual.load() ? g_manual_now.load() : steady_ms();
}

void wait_for(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, std::uint64_t ms) {
  if (g_manual.load()) {
    cv.wait_for(lock, kManualSlice);
  } else {
    cv.wait_for(lock, std::chrono::milliseconds(ms));
  }
}

void sleep_for(std::uint64_t ms) {
  if (!g_manual.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  const std::uint64_t until = g_manual_now.load() + ms;
  std::unique_lock<std::mutex> lock(g_sleep_mutex);
  while (g_manual.load() && g_manual_now.load() < until) {
    g_advanced.wait_for(lock, kManualSlice);
  }
}

namespace control {

void set_wall_time_s(double seconds) {
  g_wall_s.store(seconds);
  g_manual_wall.store(true);
}

void use_system_wall() {
  g_manual_wall.store(false);
}

void use_manual(std::uint64_t start_ms) {
  g_manual_now.store(start_ms);
  g_manual.store(true);
  detail::timers_clock_switched();
}

void use_system() {
  g_manual.store(false);
  {
    std::lock_guard<std::mutex> lock(g_sleep_mutex);
    g_advanced.notify_all();
  }
  detail::timers_clock_switched();
}

bool is_manual() {
  return g_manual.load();
}

void advance(std::uint64_t ms) {
  g_manual_now.fetch_add(ms);
  {
    std::lock_guard<std::mutex> lock(g_sleep_mutex);
    g_advanced.notify_all();
  }
  if (g_manual.load()) detail::timers_clock_advanced();
}

}  // namespace control
}  // namespace macsim::clock

namespace macsim::detail {
void reset_clock() {
  clock::control::use_system();
  clock::control::use_system_wall();
}
}  // namespace macsim::detail
