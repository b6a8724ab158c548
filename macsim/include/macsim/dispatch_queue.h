// Serial dispatch queues (libdispatch's dispatch_queue_create with default
// attributes): blocks run one at a time, in the order they were queued, on
// a thread of the queue's own.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace macsim::dispatch {

class SerialQueue {
 public:
  static std::shared_ptr<SerialQueue> create(std::string label);
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  const std::string& label() const;
  // Queues the block and returns at once.
  void async(std::function<void()> block);
  // Runs the block on the queue behind everything queued before it and
  // returns when it has run. Called on the queue itself it would wait for
  // ever, as libdispatch's would; here that is a programming error (abort).
  void sync(const std::function<void()>& block);
  // True on the queue's own thread while it runs a block.
  bool is_current() const;

 private:
  struct State;
  explicit SerialQueue(std::string label);
  std::shared_ptr<State> state_;
};

}  // namespace macsim::dispatch
