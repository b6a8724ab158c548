// The tap thread and the tap callback (native internals, C linkage, used by
// the input tap and its tests and benchmarks).
#pragma once

#include <cstdint>

#include "core/native/input_tap.h"
#include "macsim/event_tap.h"

// The events the tap listens to: left and right mouse down, up and dragged,
// mouse moved (1 to 7), key down and up (10, 11), modifier flags changed
// (12), system-defined events (14), scroll wheel (22) and other mouse down,
// up and dragged (25 to 27).
inline constexpr std::uint64_t kHushTapEventMask = 0x0E405CFE;

using HushTapCallback = macsim::event_tap::Callback;

extern "C" {

// Starts the tap thread with the given tap callback and options; true when the
// tap runs within 500 ms. Leaves the stored input callbacks as they are.
bool hush_tap_thread_start(HushTapCallback callback, uint32_t options);
// True when the tap thread is idle, at once or within the time-out.
bool hush_tap_thread_stop(uint32_t timeout_ms);
// Enables the tap again if it exists. Called on the tap thread (the callback
// does it when the system has disabled the tap).
void hush_tap_thread_reenable(void);
// True while the tap thread runs a tap that is disabled: the system took it
// away and did not give it back.
bool hush_tap_thread_disabled(void);

// Decides one event: answers it to pass it on, or null to drop it.
macsim::events::Event* hid_tap_callback(macsim::event_tap::Proxy proxy, uint32_t type,
                                        macsim::events::Event* event, void* user_info);
// True for the press of a system key (media, volume, brightness).
bool is_system_key_press(const macsim::events::Event* event);
}

namespace curtain_native::detail {

struct InputCallbacks {
  HushPhysicalInputCallback on_physical;
  HushAgentPassthroughCallback on_agent;
};

// Starts the tap thread; when callbacks is given they are stored, but only
// once it is clear that this start is the one that runs (the tap was idle).
bool tap_thread_start(HushTapCallback callback, uint32_t options, const InputCallbacks* callbacks);

// The input callbacks the tap reports to.
void store_input_callbacks(const InputCallbacks& callbacks);

}  // namespace curtain_native::detail
