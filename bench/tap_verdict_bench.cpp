// bench-libs: curtain_native macsim
// The input tap's verdict per event: the time the system's HID event path
// waits for the callback. Run a Release build.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>

#include "core/native/input_tap.h"
#include "core/native/native_testing.h"
#include "core/native/tap_thread.h"
#include "macsim/processes.h"
#include "macsim/world.h"

namespace {

namespace ev = macsim::events;

constexpr std::int32_t kAgentPid = 4242;

std::atomic<std::uint64_t> g_reports{0};

void count_physical(std::uint32_t, std::int32_t, std::int32_t, std::uint64_t, const char*, double,
                    double) {
  g_reports.fetch_add(1, std::memory_order_relaxed);
}

void count_agent(std::uint32_t, std::int32_t, const char*) {
  g_reports.fetch_add(1, std::memory_order_relaxed);
}

// A clean world with the default whitelist and counting callbacks.
void prepare() {
  curtain_native::testing::reset_native_state();
  macsim::reset();
  curtain_native::detail::store_input_callbacks({&count_physical, &count_agent});
  macsim::processes::control::set_path(kAgentPid, "/Users/dev/.local/bin/claude");
}

ev::Event* decide(ev::Event& event) {
  return hid_tap_callback(nullptr, event.type, &event, nullptr);
}

void run(benchmark::State& state, ev::Event event) {
  const std::uint64_t before = g_reports.load();
  for (auto _ : state) {
    ev::Event* result = decide(event);
    benchmark::DoNotOptimize(result);
  }
  state.counters["reports"] = benchmark::Counter(static_cast<double>(g_reports.load() - before),
                                                 benchmark::Counter::kIsRate);
}

void BM_AgentEventWarmCache(benchmark::State& state) {
  prepare();
  ev::Event move;
  move.type = ev::kMouseMoved;
  move.source_pid = kAgentPid;
  decide(move);  // the verdict is now cached
  run(state, move);
}
BENCHMARK(BM_AgentEventWarmCache);

void BM_AgentEventColdCache(benchmark::State& state) {
  // For comparison: a whitelist push before every event, so each one pays for
  // the path lookup and the classification.
  prepare();
  ev::Event move;
  move.type = ev::kMouseMoved;
  move.source_pid = kAgentPid;
  for (auto _ : state) {
    hush_macos_set_agent_whitelist(1, nullptr);
    benchmark::DoNotOptimize(decide(move));
  }
}
BENCHMARK(BM_AgentEventColdCache);

void BM_PhysicalKeyFullLock(benchmark::State& state) {
  prepare();
  hush_macos_set_locked_rects(0, nullptr, 0);
  ev::Event key;
  key.type = ev::kKeyDown;
  key.key_code = 0;
  key.text = u"a";
  run(state, key);
}
BENCHMARK(BM_PhysicalKeyFullLock);

void BM_PartialLockClick(benchmark::State& state) {
  prepare();
  const HushRect locked[] = {{0, 0, 1512, 982}, {1512, 0, 2560, 1440}, {-1920, 0, 1920, 1080}};
  hush_macos_set_locked_rects(1, locked, 3);
  ev::Event click;
  click.type = ev::kLeftMouseDown;
  click.location = {-800, 500};  // inside the third locked display
  run(state, click);
}
BENCHMARK(BM_PartialLockClick);

}  // namespace
