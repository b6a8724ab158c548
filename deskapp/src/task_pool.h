// The pool of threads that runs blocking work (Builder::pool_threads).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace deskapp::detail {

class TaskPool {
 public:
  explicit TaskPool(std::size_t threads);
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  // False once shut down.
  bool submit(std::function<void()> task);
  // Runs what is queued, then joins the threads. A worker that calls this
  // itself (the last app handle died in a task) is detached, not joined; it
  // keeps the queue alive until it ends.
  void shutdown();
  std::size_t size() const { return size_; }

 private:
  struct Shared;
  static void work(const std::shared_ptr<Shared>& shared);

  std::shared_ptr<Shared> shared_;
  std::vector<std::thread> threads_;
  std::size_t size_ = 0;
};

}  // namespace deskapp::detail
