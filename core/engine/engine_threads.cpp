#include "core/engine/engine_threads.h"

#include <cstdio>
#include <cstdlib>

namespace curtain_core::engine {

EngineThreads::~EngineThreads() {
  // A thread that held the last engine handle ends here on itself.
  for (auto& e : threads_) {
    if (!e.thread.joinable()) continue;
    if (e.thread.get_id() == std::this_thread::get_id()) {
      e.thread.detach();
    } else {
      e.thread.join();
    }
  }
}

void EngineThreads::spawn_failed() {
  std::fprintf(stderr, "failed to spawn thread\n");
  std::abort();
}

std::size_t EngineThreads::running() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t n = 0;
  for (const auto& e : threads_) {
    if (!e.done->load(std::memory_order_acquire)) ++n;
  }
  return n;
}

void EngineThreads::reap_locked(std::vector<std::thread>& out) {
  for (auto it = threads_.begin(); it != threads_.end();) {
    if (it->done->load(std::memory_order_acquire) &&
        it->thread.get_id() != std::this_thread::get_id()) {
      out.push_back(std::move(it->thread));
      it = threads_.erase(it);
    } else {
      ++it;
    }
  }
}

void EngineThreads::join_all(std::vector<std::thread>& threads) {
  for (auto& t : threads) {
    if (t.joinable()) t.join();
  }
}

}  // namespace curtain_core::engine
