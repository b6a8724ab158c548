#include "macsim/dispatch_queue.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace macsim::dispatch {

// Shared with the worker, which may outlive the queue object by a block.
struct SerialQueue::State {
  std::string label;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> blocks;
  bool closing = false;
  std::thread::id worker;
};

SerialQueue::SerialQueue(std::string label) : state_(std::make_shared<State>()) {
  state_->label = std::move(label);
}

std::shared_ptr<SerialQueue> SerialQueue::create(std::string label) {
  std::shared_ptr<SerialQueue> queue(new SerialQueue(std::move(label)));
  std::shared_ptr<State> state = queue->state_;
  std::thread worker([state] {
    std::unique_lock<std::mutex> lock(state->mutex);
    for (;;) {
      state->wake.wait(lock, [&] { return state->closing || !state->blocks.empty(); });
      if (state->blocks.empty()) return;  // closing, and nothing left to run
      auto block = std::move(state->blocks.front());
      state->blocks.pop_front();
      lock.unlock();
      block();
      block = nullptr;  // whatever the block held goes before the next one
      lock.lock();
    }
  });
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->worker = worker.get_id();
  }
  // The worker ends by itself once the queue is gone and drained.
  worker.detach();
  return queue;
}

SerialQueue::~SerialQueue() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->closing = true;
  state_->wake.notify_all();
}

const std::string& SerialQueue::label() const {
  return state_->label;
}

void SerialQueue::async(std::function<void()> block) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->blocks.push_back(std::move(block));
  state_->wake.notify_all();
}

void SerialQueue::sync(const std::function<void()>& block) {
  if (is_current()) {
    std::fprintf(stderr, "macsim: dispatch_sync onto the current queue %s\n",
                 state_->label.c_str());
    std::abort();
  }
  std::mutex done_mutex;
  std::condition_variable done_cv;
  bool done = false;
  async([&] {
    block();
    std::lock_guard<std::mutex> lock(done_mutex);
    done = true;
    done_cv.notify_all();
  });
  std::unique_lock<std::mutex> lock(done_mutex);
  done_cv.wait(lock, [&] { return done; });
}

bool SerialQueue::is_current() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return std::this_thread::get_id() == state_->worker;
}

}  // namespace macsim::dispatch
