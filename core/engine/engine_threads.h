// The helper threads an engine starts (the input thread of each lock, the
// quit waiter, the clean-up retrier). Finished ones are joined when the
// next one starts; the rest when the engine goes away.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace curtain_core::engine {

class EngineThreads {
 public:
  EngineThreads() = default;
  EngineThreads(const EngineThreads&) = delete;
  EngineThreads& operator=(const EngineThreads&) = delete;
  ~EngineThreads();

  // Starts `body` on a new thread. If no thread can be started the process
  // stops with "failed to spawn thread".
  template <class F>
  void spawn(F body) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread;
    try {
      thread = std::thread([body = std::move(body), done]() mutable {
        body();
        done->store(true, std::memory_order_release);
      });
    } catch (...) {
      spawn_failed();
    }
    std::vector<std::thread> finished;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      reap_locked(finished);
      threads_.push_back({std::move(thread), std::move(done)});
    }
    join_all(finished);
  }

  // Number of threads started and not yet seen finished.
  std::size_t running();

 private:
  struct Entry {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  [[noreturn]] static void spawn_failed();
  void reap_locked(std::vector<std::thread>& out);
  static void join_all(std::vector<std::thread>& threads);

  std::mutex mutex_;
  std::vector<Entry> threads_;
};

}  // namespace curtain_core::engine
