// What the consumer sees of a request, and how replies reach the client.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/raw_http_client.h"
#include "bridge/server_fixture.h"
#include "core/bridge/http_exchange.h"

namespace bridge_test {
namespace {

using curtain_core::bridge::ascii_iequals;
using curtain_core::bridge::HttpReply;

TEST(HttpTransportAsciiIequals, IgnoresLetterCaseOnly) {
  EXPECT_TRUE(ascii_iequals("X-Curtain-Token", "x-curtain-token"));
  EXPECT_TRUE(ascii_iequals("", ""));
  EXPECT_FALSE(ascii_iequals("X-Curtain-Token", "X-Curtain-Tokens"));
  EXPECT_FALSE(ascii_iequals("X-Curtain_Token", "X-Curtain-Token"));
}

TEST_F(HttpTransportTest, RequestTargetAndMethodArriveExactlyAsSent) {
  struct Case {
    std::string method;
    std::string target;
  };
  const std::vector<Case> cases = {
      {"GET", "/status"},   {"GET", "/status?x=1"},
      {"GET", "/status/"},  {"GET", "/Status"},
      {"GET", "/st%61tus"}, {"POST", "/lock"},
      {"PURGE", "/status"}, {"post", "/lock"},
      {"DELETE", "*"},      {"GET", "http://127.0.0.1/status"},
  };
  RawHttpClient client(port());
  ASSERT_TRUE(client.connected());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.target);
    ASSERT_TRUE(client.send(make_request(c.method, c.target)));
    auto exchange = take();
    ASSERT_TRUE(exchange);
    EXPECT_EQ(exchange->method(), c.method);
    EXPECT_EQ(exchange->target(), c.target);
    exchange->respond({404, "application/json", R"({"error":"Unknown endpoint"})"});
    auto reply = client.read_response();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 404u);
  }
}

TEST_F(HttpTransportTest, HeadersKeepOrderCaseAndDuplicatesWithValuesTrimmed) {
  RawHttpClient client(port());
  ASSERT_TRUE(
      client.send("GET /status HTTP/1.1\r\n"
                  "Host: 127.0.0.1\r\n"
                  "x-curtain-token:   Wrong1  \r\n"
                  "X-CURTAIN-TOKEN:\tRight2\r\n"
                  "X-Other: a b  c\r\n"
                  "\r\n"));
  auto exchange = take();
  ASSERT_TRUE(exchange);

  ASSERT_EQ(exchange->headers().size(), 4u);
  EXPECT_EQ(exchange->headers()[1].name, "x-curtain-token");
  EXPECT_EQ(exchange->headers()[1].value, "Wrong1");
  EXPECT_EQ(exchange->headers()[2].name, "X-CURTAIN-TOKEN");
  EXPECT_EQ(exchange->headers()[2].value, "Right2");
  EXPECT_EQ(exchange->headers()[3].value, "a b  c");

  EXPECT_EQ(exchange->header_values("X-Curtain-Token"),
            (std::vector<std::string_view>{"Wrong1", "Right2"}));
  EXPECT_EQ(exchange->first_header("X-Curtain-Token"), "Wrong1");
  EXPECT_FALSE(exchange->first_header("X-Missing"));
  EXPECT_TRUE(exchange->header_values("X-Missing").empty());
  EXPECT_EQ(exchange->head().version, 11u);
  EXPECT_FALSE(exchange->expects_continue());
}

TEST_F(HttpTransportTest, ReplyCarriesStatusContentTypeLengthAndDate) {
  RawHttpClient client(port());
  ASSERT_TRUE(client.send(make_request("GET", "/status")));
  auto exchange = take();
  ASSERT_TRUE(exchange);
  exchange->respond({401, "application/json", R"({"error":"Unauthorized X-Curtain-Token"})"});
  EXPECT_TRUE(exchange->answered());

  auto reply = client.read_response();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status_line, "HTTP/1.1 401 Unauthorized");
  EXPECT_EQ(reply->header("Content-Type"), "application/json");
  EXPECT_EQ(reply->header("Content-Length"), "40");
  EXPECT_EQ(reply->body, R"({"error":"Unauthorized X-Curtain-Token"})");
  EXPECT_TRUE(reply->header("Date").ends_with(" GMT"));
  EXPECT_FALSE(reply->has_header("Connection"));  // kept open, the HTTP/1.1 default
}

TEST_F(HttpTransportTest, OnlyTheFirstReplyCounts) {
  RawHttpClient client(port());
  ASSERT_TRUE(client.send(make_request("GET", "/a")));
  auto exchange = take();
  ASSERT_TRUE(exchange);
  exchange->respond({200, "text/plain", "first"});
  exchange->respond({500, "text/plain", "second"});
  auto reply = client.read_response();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body, "first");
  EXPECT_TRUE(client.silent_for(100ms));
}

TEST_F(HttpTransportTest, KeepAliveServesRequestsOfOneConnectionInOrder) {
  RawHttpClient client(port());
  // Three requests in one write: they come out one at a time, in order, and
  // the next is parsed only once the one before has been answered.
  ASSERT_TRUE(client.send(make_request("GET", "/one") + make_request("GET", "/two") +
                          make_request("POST", "/three", {}, "{}")));
  for (const char* target : {"/one", "/two", "/three"}) {
    auto exchange = take();
    ASSERT_TRUE(exchange);
    EXPECT_EQ(exchange->target(), target);
    EXPECT_TRUE(nothing_queued(50ms));
    if (exchange->method() == "POST") {
      EXPECT_EQ(exchange->read_body().bytes, "{}");
    }
    exchange->respond({200, "text/plain", target});
  }
  for (const char* target : {"/one", "/two", "/three"}) {
    auto reply = client.read_response();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, target);
  }
}

TEST_F(HttpTransportTest, ConnectionClosesWhenTheClientOrTheReplyAsksForIt) {
  struct Case {
    std::string request;
    bool close_reply;
    std::string connection_header;
  };
  const std::vector<Case> cases = {
      {"GET /a HTTP/1.0\r\n\r\n", false, ""},
      {"GET /a HTTP/1.1\r\nConnection: close\r\n\r\n", false, "close"},
      {"GET /a HTTP/1.1\r\n\r\n", true, "close"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    RawHttpClient client(port());
    ASSERT_TRUE(client.send(c.request));
    auto exchange = take();
    ASSERT_TRUE(exchange);
    HttpReply reply{200, "text/plain", "bye"};
    reply.close_connection = c.close_reply;
    exchange->respond(reply);
    auto response = client.read_response();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->body, "bye");
    EXPECT_EQ(response->header("Connection"), c.connection_header);
    EXPECT_TRUE(client.closed_within(2s));
  }
}

TEST_F(HttpTransportTest, HttpOneZeroKeepAliveIsHonoured) {
  RawHttpClient client(port());
  ASSERT_TRUE(client.send("GET /a HTTP/1.0\r\nConnection: keep-alive\r\n\r\n"));
  auto exchange = take();
  ASSERT_TRUE(exchange);
  exchange->respond({200, "text/plain", "a"});
  auto reply = client.read_response();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status_line, "HTTP/1.0 200 OK");
  EXPECT_EQ(reply->header("Connection"), "keep-alive");

  ASSERT_TRUE(client.send("GET /b HTTP/1.0\r\nConnection: keep-alive\r\n\r\n"));
  auto second = take();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->target(), "/b");
}

TEST_F(HttpTransportTest, HeadReplyAnnouncesTheLengthButSendsNoBody) {
  RawHttpClient client(port());
  ASSERT_TRUE(client.send(make_request("HEAD", "/status") + make_request("GET", "/next")));
  auto head = take();
  ASSERT_TRUE(head);
  EXPECT_EQ(head->method(), "HEAD");
  head->respond({404, "application/json", R"({"error":"Unknown endpoint"})"});
  auto reply = client.read_response(5s, /*expect_body=*/false);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 404u);
  EXPECT_EQ(reply->header("Content-Length"), "28");

  // No body bytes in between: the next reply starts right after the head.
  auto next = take();
  ASSERT_TRUE(next);
  next->respond({200, "text/plain", "ok"});
  auto second = client.read_response();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->status, 200u);
  EXPECT_EQ(second->body, "ok");
}

TEST_F(HttpTransportTest, MalformedRequestsAreRefusedWithoutReachingTheConsumer) {
  const std::vector<std::string> requests = {
      "GARBAGE\r\n\r\n",
      "GET /a HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nab",
      "GET /a HTTP/1.1\r\nBad Header\r\n\r\n",
      "GET /a HTTP/1.1\r\nX-Big: " + std::string(20000, 'a') + "\r\n\r\n",
  };
  for (const std::string& request : requests) {
    SCOPED_TRACE(request.substr(0, 40));
    RawHttpClient client(port());
    ASSERT_TRUE(client.send(request));
    auto reply = client.read_response();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->status == 400u || reply->status == 431u) << reply->status_line;
    EXPECT_TRUE(client.closed_within(2s));
    EXPECT_TRUE(nothing_queued(50ms));
  }
}

}  // namespace
}  // namespace bridge_test
