// The serial transition queue: one worker thread runs every lock, extend,
// shield-update and unlock job, one at a time, in submission order. Each
// submission gets its own reply channel; a job that ends without answering
// (it threw, or was dropped unrun) closes the channel instead.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "core/util/clock.h"

namespace curtain_core::transition {

namespace detail {

template <class R>
struct ReplyState {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<R> value;
  bool closed = false;  // the sender is gone
};

}  // namespace detail

// What a non-blocking look at a reply channel found.
enum class ReplyStatus { kPending, kReady, kClosed };

template <class R>
class ReplyReceiver;

// The sending end: sends at most one value; dropping it closes the channel.
template <class R>
class ReplySender {
 public:
  explicit ReplySender(std::shared_ptr<detail::ReplyState<R>> state) : state_(std::move(state)) {}
  ReplySender(ReplySender&&) noexcept = default;
  ReplySender& operator=(ReplySender&& other) noexcept {
    close();
    state_ = std::move(other.state_);
    return *this;
  }
  ReplySender(const ReplySender&) = delete;
  ReplySender& operator=(const ReplySender&) = delete;
  ~ReplySender() { close(); }

  void send(R value) {
    if (!state_) return;
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      state_->value.emplace(std::move(value));
      state_->closed = true;
    }
    state_->changed.notify_all();
    state_.reset();
  }

 private:
  void close() {
    if (!state_) return;
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      state_->closed = true;
    }
    state_->changed.notify_all();
    state_.reset();
  }

  std::shared_ptr<detail::ReplyState<R>> state_;
};

// The receiving end. It may be waited on, looked at, or dropped.
template <class R>
class ReplyReceiver {
 public:
  ReplyReceiver() = default;  // a channel that is already closed
  explicit ReplyReceiver(std::shared_ptr<detail::ReplyState<R>> state) : state_(std::move(state)) {}

  // Blocks until the reply comes; none when the channel closed without one.
  std::optional<R> wait() {
    if (!state_) return std::nullopt;
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->changed.wait(lock, [&] { return state_->closed; });
    return take(lock);
  }

  // Waits until the reply comes, the channel closes, or the deadline of the
  // engine's monotonic clock passes (measured in short real slices, so that
  // a test clock moved forward is noticed too).
  ReplyStatus wait_until(util::MonotonicTime deadline) {
    if (!state_) return ReplyStatus::kClosed;
    std::unique_lock<std::mutex> lock(state_->mutex);
    while (!state_->closed) {
      if (util::monotonic_now() >= deadline) return ReplyStatus::kPending;
      state_->changed.wait_for(lock, std::chrono::milliseconds(20));
    }
    return state_->value ? ReplyStatus::kReady : ReplyStatus::kClosed;
  }

  // A look without blocking.
  ReplyStatus poll() const {
    if (!state_) return ReplyStatus::kClosed;
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (!state_->closed) return ReplyStatus::kPending;
    return state_->value ? ReplyStatus::kReady : ReplyStatus::kClosed;
  }

 private:
  std::optional<R> take(std::unique_lock<std::mutex>&) {
    std::optional<R> out = std::move(state_->value);
    state_->value.reset();
    return out;
  }

  std::shared_ptr<detail::ReplyState<R>> state_;
};

template <class R>
std::pair<ReplySender<R>, ReplyReceiver<R>> reply_channel() {
  auto state = std::make_shared<detail::ReplyState<R>>();
  return {ReplySender<R>(state), ReplyReceiver<R>(state)};
}

// A job: runs once on the worker and frees what it owns afterwards.
class Job {
 public:
  template <class F>
  explicit Job(F body) : body_(std::make_unique<Body<F>>(std::move(body))) {}
  void run() { body_->run(); }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual void run() = 0;
  };
  template <class F>
  struct Body : Base {
    explicit Body(F f) : f(std::move(f)) {}
    void run() override { f(); }
    F f;
  };
  std::unique_ptr<Base> body_;
};

class TransitionQueue {
 public:
  // Starts the worker thread.
  TransitionQueue();
  // Stops taking jobs, drops those not yet run (their callers see a closed
  // channel) and ends the worker after its current job.
  ~TransitionQueue();
  TransitionQueue(const TransitionQueue&) = delete;
  TransitionQueue& operator=(const TransitionQueue&) = delete;

  // Queues `body` (a callable answering R) and returns its reply channel.
  // Never blocks. An exception leaving the body closes the channel and
  // leaves the worker running.
  template <class R, class F>
  ReplyReceiver<R> submit(F body) {
    auto [sender, receiver] = reply_channel<R>();
    push(Job(
        [body = std::move(body), sender = std::move(sender)]() mutable { sender.send(body()); }));
    return std::move(receiver);
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Job> jobs;
    bool closed = false;
  };

  void push(Job job);
  static void work(const std::shared_ptr<State>& state);

  std::shared_ptr<State> state_;
  std::thread worker_;
};

}  // namespace curtain_core::transition
