// A ready-made main dispatcher for code that runs without the desktop
// framework (tests of native code, tools): one thread of its own acts as the
// main thread and runs the posted work in order.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "macsim/dispatch.h"

namespace macsim {

class MainQueueThread : public MainDispatcher {
 public:
  MainQueueThread();
  ~MainQueueThread() override;  // runs what is queued, then joins
  MainQueueThread(const MainQueueThread&) = delete;
  MainQueueThread& operator=(const MainQueueThread&) = delete;

  void post(std::function<void()> work) override;
  bool is_main_thread() const override;

  // Waits (real time) until everything posted so far has run; false on
  // time-out. Must not be called on the main thread.
  bool drain(std::uint64_t timeout_ms = 5000);
  // While stalled, posted work is kept but not run.
  void stall();
  void resume();

 private:
  void loop();

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> queue_;
  std::uint64_t posted_ = 0;
  std::uint64_t done_ = 0;
  bool stalled_ = false;
  bool stopping_ = false;
  std::thread thread_;  // last: starts after the state above exists
};

}  // namespace macsim
