// Test support: puts the native layer's process-wide state back to its start
// values between test cases.
#pragma once

namespace curtain_native::testing {

// Lets a blocked tap enable go on, switches to the system clock, stops the tap
// thread (waits up to 5 s), then resets the filter state (default whitelist,
// strict, no rectangles, empty cache, counter 0), the stored input callbacks
// and the keep-awake state. Reset the simulated system afterwards.
void reset_native_state();

}  // namespace curtain_native::testing

namespace curtain_native::detail {
void reset_keep_awake();
}  // namespace curtain_native::detail
