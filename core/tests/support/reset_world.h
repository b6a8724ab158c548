// Puts the simulated system back to its start: the native layer's state,
// the whole of macsim and the input bridge's channel and counter.
#pragma once

#include <cstdint>

#include "core/native/native_testing.h"
#include "core/platform/input_bridge.h"
#include "macsim/processes.h"
#include "macsim/world.h"

namespace sim_world {

// The application's pid in the tests' world. The world starts with this
// process's real pid, and pids wrap: one that happened to equal a made-up
// poster's pid would turn that poster into "the application itself".
inline constexpr std::int32_t kTestOwnPid = 999983;

// The native layer's state and the whole of macsim.
inline void reset_sim() {
  curtain_native::testing::reset_native_state();
  macsim::reset();
  macsim::processes::control::set_own_pid(kTestOwnPid);
}

inline void reset_world() {
  reset_sim();
  curtain_core::platform::clear_hid_channel();
  curtain_core::platform::reset_agent_passthrough_counter();
}

}  // namespace sim_world
