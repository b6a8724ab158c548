// bench-libs: curtain_core_impl curtain_bridge
// Composing the snapshot that every web view receives, and writing it as
// JSON, with six connected displays and the core extensions. A snapshot is
// composed afresh for every emission and reply. Run a Release build.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/bridge/bridge_status.h"
#include "core/core_impl/curtain_provider.h"
#include "core/engine/shared_curtain_engine.h"
#include "core/models/snapshot.h"
#include "core/native/native_testing.h"
#include "core/tests/support/sim_displays.h"
#include "core/util/env.h"
#include "core/util/json.h"
#include "core/util/temp_dir.h"
#include "deskapp/app.h"
#include "macsim/world.h"

namespace {

namespace engine = curtain_core::engine;

// Six displays in a row, each with its screen name.
void six_displays() {
  std::vector<sim_world::SimDisplay> displays;
  for (std::uint32_t id = 1; id <= 6; ++id) {
    displays.push_back(
        sim_world::sim_display(id, "00000000-0000-0000-0000-00000000000" + std::to_string(id),
                               (id - 1) * 2560.0, 2560, 1440));
  }
  sim_world::set_sim_displays(std::move(displays), "Studio Display");
}

// An engine in a private HOME, like the one the application builds.
struct Bench {
  Bench() {
    env.set_var("HOME", home.path().string()).set_temp_dir(home.path());
    scoped.emplace(env);
    curtain_native::testing::reset_native_state();
    macsim::reset();
    six_displays();
    engine::EngineConfig config;
    config.app_id = "com.hushcurtain.apex";
    config.config_file_name = "config.json";
    config.bridge_file_name = "bridge.json";
    config.content_providers.push_back(
        std::make_unique<curtain_core::core_impl::curtain_provider::CoreUnifiedCurtainProvider>());
    eng.emplace(engine::SharedCurtainEngine::create(std::move(config)));
  }

  curtain_core::util::TempDir home;
  curtain_core::util::FakeEnv env;
  std::optional<curtain_core::util::ScopedEnv> scoped;
  std::optional<engine::SharedCurtainEngine> eng;
  deskapp::App app;  // the native display list answers; no framework needed
};

Bench& bench() {
  static Bench b;
  return b;
}

void BM_ComposeSnapshot(benchmark::State& state) {
  auto& b = bench();
  for (auto _ : state) {
    auto snap = b.eng->snapshot(b.app);
    benchmark::DoNotOptimize(snap);
  }
}
BENCHMARK(BM_ComposeSnapshot);

void BM_SerializeSnapshot(benchmark::State& state) {
  auto& b = bench();
  const auto snap = b.eng->snapshot(b.app);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = curtain_core::models::to_json_compact(snap);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SerializeSnapshot);

// The way the snapshot used to be written, for comparison in the same run:
// an ordered value built first, then dumped.
void BM_SerializeSnapshotThroughATree(benchmark::State& state) {
  auto& b = bench();
  const auto snap = b.eng->snapshot(b.app);
  for (auto _ : state) {
    auto text = curtain_core::util::json::dump(curtain_core::util::json::write(snap));
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_SerializeSnapshotThroughATree);

void BM_ComposeAndSerializeSnapshot(benchmark::State& state) {
  auto& b = bench();
  for (auto _ : state) {
    auto text = curtain_core::models::to_json_compact(b.eng->snapshot(b.app));
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_ComposeAndSerializeSnapshot);

// What GET /status composes and writes for every request.
void BM_ComposeAndWriteBridgeStatus(benchmark::State& state) {
  auto& b = bench();
  for (auto _ : state) {
    auto text =
        curtain_core::util::json::to_text(curtain_core::bridge_status::BridgeStatus::from_snapshot(
            b.eng->snapshot(b.app, engine::SharedCurtainEngine::SnapshotParts::kStatus)));
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_ComposeAndWriteBridgeStatus);

}  // namespace
