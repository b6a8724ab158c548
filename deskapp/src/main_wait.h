// Post-and-wait on an event loop, bounded, shared by the app and the
// headless driver.
#pragma once

#include <chrono>
#include <functional>

#include "deskapp/result.h"

namespace deskapp::detail {

// Posts `job` with `post` and waits at most `timeout` for it to finish.
// kTimedOut when it did not finish in time (a job that had not started by
// then is skipped for good), kNotRunning when `post` refused it or the loop
// dropped it unrun.
Status post_job_and_wait(const std::function<bool(std::function<void()>)>& post,
                         std::function<void()> job, std::chrono::milliseconds timeout);

}  // namespace deskapp::detail
