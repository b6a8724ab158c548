// A body that stops short of its Content-Length while the client keeps the
// socket open: at the body deadline the request goes on with what arrived,
// and the client hears what was done.
#include <gtest/gtest.h>

#include <string>

#include "bridge/bridge_fixture.h"

namespace bridge_test {
namespace {

class ShortBodyTest : public BridgeTest {
 protected:
  ShortBodyTest() { bridge_options_.body_timeout = 300ms; }

  // Announces 100 bytes, sends `part`, and waits for the answer.
  Reply post_short(const std::string& target, const std::string& part) {
    RawHttpClient client(port());
    EXPECT_TRUE(client.send("POST " + target + " HTTP/1.1\r\n" + token_line() +
                            "\r\nContent-Length: 100\r\n\r\n" + part));
    Reply reply = receive(client);
    EXPECT_TRUE(client.closed_within(3s));  // the rest of the body never came
    return reply;
  }
};

TEST_F(ShortBodyTest, LockIsAnsweredLikeAnyOtherAfterTheBodyDeadline) {
  const Reply reply = post_short("/lock", "{}");
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, R"({"locked":true,"ok":true})");
  EXPECT_TRUE(locked());
}

TEST_F(ShortBodyTest, WhatArrivedIsReadAsTheBody) {
  Reply reply = post_short("/agent", R"({"task":"short")");
  EXPECT_EQ(reply.status, 400u);
  EXPECT_EQ(reply.body, R"({"error":"Invalid JSON","ok":false})");
  EXPECT_NE(agent_card().current_task, "short");

  reply = post_short("/agent", R"({"task":"whole"})");
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(agent_card().current_task, "whole");
}

}  // namespace
}  // namespace bridge_test
