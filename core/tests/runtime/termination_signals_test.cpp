// TerminationSignalWatch: a real signal reaches the callback once, on the
// watch's thread, and the previous actions come back when it fires or goes.
#include "core/runtime/termination_signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <memory>
#include <thread>

namespace runtime_test {
namespace {

using curtain_core::runtime::TerminationSignalWatch;

std::atomic<int> g_fallback_calls{0};
extern "C" void fallback_handler(int) {
  g_fallback_calls.fetch_add(1);
}

bool handler_is(int signal_number, void (*handler)(int)) {
  struct sigaction current {};
  sigaction(signal_number, nullptr, &current);
  return current.sa_handler == handler;
}

// Every watched signal gets a harmless handler of the test's own, so a
// signal that reaches the previous action never ends the test process.
class TerminationSignalTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    g_fallback_calls.store(0);
    struct sigaction fallback {};
    fallback.sa_handler = &fallback_handler;
    sigemptyset(&fallback.sa_mask);
    for (int s : TerminationSignalWatch::watched_signals()) sigaction(s, &fallback, &saved_[s]);
  }
  void TearDown() override {
    for (int s : TerminationSignalWatch::watched_signals()) sigaction(s, &saved_[s], nullptr);
  }

  struct sigaction saved_[NSIG] {};
};

TEST_P(TerminationSignalTest, FirstSignalRunsTheCallbackOnceAndDisarms) {
  const int signal_number = GetParam();
  std::promise<std::pair<int, std::thread::id>> fired;
  auto got = fired.get_future();
  std::atomic<int> calls{0};
  auto watch = TerminationSignalWatch::install([&](int s) {
    if (calls.fetch_add(1) == 0) fired.set_value({s, std::this_thread::get_id()});
  });
  ASSERT_TRUE(watch.ok()) << watch.error();
  for (int s : TerminationSignalWatch::watched_signals())
    EXPECT_FALSE(handler_is(s, fallback_handler));

  ASSERT_EQ(raise(signal_number), 0);
  ASSERT_EQ(got.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  auto [seen, thread] = got.get();
  EXPECT_EQ(seen, signal_number);
  EXPECT_NE(thread, std::this_thread::get_id());

  // Disarmed: a second signal takes the previous action, not the callback.
  for (int s : TerminationSignalWatch::watched_signals())
    EXPECT_TRUE(handler_is(s, fallback_handler));
  ASSERT_EQ(raise(signal_number), 0);
  EXPECT_EQ(g_fallback_calls.load(), 1);
  watch.value().reset();
  EXPECT_EQ(calls.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalTest,
                         ::testing::Values(SIGTERM, SIGINT, SIGHUP));

TEST_F(TerminationSignalTest, GoingWithoutASignalRestoresAndNeverCalls) {
  std::atomic<int> calls{0};
  {
    auto watch = TerminationSignalWatch::install([&](int) { calls.fetch_add(1); });
    ASSERT_TRUE(watch.ok()) << watch.error();
    // One watch at a time: a second would take the first one's signals.
    EXPECT_FALSE(TerminationSignalWatch::install([](int) {}).ok());
  }
  for (int s : TerminationSignalWatch::watched_signals())
    EXPECT_TRUE(handler_is(s, fallback_handler));
  ASSERT_EQ(raise(SIGTERM), 0);
  EXPECT_EQ(g_fallback_calls.load(), 1);
  EXPECT_EQ(calls.load(), 0);

  // A new watch after the old one works, and a byte the old pipe kept does
  // not fire it.
  std::promise<int> fired;
  auto got = fired.get_future();
  auto again = TerminationSignalWatch::install([&](int s) { fired.set_value(s); });
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(got.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  ASSERT_EQ(raise(SIGINT), 0);
  ASSERT_EQ(got.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(got.get(), SIGINT);
}

}  // namespace
}  // namespace runtime_test
