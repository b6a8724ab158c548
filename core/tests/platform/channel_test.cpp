// The unbounded input channel: closing from either end, bounded waits, and
// several producers at once.
#include "core/platform/channel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace curtain_core::platform {
namespace {

using namespace std::chrono_literals;

TEST(ChannelTest, ReceiverDrainsQueuedValuesBeforeSeeingTheClose) {
  auto [tx, rx] = unbounded_channel<int>();
  auto copy = tx;
  EXPECT_TRUE(tx.send(1));
  EXPECT_TRUE(copy.send(2));
  { auto gone = std::move(tx); }
  EXPECT_EQ(rx.try_recv().value(), 1);  // one sender left: still open
  { auto gone = std::move(copy); }
  EXPECT_EQ(rx.recv(), std::optional<int>(2));
  EXPECT_EQ(rx.recv(), std::nullopt);
  EXPECT_EQ(rx.try_recv().error(), RecvError::kClosed);
  EXPECT_EQ(rx.recv_for(1ms).error(), RecvError::kClosed);
}

TEST(ChannelTest, SendersSeeTheReceiverGoAndQueuedValuesAreFreed) {
  auto [tx, rx] = unbounded_channel<std::shared_ptr<int>>();
  auto value = std::make_shared<int>(7);
  EXPECT_FALSE(tx.is_closed());
  EXPECT_TRUE(tx.send(value));
  { auto gone = std::move(rx); }
  EXPECT_TRUE(tx.is_closed());
  EXPECT_EQ(value.use_count(), 1);  // the queued copy went with the receiver
  EXPECT_FALSE(tx.send(value));
  EXPECT_EQ(value.use_count(), 1);
}

TEST(ChannelTest, BoundedReceiveTimesOutWhileOpen) {
  auto [tx, rx] = unbounded_channel<int>();
  EXPECT_EQ(rx.try_recv().error(), RecvError::kTimedOut);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(rx.recv_for(20ms).error(), RecvError::kTimedOut);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
  tx.send(3);
  EXPECT_EQ(rx.recv_until(std::chrono::steady_clock::now() + 1s).value(), 3);
}

TEST(ChannelTest, BlockedReceiverWakesForAValueAndForTheClose) {
  auto [tx, rx] = unbounded_channel<int>();
  std::thread producer([tx = std::move(tx)]() mutable {
    std::this_thread::sleep_for(5ms);
    tx.send(9);
    std::this_thread::sleep_for(5ms);
    // tx is destroyed with the thread's lambda: the channel closes.
  });
  EXPECT_EQ(rx.recv(), std::optional<int>(9));
  EXPECT_EQ(rx.recv(), std::nullopt);
  producer.join();
}

TEST(ChannelTest, ManyProducersKeepTheirOwnOrder) {
  constexpr int kProducers = 4;
  constexpr int kEach = 2000;
  auto [tx, rx] = unbounded_channel<std::pair<int, int>>();
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([p, tx = tx] {
      for (int i = 0; i < kEach; ++i) tx.send({p, i});
    });
  }
  { auto gone = std::move(tx); }
  std::vector<int> next(kProducers, 0);
  int total = 0;
  while (auto v = rx.recv()) {
    ASSERT_EQ(v->second, next[v->first]) << "producer " << v->first;
    ++next[v->first];
    ++total;
  }
  EXPECT_EQ(total, kProducers * kEach);
  for (auto& t : producers) t.join();
}

TEST(ChannelTest, MovedFromEndsAreClosed) {
  auto [tx, rx] = unbounded_channel<int>();
  auto tx2 = std::move(tx);
  auto rx2 = std::move(rx);
  EXPECT_FALSE(tx.send(1));  // NOLINT(bugprone-use-after-move): the moved-from state is defined
  EXPECT_TRUE(tx.is_closed());
  EXPECT_EQ(rx.recv(), std::nullopt);
  EXPECT_TRUE(tx2.send(2));
  EXPECT_EQ(rx2.recv(), std::optional<int>(2));
}

}  // namespace
}  // namespace curtain_core::platform
