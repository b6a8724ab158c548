// The consumer decides on the head before any of the body is read: it may
// refuse without an interim reply, or read the body (with "100 Continue"
// when asked) up to the limit.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "bridge/raw_http_client.h"
#include "bridge/server_fixture.h"

namespace bridge_test {
namespace {

using curtain_core::bridge::BodyReadStatus;
using curtain_core::bridge::HttpReply;

constexpr std::size_t kMiB = 1024 * 1024;

// Looks like a request of its own; must never be parsed as one.
const std::string kSmuggled = make_request("POST", "/unlock", {}, R"({"password":"x"})");

HttpReply unauthorized() {
  HttpReply reply{401, "application/json", R"({"error":"Unauthorized X-Curtain-Token"})"};
  reply.close_connection = true;
  return reply;
}

TEST_F(HttpTransportTest, ExpectContinueIsSentOnlyWhenTheBodyIsRead) {
  const std::string body = R"({"progressPct":10})";
  RawHttpClient client(port());
  ASSERT_TRUE(client.send("POST /agent HTTP/1.1\r\nExpect: 100-Continue\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n"));
  auto exchange = take();
  ASSERT_TRUE(exchange);
  EXPECT_TRUE(exchange->expects_continue());
  EXPECT_TRUE(client.silent_for(100ms));  // nothing until the consumer reads

  std::thread sender([&] {
    auto interim = client.read_response();
    ASSERT_TRUE(interim);
    EXPECT_EQ(interim->status_line, "HTTP/1.1 100 Continue");
    EXPECT_TRUE(client.send(body));
  });
  const auto read = exchange->read_body();
  sender.join();
  EXPECT_EQ(read.status, BodyReadStatus::complete);
  EXPECT_EQ(read.bytes, body);

  exchange->respond({200, "application/json", R"({"ok":true})"});
  auto reply = client.read_response();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200u);
  ASSERT_TRUE(client.send(make_request("GET", "/status")));  // still open
  EXPECT_TRUE(take());
}

TEST_F(HttpTransportTest, RefusalBeforeTheBodyGetsNoInterimReplyAndTheBodyIsNeverParsed) {
  RawHttpClient client(port());
  ASSERT_TRUE(
      client.send("POST /lock HTTP/1.1\r\nX-Curtain-Token: wrong\r\n"
                  "Expect: 100-continue\r\nContent-Length: " +
                  std::to_string(kSmuggled.size()) + "\r\n\r\n"));
  auto exchange = take();
  ASSERT_TRUE(exchange);
  exchange->respond(unauthorized());

  auto reply = client.read_response();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 401u);  // the first bytes: no "100 Continue" before it
  EXPECT_EQ(reply->header("Connection"), "close");
  client.send(kSmuggled);  // a client that sends its body anyway
  EXPECT_TRUE(client.closed_within(3s));
  EXPECT_TRUE(nothing_queued());
}

TEST_F(HttpTransportTest, RefusalReachesAClientThatPushesALargeBodyWithoutWaiting) {
  // The server reads and drops the unread body after its reply, so the
  // client's writes do not fail with a reset before it gets to the 401.
  RawHttpClient client(port());
  const std::string body = std::string(16 * kMiB, 'a') + kSmuggled;
  ASSERT_TRUE(
      client.send("POST /lock HTTP/1.1\r\nX-Curtain-Token: wrong\r\n"
                  "Expect: 100-continue\r\nContent-Length: " +
                  std::to_string(body.size()) + "\r\n\r\n"));
  bool pushed = false;
  std::thread pusher([&] { pushed = client.send(body); });
  auto exchange = take();
  ASSERT_TRUE(exchange);
  exchange->respond(unauthorized());
  auto reply = client.read_response();
  pusher.join();
  EXPECT_TRUE(pushed);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 401u);
  EXPECT_TRUE(nothing_queued());
}

TEST_F(HttpTransportTest, BodyWithoutExpectGetsNoInterimReply) {
  RawHttpClient client(port());
  ASSERT_TRUE(client.send(make_request("POST", "/agent", {}, "{}")));
  auto exchange = take();
  ASSERT_TRUE(exchange);
  EXPECT_EQ(exchange->read_body().bytes, "{}");
  exchange->respond({200, "application/json", R"({"ok":true})"});
  auto reply = client.read_response();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200u);
}

TEST_F(HttpTransportTest, BodyUpToTheLimitIsReadWholeAndKeepsTheConnection) {
  const std::string body(kMiB, 'x');
  RawHttpClient client(port());
  std::thread sender([&] { client.send(make_request("POST", "/agent", {}, body)); });
  auto exchange = take();
  ASSERT_TRUE(exchange);
  const auto read = exchange->read_body();
  sender.join();
  EXPECT_EQ(read.status, BodyReadStatus::complete);
  EXPECT_EQ(read.bytes.size(), kMiB);
  exchange->respond({200, "text/plain", "ok"});
  ASSERT_TRUE(client.read_response());
  ASSERT_TRUE(client.send(make_request("GET", "/status")));
  EXPECT_TRUE(take());
}

TEST_F(HttpTransportTest, BodyOverTheLimitIsTooLargeAndClosesTheConnection) {
  RawHttpClient client(port());
  ASSERT_TRUE(client.send("POST /agent HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: " +
                          std::to_string(kMiB + 1) + "\r\n\r\n"));
  auto exchange = take();
  ASSERT_TRUE(exchange);
  const auto read = exchange->read_body();
  EXPECT_EQ(read.status, BodyReadStatus::too_large);
  EXPECT_TRUE(read.bytes.empty());
  exchange->respond({400, "application/json", R"({"error":"Invalid JSON","ok":false})"});

  auto reply = client.read_response();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 400u);  // no "100 Continue" for a body never read
  EXPECT_EQ(reply->header("Connection"), "close");
  EXPECT_TRUE(client.closed_within(3s));
}

TEST_F(HttpTransportTest, ChunkedBodiesAreReadAndCountedAgainstTheLimit) {
  LoopbackServerOptions options = fast_options();
  options.body_limit = 10;
  start(options);
  struct Case {
    std::string chunks;
    BodyReadStatus status;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"4\r\n{\"a\"\r\n3\r\n:1}\r\n0\r\n\r\n", BodyReadStatus::complete, R"({"a":1})"},
      {"6\r\n123456\r\n6\r\n789012\r\n0\r\n\r\n", BodyReadStatus::too_large, "123456"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    RawHttpClient client(port());
    ASSERT_TRUE(
        client.send("POST /agent HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n" + c.chunks));
    auto exchange = take();
    ASSERT_TRUE(exchange);
    const auto read = exchange->read_body();
    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(read.bytes, c.bytes);
    exchange->respond({200, "text/plain", "ok"});
    ASSERT_TRUE(client.read_response());
    EXPECT_EQ(client.closed_within(200ms), c.status != BodyReadStatus::complete);
  }
}

TEST_F(HttpTransportTest, BodyThatStopsComingFailsWithWhatArrived) {
  LoopbackServerOptions options = fast_options();
  options.body_timeout = 200ms;
  start(options);

  // A client that stalls, and one that leaves half way.
  for (bool leave : {false, true}) {
    SCOPED_TRACE(leave ? "closes" : "stalls");
    RawHttpClient client(port());
    ASSERT_TRUE(client.send("POST /agent HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc"));
    auto exchange = take();
    ASSERT_TRUE(exchange);
    if (leave) client.shutdown_send();
    const auto read = exchange->read_body();
    EXPECT_EQ(read.status, BodyReadStatus::failed);
    EXPECT_EQ(read.bytes, "abc");
    exchange->respond({400, "text/plain", "broken"});
  }
  // The server goes on serving.
  RawHttpClient next(port());
  ASSERT_TRUE(next.send(make_request("GET", "/status")));
  EXPECT_TRUE(take());
}

TEST_F(HttpTransportTest, UnreadBodyIsDroppedWithTheConnectionNotParsed) {
  RawHttpClient client(port());
  // No Expect: the body (itself shaped like a request) is already on its way.
  ASSERT_TRUE(client.send(make_request("POST", "/nowhere", {}, kSmuggled)));
  auto exchange = take();
  ASSERT_TRUE(exchange);
  exchange->respond({404, "application/json", R"({"error":"Unknown endpoint"})"});
  auto reply = client.read_response();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->header("Connection"), "close");
  EXPECT_TRUE(client.closed_within(3s));
  EXPECT_TRUE(nothing_queued());
}

TEST_F(HttpTransportTest, RequestWithoutBodyReadsEmptyAndKeepsTheConnection) {
  RawHttpClient client(port());
  ASSERT_TRUE(client.send(make_request("GET", "/status")));
  auto exchange = take();
  ASSERT_TRUE(exchange);
  const auto read = exchange->read_body();
  EXPECT_EQ(read.status, BodyReadStatus::complete);
  EXPECT_TRUE(read.bytes.empty());
  EXPECT_EQ(exchange->read_body().status, BodyReadStatus::failed);  // only once
  exchange->respond({200, "text/plain", "ok"});
  ASSERT_TRUE(client.read_response());
  EXPECT_TRUE(client.silent_for(100ms));
}

}  // namespace
}  // namespace bridge_test
