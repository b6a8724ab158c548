// A worker thread that its owner stops: the owner's destruction asks the
// loop to stop, wakes its sleep and joins it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace hushcurtain_apex_lib::apex_services {

// Shared by the thread and its owner, so it outlives both.
class StopSignal {
 public:
  // Sleeps `d`; false when a stop was asked for (at once or during the sleep).
  bool sleep_for(std::chrono::milliseconds d) const;
  bool stop_requested() const;
  void request_stop();

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stop_ = false;
};

class StoppableThread {
 public:
  StoppableThread() = default;
  StoppableThread(const StoppableThread&) = delete;
  StoppableThread& operator=(const StoppableThread&) = delete;
  // Stops the loop and joins it; when the owner goes on the thread itself,
  // the thread is let go and ends at its next check of the signal.
  ~StoppableThread();

  enum class Start { kStarted, kAlreadyRunning, kFailed };
  // Starts `body` once.
  Start start(std::function<void(const StopSignal&)> body);

 private:
  std::mutex mutex_;
  std::shared_ptr<StopSignal> signal_;
  std::thread thread_;
};

}  // namespace hushcurtain_apex_lib::apex_services
