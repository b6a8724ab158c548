#include "core/native/native_testing.h"

#include "core/native/tap_filter.h"
#include "core/native/tap_thread.h"
#include "macsim/clock.h"
#include "macsim/event_tap.h"

namespace curtain_native::testing {

void reset_native_state() {
  macsim::event_tap::control::release_late_enable();
  macsim::clock::control::use_system();
  hush_tap_thread_stop(5000);
  tap_filter::reset();
  detail::store_input_callbacks({nullptr, nullptr});
  detail::reset_keep_awake();
}

}  // namespace curtain_native::testing
