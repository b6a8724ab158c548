// Puts the simulated system back to its start: the native layer's state,
// the whole of macsim and the input bridge's channel and counter.
#pragma once

#include "core/native/native_testing.h"
#include "core/platform/input_bridge.h"
#include "macsim/world.h"

namespace sim_world {

inline void reset_world() {
  curtain_native::testing::reset_native_state();
  macsim::reset();
  curtain_core::platform::clear_hid_channel();
  curtain_core::platform::reset_agent_passthrough_counter();
}

}  // namespace sim_world
