// The window-event and run-event hooks of the shell: closing "main" hides
// it, re-activating the app shows it only when nothing is visible, and the
// end of the loop stops the agent bridge.
#include "core/bridge/loopback_http_server.h"
#include "runtime_fixture.h"

namespace runtime_test {
namespace {

class WindowHooksTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    start(test_builder());
  }
  deskapp::HeadlessWindowModel main_window() {
    EXPECT_TRUE(sim_->settle().ok());
    return sim_->window("main").value_or(deskapp::HeadlessWindowModel{});
  }
};

TEST_F(WindowHooksTest, ClosingMainHidesItAndTheProcessKeepsRunning) {
  ASSERT_TRUE(main_window().visible);
  ASSERT_TRUE(sim_->request_close("main").ok());
  ASSERT_TRUE(sim_->window("main").has_value());
  EXPECT_FALSE(main_window().visible);
  EXPECT_TRUE(call("tray", "get_snapshot").ok);
  EXPECT_TRUE(runner_->ready());
}

TEST_F(WindowHooksTest, ReopenWithNothingVisibleShowsUnminimisesAndFocusesMain) {
  ASSERT_TRUE(sim_->minimize("main").ok());
  ASSERT_TRUE(sim_->request_close("main").ok());
  ASSERT_FALSE(main_window().visible);
  ASSERT_TRUE(sim_->reopen().ok());
  const auto main = main_window();
  EXPECT_TRUE(main.visible);
  EXPECT_FALSE(main.minimized);
  EXPECT_TRUE(main.focused);
}

TEST_F(WindowHooksTest, ReopenWhileAWindowIsVisibleDoesNothing) {
  ASSERT_TRUE(sim_->request_close("main").ok());
  ASSERT_TRUE(app_.run_on_main_thread_and_wait(
                      [this] { (void)app_.get_webview_window("tray")->show(); }, 5s)
                  .ok());
  ASSERT_TRUE(sim_->reopen().ok());
  EXPECT_FALSE(main_window().visible);
}

TEST_F(WindowHooksTest, OtherWindowsCloseAsUsual) {
  ASSERT_TRUE(sim_->request_close("tray").ok());
  ASSERT_TRUE(sim_->settle().ok());
  EXPECT_FALSE(sim_->window("tray").has_value());
}

TEST_F(WindowHooksTest, TheEndOfTheLoopStopsTheBridge) {
  const auto port = call_main("get_snapshot").value()["capabilities"]["bridgePort"].get<int>();
  ASSERT_NE(port, 0);
  ASSERT_TRUE(runner_->stop(0).ok());
  // Nothing answers on the port any more.
  auto server = curtain_core::bridge::LoopbackHttpServer::bind(static_cast<std::uint16_t>(port));
  ASSERT_TRUE(server.server);
  EXPECT_EQ(server.server->port(), port);
}

}  // namespace
}  // namespace runtime_test
