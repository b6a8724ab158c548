#include "task_pool.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace deskapp::detail {

struct TaskPool::Shared {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> queue;
  bool stopping = false;
};

TaskPool::TaskPool(std::size_t threads) : shared_(std::make_shared<Shared>()), size_(threads) {
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) {
    threads_.emplace_back([shared = shared_] { work(shared); });
  }
}

TaskPool::~TaskPool() {
  shutdown();
}

bool TaskPool::submit(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    if (shared_->stopping) return false;
    shared_->queue.push_back(std::move(task));
  }
  shared_->wake.notify_one();
  return true;
}

void TaskPool::shutdown() {
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->stopping = true;
  }
  shared_->wake.notify_all();
  std::vector<std::thread> threads;
  threads.swap(threads_);
  for (auto& thread : threads) {
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();
    } else if (thread.joinable()) {
      thread.join();
    }
  }
}

void TaskPool::work(const std::shared_ptr<Shared>& shared) {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> lock(shared->mutex);
      shared->wake.wait(lock, [&] { return shared->stopping || !shared->queue.empty(); });
      if (shared->queue.empty()) return;  // stopping, and nothing left to run
      task = std::move(shared->queue.front());
      shared->queue.pop_front();
    }
    task();
  }
}

}  // namespace deskapp::detail
