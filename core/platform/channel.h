// An unbounded multi-producer, single-consumer channel. Senders never wait,
// so the input tap thread can hand events on without ever blocking on the
// thread that consumes them.
//
//   auto [tx, rx] = platform::unbounded_channel<int>();
//   tx.send(1);                       // any thread; false once rx is gone
//   std::optional<int> v = rx.recv(); // none once every sender is gone
//
// The channel closes for the receiver when the last Sender is destroyed and
// everything queued has been received; it closes for the senders when the
// Receiver is destroyed (what was queued is dropped with it).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "core/util/result.h"

namespace curtain_core::platform {

template <class T>
class Sender;
template <class T>
class Receiver;
template <class T>
std::pair<Sender<T>, Receiver<T>> unbounded_channel();

// Why a bounded receive gave no value.
enum class RecvError {
  kTimedOut,  // nothing arrived before the deadline; the channel is still open
  kClosed,    // every sender is gone and nothing is left
};

namespace detail {

template <class T>
struct ChannelState {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<T> queue;
  std::size_t senders = 0;
  bool receiver_alive = true;
};

}  // namespace detail

// The sending end; copies share the channel.
template <class T>
class Sender {
 public:
  Sender(const Sender& other) : state_(other.state_) { add_sender(); }
  Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}
  Sender& operator=(const Sender& other) {
    if (this != &other) {
      Sender copy(other);
      swap(copy);
    }
    return *this;
  }
  Sender& operator=(Sender&& other) noexcept {
    if (this != &other) {
      Sender moved(std::move(other));
      swap(moved);
    }
    return *this;
  }
  ~Sender() { drop_sender(); }

  // Queues the value; false (and the value is dropped) when the receiver is
  // gone or this sender was moved from.
  bool send(T value) const {
    if (!state_) return false;
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      if (!state_->receiver_alive) return false;
      state_->queue.push_back(std::move(value));
    }
    state_->changed.notify_one();
    return true;
  }

  // True when nothing sent from now on can be received.
  bool is_closed() const {
    if (!state_) return true;
    std::lock_guard<std::mutex> lock(state_->mutex);
    return !state_->receiver_alive;
  }

  void swap(Sender& other) noexcept { state_.swap(other.state_); }

 private:
  friend std::pair<Sender<T>, Receiver<T>> unbounded_channel<T>();
  explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {
    add_sender();
  }

  void add_sender() {
    if (!state_) return;
    std::lock_guard<std::mutex> lock(state_->mutex);
    ++state_->senders;
  }
  void drop_sender() {
    if (!state_) return;
    bool last = false;
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      last = --state_->senders == 0;
    }
    if (last) state_->changed.notify_all();
    state_.reset();
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

// The receiving end; move-only, used by one thread at a time.
template <class T>
class Receiver {
 public:
  Receiver(Receiver&& other) noexcept : state_(std::move(other.state_)) {}
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      close();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { close(); }

  // Waits without limit for the next value; none once the channel is closed.
  std::optional<T> recv() {
    if (!state_) return std::nullopt;
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->changed.wait(lock, [this] { return !state_->queue.empty() || state_->senders == 0; });
    return take(lock);
  }

  // Waits at most until the deadline for the next value.
  template <class Clock, class Duration>
  util::Result<T, RecvError> recv_until(std::chrono::time_point<Clock, Duration> deadline) {
    if (!state_) return util::Err{RecvError::kClosed};
    std::unique_lock<std::mutex> lock(state_->mutex);
    const bool ready = state_->changed.wait_until(
        lock, deadline, [this] { return !state_->queue.empty() || state_->senders == 0; });
    if (!ready) return util::Err{RecvError::kTimedOut};
    auto value = take(lock);
    if (!value) return util::Err{RecvError::kClosed};
    return std::move(*value);
  }

  template <class Rep, class Period>
  util::Result<T, RecvError> recv_for(std::chrono::duration<Rep, Period> timeout) {
    return recv_until(std::chrono::steady_clock::now() + timeout);
  }

  // The next value if one is queued now (kTimedOut: none yet, still open).
  util::Result<T, RecvError> try_recv() {
    if (!state_) return util::Err{RecvError::kClosed};
    std::unique_lock<std::mutex> lock(state_->mutex);
    if (state_->queue.empty()) {
      return util::Err{state_->senders == 0 ? RecvError::kClosed : RecvError::kTimedOut};
    }
    auto value = take(lock);
    return std::move(*value);
  }

 private:
  friend std::pair<Sender<T>, Receiver<T>> unbounded_channel<T>();
  explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

  std::optional<T> take(std::unique_lock<std::mutex>&) {
    if (state_->queue.empty()) return std::nullopt;
    std::optional<T> value(std::move(state_->queue.front()));
    state_->queue.pop_front();
    return value;
  }

  void close() {
    if (!state_) return;
    std::deque<T> dropped;
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      state_->receiver_alive = false;
      dropped.swap(state_->queue);
    }
    state_.reset();
    // `dropped` is destroyed here, outside the lock.
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> unbounded_channel() {
  auto state = std::make_shared<detail::ChannelState<T>>();
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace curtain_core::platform
