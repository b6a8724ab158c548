// The calls a simulated native window received, and the ones a passive
// shield window gets: the native layer applies them and the platform layer
// must reach them through the framework.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "macsim/native_window.h"

namespace sim_world {

using NativeCalls = std::vector<std::pair<std::string, std::string>>;

// (name, value) of every call, in order.
inline NativeCalls native_calls(const macsim::NativeWindow& window) {
  NativeCalls out;
  for (const auto& c : window.calls()) out.emplace_back(c.name, c.value);
  return out;
}

// A passive shield's settings in order; `frame` is the value of the frame
// call.
inline NativeCalls passive_shield_calls(const std::string& frame) {
  return {
      {"level", "1050"},
      {"collectionBehavior", "337"},
      {"sharingType", "0"},
      {"ignoresMouseEvents", "true"},
      {"opaque", "false"},
      {"backgroundColor", "clear"},
      {"hasShadow", "false"},
      {"movable", "false"},
      {"movableByWindowBackground", "false"},
      {"frame", frame},
      {"orderFrontRegardless", ""},
  };
}

}  // namespace sim_world
