#include "core/engine/transition_queue.h"

#include <cstdio>
#include <exception>

namespace curtain_core::transition {

TransitionQueue::TransitionQueue() : state_(std::make_shared<State>()) {
  worker_ = std::thread([state = state_] { work(state); });
}

TransitionQueue::~TransitionQueue() {
  std::deque<Job> dropped;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->closed = true;
    dropped.swap(state_->jobs);
  }
  state_->ready.notify_all();
  dropped.clear();  // closes their reply channels
  // The last engine handle may be released by a job on the worker itself.
  if (worker_.get_id() == std::this_thread::get_id()) {
    worker_.detach();
  } else if (worker_.joinable()) {
    worker_.join();
  }
}

void TransitionQueue::push(Job job) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->closed) return;  // the job is dropped: its reply channel closes
    state_->jobs.push_back(std::move(job));
  }
  state_->ready.notify_one();
}

void TransitionQueue::work(const std::shared_ptr<State>& state) {
  for (;;) {
    std::optional<Job> job;
    {
      std::unique_lock<std::mutex> lock(state->mutex);
      state->ready.wait(lock, [&] { return state->closed || !state->jobs.empty(); });
      if (state->jobs.empty()) return;  // closed and drained
      job.emplace(std::move(state->jobs.front()));
      state->jobs.pop_front();
    }
    try {
      job->run();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "transition job failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "transition job failed\n");
    }
    job.reset();  // frees what the job owned, before the next one
  }
}

}  // namespace curtain_core::transition
