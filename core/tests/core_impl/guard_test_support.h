// Shared set-up of the sleep-guard tests: a clean simulated system (command
// runner, power assertions, own process id) for every case.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/native/native_testing.h"
#include "macsim/commands.h"
#include "macsim/processes.h"
#include "macsim/world.h"

namespace guard_test {

inline constexpr std::int32_t kOwnPid = 4242;

class GuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_world();
    macsim::processes::control::set_own_pid(kOwnPid);
  }
  void TearDown() override { reset_world(); }

  static void reset_world() {
    curtain_native::testing::reset_native_state();
    macsim::reset();
  }

  static std::vector<std::vector<std::string>> argvs() {
    std::vector<std::vector<std::string>> out;
    for (auto& inv : macsim::commands::control::invocations()) out.push_back(inv.argv);
    return out;
  }
  // Invocations of one program (matched by argv[0]).
  static std::size_t runs_of(const std::string& program) {
    std::size_t n = 0;
    for (auto& inv : macsim::commands::control::invocations()) {
      if (!inv.argv.empty() && inv.argv[0] == program) ++n;
    }
    return n;
  }
};

}  // namespace guard_test
