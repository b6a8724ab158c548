#include "src/services/stoppable_thread.h"

#include <system_error>

namespace hushcurtain_apex_lib::apex_services {

bool StopSignal::sleep_for(std::chrono::milliseconds d) const {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, d, [this] { return stop_; });
  return !stop_;
}

bool StopSignal::stop_requested() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stop_;
}

void StopSignal::request_stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
}

StoppableThread::~StoppableThread() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!signal_) return;
  signal_->request_stop();
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

StoppableThread::Start StoppableThread::start(std::function<void(const StopSignal&)> body) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (signal_) return Start::kAlreadyRunning;
  auto signal = std::make_shared<StopSignal>();
  try {
    thread_ = std::thread([signal, body = std::move(body)] { body(*signal); });
  } catch (const std::system_error&) {
    return Start::kFailed;
  }
  signal_ = std::move(signal);
  return Start::kStarted;
}

}  // namespace hushcurtain_apex_lib::apex_services
