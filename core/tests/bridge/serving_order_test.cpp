// One request at a time: a request waits while an earlier one waits for
// the engine, and a client that leaves early disturbs nobody.
#include <gtest/gtest.h>

#include <string>

#include "bridge/bridge_fixture.h"

namespace bridge_test {
namespace {

TEST_F(BridgeTest, StatusWaitsItsTurnBehindALockWaitingForItsJob) {
  RawHttpClient locker(port());
  RawHttpClient reader(port());
  {
    WorkerGate gate(*engine_);  // the lock job queues behind the gate
    ASSERT_TRUE(locker.send(make_request("POST", "/lock", {token_line()}, "{}")));
    ASSERT_TRUE(locker.silent_for(100ms));
    ASSERT_TRUE(reader.send(make_request("GET", "/status", {token_line()})));
    EXPECT_TRUE(reader.silent_for(200ms));
    EXPECT_FALSE(locked());
  }
  const Reply lock_reply = receive(locker);
  EXPECT_EQ(lock_reply.body, R"({"locked":true,"ok":true})");
  const Reply status = receive(reader);
  ASSERT_EQ(status.status, 200u);
  // The status was taken after the lock had run.
  EXPECT_EQ(status.json.at("lockState").at("isLocked"), true);
}

TEST_F(BridgeTest, ClientThatLeavesBeforeItsReplyDoesNotDisturbTheNextRequest) {
  {
    WorkerGate gate(*engine_);
    RawHttpClient leaver(port());
    ASSERT_TRUE(leaver.send(make_request("POST", "/lock", {token_line()}, "{}")));
    ASSERT_TRUE(leaver.silent_for(100ms));
    leaver.close();
  }
  // A half-sent request is dropped with its connection.
  {
    RawHttpClient partial(port());
    ASSERT_TRUE(partial.send("POST /agent HTTP/1.1\r\n" + token_line() +
                             "\r\nContent-Length: 50\r\n\r\n{\"log\""));
    partial.close();
  }
  const Reply status = call("GET", "/status");
  ASSERT_EQ(status.status, 200u);
  EXPECT_EQ(status.json.at("lockState").at("isLocked"), true);  // the left request still ran
  EXPECT_EQ(post("/agent", R"({"log":"after"})").status, 200u);
  const auto card = agent_card();
  ASSERT_EQ(card.recent_logs.size(), 1u);
  EXPECT_EQ(card.recent_logs[0].text, "after");
}

}  // namespace
}  // namespace bridge_test
