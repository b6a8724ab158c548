#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "macsim/dispatch.h"
#include "macsim/main_queue_thread.h"

namespace macsim {
namespace {

TEST(MainQueueTest, WithoutDispatcherNothingIsQueued) {
  install_main_dispatcher(nullptr);
  EXPECT_FALSE(dispatch_async_main([] {}));
  EXPECT_FALSE(is_main_thread());
}

TEST(MainQueueTest, PostedWorkRunsInOrderOnTheMainThread) {
  auto main = std::make_shared<MainQueueThread>();
  install_main_dispatcher(main);
  std::vector<int> order;
  bool on_main = false;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(dispatch_async_main([&, i] {
      order.push_back(i);
      on_main = is_main_thread();
    }));
  }
  ASSERT_TRUE(main->drain());
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(on_main);
  EXPECT_FALSE(is_main_thread());
  install_main_dispatcher(nullptr);
}

TEST(MainQueueTest, StalledLoopMakesBoundedWaitsTimeOut) {
  auto main = std::make_shared<MainQueueThread>();
  bool ran = false;
  main->stall();
  main->post([&] { ran = true; });
  EXPECT_FALSE(main->drain(20));
  main->resume();
  EXPECT_TRUE(main->drain());
  EXPECT_TRUE(ran);
}

TEST(MainQueueTest, QueuedWorkRunsBeforeTheThreadEnds) {
  bool ran = false;
  {
    MainQueueThread main;
    main.stall();
    main.post([&] { ran = true; });
  }
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace macsim
