// Runs a piece of work that may hang (a mutex that is not free, a deadlock)
// so that the test fails instead: the work gets a thread of its own, and a
// thread that does not finish in time is abandoned. std::async cannot serve
// here: its future waits for the task when it goes.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace test_support {

// True when `work` finished within `limit`. An abandoned thread keeps
// running; what it captured must outlive it, or the test has failed anyway.
inline bool finishes_within(std::chrono::milliseconds limit, std::function<void()> work) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  std::thread([work = std::move(work), done] {
    work();
    done->set_value();
  }).detach();
  return finished.wait_for(limit) == std::future_status::ready;
}

}  // namespace test_support
