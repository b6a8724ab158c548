// The serial queue: submission order, one reply per job, a throwing job
// that leaves the worker running, and jobs dropped unrun.
#include "core/engine/transition_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/engine/lock_requests.h"

namespace curtain_core::transition {
namespace {

using namespace std::chrono_literals;

// Holds the worker inside a job until opened.
class Gate {
 public:
  void open() {
    {
      std::lock_guard<std::mutex> lock(m_);
      open_ = true;
    }
    cv_.notify_all();
  }
  void pass() {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
};

TEST(TransitionQueueTest, JobsRunOneAtATimeInSubmissionOrder) {
  TransitionQueue queue;
  std::mutex m;
  std::vector<int> order;
  std::atomic<int> running{0};
  std::atomic<int> overlap{0};
  std::vector<ReplyReceiver<int>> replies;
  for (int i = 0; i < 20; ++i) {
    replies.push_back(queue.submit<int>([&, i] {
      if (running.fetch_add(1) != 0) overlap++;
      std::this_thread::sleep_for(100us);
      {
        std::lock_guard<std::mutex> lock(m);
        order.push_back(i);
      }
      running.fetch_sub(1);
      return i * 10;
    }));
  }
  for (int i = 0; i < 20; ++i) EXPECT_EQ(replies[i].wait(), std::optional<int>(i * 10));
  EXPECT_EQ(overlap.load(), 0);
  std::vector<int> expected(20);
  for (int i = 0; i < 20; ++i) expected[i] = i;
  EXPECT_EQ(order, expected);
}

TEST(TransitionQueueTest, AThrowingJobClosesItsReplyAndTheWorkerGoesOn) {
  TransitionQueue queue;
  auto bad = queue.submit<Result<void>>([]() -> Result<void> { throw std::runtime_error("boom"); });
  auto good = queue.submit<int>([] { return 7; });
  auto answer = lock_requests::wait(std::move(bad));
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), Text("backend:lock.interrupted"));
  EXPECT_EQ(good.wait(), std::optional<int>(7));
}

TEST(TransitionQueueTest, PollSeesPendingThenReady) {
  TransitionQueue queue;
  Gate gate;
  auto reply = queue.submit<int>([&] {
    gate.pass();
    return 1;
  });
  EXPECT_EQ(reply.poll(), ReplyStatus::kPending);
  gate.open();
  EXPECT_EQ(reply.wait(), std::optional<int>(1));
  EXPECT_EQ(ReplyReceiver<int>().poll(), ReplyStatus::kClosed);
}

TEST(TransitionQueueTest, JobsNotRunWhenTheQueueGoesAwayCloseTheirReplies) {
  Gate gate;
  ReplyReceiver<Result<void>> later;
  std::atomic<bool> later_ran{false};
  std::thread closer;
  {
    auto queue = std::make_unique<TransitionQueue>();
    std::atomic<bool> started{false};
    auto first = queue->submit<int>([&] {
      started = true;
      gate.pass();
      return 1;
    });
    later = queue->submit<Result<void>>([&] {
      later_ran = true;
      return Result<void>{};
    });
    while (!started.load()) std::this_thread::yield();
    // The destructor waits for the running job, so open the gate meanwhile.
    closer = std::thread([&] {
      std::this_thread::sleep_for(20ms);
      gate.open();
    });
    queue.reset();
    EXPECT_EQ(first.wait(), std::optional<int>(1));
  }
  closer.join();
  EXPECT_FALSE(later_ran.load());
  auto answer = lock_requests::wait(std::move(later));
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().key(), "backend:lock.interrupted");
}

TEST(TransitionQueueTest, WaitUntilFollowsTheEngineClock) {
  util::FakeClock clock;
  util::ScopedClockSource scoped(clock);
  TransitionQueue queue;
  Gate gate;
  auto reply = queue.submit<int>([&] {
    gate.pass();
    return 1;
  });
  const auto deadline = util::monotonic_now() + 10s;
  std::atomic<bool> done{false};
  std::thread waiter([&] {
    EXPECT_EQ(reply.wait_until(deadline), ReplyStatus::kPending);
    done = true;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(done.load());  // real time passes, the engine clock does not
  clock.advance(10s);
  waiter.join();
  gate.open();
  EXPECT_EQ(reply.wait_until(util::monotonic_now() + 10s), ReplyStatus::kReady);
}

}  // namespace
}  // namespace curtain_core::transition
