#include "macsim/main_queue_thread.h"

#include <chrono>

namespace macsim {

MainQueueThread::MainQueueThread() : thread_([this] { loop(); }) {}

MainQueueThread::~MainQueueThread() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    stalled_ = false;
  }
  changed_.notify_all();
  thread_.join();
}

void MainQueueThread::post(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(work));
    ++posted_;
  }
  changed_.notify_all();
}

bool MainQueueThread::is_main_thread() const {
  return std::this_thread::get_id() == thread_.get_id();
}

bool MainQueueThread::drain(std::uint64_t timeout_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  const std::uint64_t target = posted_;
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                           [&] { return done_ >= target; });
}

void MainQueueThread::stall() {
  std::lock_guard<std::mutex> lock(mutex_);
  stalled_ = true;
}

void MainQueueThread::resume() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stalled_ = false;
  }
  changed_.notify_all();
}

void MainQueueThread::loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || (!stalled_ && !queue_.empty()); });
    if (queue_.empty()) return;  // stopping with nothing left
    auto work = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    work();
    lock.lock();
    ++done_;
    changed_.notify_all();
  }
}

}  // namespace macsim
