#include "main_wait.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace deskapp::detail {
namespace {

enum class JobState { kQueued, kStarted, kDone, kDropped, kAbandoned };

struct JobSlot {
  std::mutex mutex;
  std::condition_variable changed;
  JobState state = JobState::kQueued;
};

// Owned by the posted closure: runs the job unless its waiter gave up, and
// tells the waiter when the loop drops the job unrun.
class Runner {
 public:
  Runner(std::shared_ptr<JobSlot> slot, std::function<void()> job)
      : slot_(std::move(slot)), job_(std::move(job)) {}
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  ~Runner() {
    std::lock_guard<std::mutex> lock(slot_->mutex);
    if (slot_->state == JobState::kQueued) {
      slot_->state = JobState::kDropped;
      slot_->changed.notify_all();
    }
  }

  void run() {
    {
      std::lock_guard<std::mutex> lock(slot_->mutex);
      if (slot_->state != JobState::kQueued) return;
      slot_->state = JobState::kStarted;
    }
    job_();
    job_ = nullptr;  // let what the job captured go before the waiter wakes
    std::lock_guard<std::mutex> lock(slot_->mutex);
    slot_->state = JobState::kDone;
    slot_->changed.notify_all();
  }

 private:
  std::shared_ptr<JobSlot> slot_;
  std::function<void()> job_;
};

}  // namespace

Status post_job_and_wait(const std::function<bool(std::function<void()>)>& post,
                         std::function<void()> job, std::chrono::milliseconds timeout) {
  auto slot = std::make_shared<JobSlot>();
  auto runner = std::make_shared<Runner>(slot, std::move(job));
  bool posted = post([runner] { runner->run(); });
  runner.reset();
  if (!posted) return make_error(ErrorCode::kNotRunning, "the main loop is not running");

  std::unique_lock<std::mutex> lock(slot->mutex);
  bool finished = slot->changed.wait_for(lock, timeout, [&] {
    return slot->state == JobState::kDone || slot->state == JobState::kDropped;
  });
  if (!finished) {
    if (slot->state == JobState::kQueued) slot->state = JobState::kAbandoned;
    return make_error(ErrorCode::kTimedOut, "the main thread did not answer within " +
                                                std::to_string(timeout.count()) + " ms");
  }
  if (slot->state == JobState::kDropped) {
    return make_error(ErrorCode::kNotRunning, "the main loop ended before the job ran");
  }
  return {};
}

}  // namespace deskapp::detail
