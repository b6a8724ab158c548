// The input consumer of a lock: one thread per lock hands every captured
// event to the engine and, when the virtual pointer moved, tells every web
// view where it is now, at most once per throttle interval. The first move
// after a quiet spell goes out at once; a stream of moves yields one event
// per interval carrying the latest position.
//
// Time is the engine's monotonic clock (util::monotonic_now), so a test
// clock decides when the throttle has passed.
#pragma once

#include <chrono>

#include "core/platform/input_bridge.h"
#include "deskapp/app.h"

namespace curtain_core::engine {
class SharedCurtainEngine;
}

namespace curtain_core::pointer {

inline constexpr const char* kCursorEvent = "curtain://cursor";
inline constexpr std::chrono::milliseconds kCursorThrottle{8};

// Runs until the channel closes (the lock end removed its sender).
void feed(platform::HidReceiver receiver, const engine::SharedCurtainEngine& engine,
          const deskapp::App& app, std::chrono::milliseconds throttle = kCursorThrottle);

}  // namespace curtain_core::pointer
