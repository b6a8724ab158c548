// The main thread: posting, bounded waits, stalls, the task pool and the
// macsim dispatcher.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <thread>

#include "harness.h"
#include "macsim/dispatch.h"

namespace deskapp::testing {
namespace {

TEST(MainThread, WorkerBuildsAWindowThroughAMainThreadJob) {
  Harness h;
  h.start(Builder());
  std::optional<Result<bool>> outcome;
  std::thread worker([&] {
    outcome.emplace(h.app.run_on_main_thread_and_wait(
        [&] {
          return WebviewWindowBuilder(h.app, "curtain-shield-A",
                                      WebviewUrl::app("index.html?view=shield&hwId=A"))
              .transparent(true)
              .build()
              .ok();
        },
        2s));
  });
  worker.join();
  ASSERT_TRUE(outcome->ok()) << outcome->error().message;
  EXPECT_TRUE(outcome->value());
  ASSERT_TRUE(h.sim->window("curtain-shield-A").has_value());
  EXPECT_TRUE(h.app.get_webview_window("curtain-shield-A").has_value());
}

TEST(MainThread, StalledLoopMakesTheBoundedWaitTimeOutAndSkipsTheJob) {
  Harness h;
  h.start(Builder());
  auto stall = h.sim->stall_main_loop();
  ASSERT_TRUE(stall.ok());

  std::optional<Result<bool>> outcome;
  std::chrono::steady_clock::duration waited{};
  std::thread worker([&] {
    auto begin = std::chrono::steady_clock::now();
    outcome.emplace(h.app.run_on_main_thread_and_wait(
        [&] {
          return WebviewWindowBuilder(h.app, "late", WebviewUrl::app("index.html")).build().ok();
        },
        50ms));
    waited = std::chrono::steady_clock::now() - begin;
  });
  worker.join();
  ASSERT_FALSE(outcome->ok());
  EXPECT_EQ(outcome->error().code, ErrorCode::kTimedOut);
  EXPECT_GE(waited, 50ms);
  EXPECT_LT(waited, 2s);

  stall.value().release();
  ASSERT_TRUE(h.sim->settle().ok());
  EXPECT_FALSE(h.sim->window("late").has_value()) << "a job whose waiter gave up must not run late";
}

TEST(MainThread, WaitOnTheMainThreadRunsInlineAndPostingNeverDoes) {
  Harness h;
  h.start(Builder());
  auto result = h.on_main([&] {
    bool inline_ran = false;
    auto nested = h.app.run_on_main_thread_and_wait([&] { inline_ran = true; }, 10ms);
    auto posted_ran = std::make_shared<bool>(false);
    (void)h.app.run_on_main_thread([posted_ran] { *posted_ran = true; });
    return nested.ok() && inline_ran && !*posted_ran && h.app.is_main_thread();
  });
  ASSERT_TRUE(result.ok());
  EXPECT_TRUE(result.value());
  EXPECT_FALSE(h.app.is_main_thread());
}

TEST(MainThread, WindowWorkOffTheMainThreadIsRefused) {
  Harness h;
  h.start(Builder());
  auto built = WebviewWindowBuilder(h.app, "stray", WebviewUrl::app("index.html")).build();
  ASSERT_FALSE(built.ok());
  EXPECT_EQ(built.error().code, ErrorCode::kWrongThread);

  auto window = h.open("main");
  ASSERT_TRUE(window.ok());
  EXPECT_EQ(window.value().hide().error().code, ErrorCode::kWrongThread);
  EXPECT_EQ(window.value().close().error().code, ErrorCode::kWrongThread);
  // Queries and emission work anywhere.
  EXPECT_TRUE(window.value().is_visible().value_or(false));
  EXPECT_TRUE(window.value().emit("x:y", Json(1)).ok());
}

TEST(MainThread, PoolRunsAtLeastFourBlockingTasksAtOnceOffTheMainThread) {
  Harness h;
  h.start(Builder().pool_threads(1));  // raised to the minimum
  std::mutex mutex;
  std::condition_variable all_in;
  int inside = 0;
  std::atomic<int> met{0};
  std::atomic<int> on_main{0};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(h.app
                    .spawn([&] {
                      if (h.app.is_main_thread()) ++on_main;
                      std::unique_lock<std::mutex> lock(mutex);
                      ++inside;
                      all_in.notify_all();
                      if (all_in.wait_for(lock, 2s, [&] { return inside == 4; })) ++met;
                    })
                    .ok());
  }
  auto deadline = std::chrono::steady_clock::now() + 3s;
  while (met.load() < 4 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
  EXPECT_EQ(met.load(), 4);
  EXPECT_EQ(on_main.load(), 0);
}

TEST(MainThread, MacsimDispatcherQueuesToTheLoopWhileTheAppLives) {
  Harness h;
  h.start(Builder());
  std::promise<bool> seen;
  ASSERT_TRUE(macsim::dispatch_async_main([&] { seen.set_value(macsim::is_main_thread()); }));
  auto answer = seen.get_future();
  ASSERT_EQ(answer.wait_for(2s), std::future_status::ready);
  EXPECT_TRUE(answer.get());
  EXPECT_FALSE(macsim::is_main_thread());

  ASSERT_TRUE(h.runner->stop().ok());
  EXPECT_EQ(macsim::main_dispatcher(), nullptr);
}

}  // namespace
}  // namespace deskapp::testing
