// The bridge of a test engine, served for bench/bridge_wrk.sh. Disabled in
// normal runs; the script starts it with --gtest_also_run_disabled_tests
// and HUSH_BRIDGE_BENCH_INFO naming a file, into which it writes
// "<port> <token>". It serves until that file is removed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "bridge/bridge_fixture.h"

namespace bridge_test {
namespace {

TEST_F(BridgeTest, DISABLED_ServeForBenchmark) {
  const char* info = std::getenv("HUSH_BRIDGE_BENCH_INFO");
  if (info == nullptr) GTEST_SKIP() << "HUSH_BRIDGE_BENCH_INFO is not set";
  const std::filesystem::path info_path(info);
  {
    const auto partial = std::filesystem::path(info_path).concat(".part");
    std::ofstream out(partial);
    out << port() << ' ' << token_ << '\n';
    out.close();
    std::filesystem::rename(partial, info_path);  // the script sees all of it or nothing
  }
  while (std::filesystem::exists(info_path)) {
    // The headless backend keeps every event it delivers; drop them so a
    // long run of /agent reports does not pile up snapshots.
    sim_->clear_events("main");
    std::this_thread::sleep_for(50ms);
  }
}

}  // namespace
}  // namespace bridge_test
