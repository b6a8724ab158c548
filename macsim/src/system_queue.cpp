#include "system_queue.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace macsim::detail {
namespace {

class SystemQueue {
 public:
  SystemQueue() : thread_([this] { loop(); }) {}
  ~SystemQueue() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  void post(std::function<void()> work) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(std::move(work));
    }
    changed_.notify_all();
  }

 private:
  void loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, nothing left
      auto work = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      work();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

SystemQueue& queue() {
  static SystemQueue q;
  return q;
}

}  // namespace

void system_queue_post(std::function<void()> work) {
  queue().post(std::move(work));
}

void system_queue_run_and_wait(std::function<void()> work) {
  std::promise<void> ran;
  auto done = ran.get_future();
  queue().post([&] {
    work();
    ran.set_value();
  });
  done.wait();
}

}  // namespace macsim::detail
