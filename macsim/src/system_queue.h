// The system's own background thread: replies that the real system delivers
// on a queue of its choosing run here, one at a time, in order.
#pragma once

#include <functional>

namespace macsim::detail {

// Queues work to the system thread without waiting.
void system_queue_post(std::function<void()> work);
// Runs work on the system thread and returns after it ran.
void system_queue_run_and_wait(std::function<void()> work);

}  // namespace macsim::detail
