// Who gets in and where to: the token check on the request head and the
// exact routing of method and path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/bridge_fixture.h"
#include "core/bridge/token_check.h"

namespace bridge_test {
namespace {

using curtain_core::bridge::token_matches;

constexpr const char* kUnauthorised = R"({"error":"Unauthorized X-Curtain-Token"})";
constexpr const char* kUnknown = R"({"error":"Unknown endpoint"})";

std::string swap_case(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return text;
}

TEST(TokenMatches, NeedsTheSameLengthAndBytes) {
  const std::string token = "Ab3dEf7hIj1lMn5pQr9tUv2xYz4bCd6F";
  EXPECT_TRUE(token_matches(token, token));
  EXPECT_FALSE(token_matches(std::nullopt, token));
  EXPECT_FALSE(token_matches("", token));
  EXPECT_FALSE(token_matches(swap_case(token), token));
  EXPECT_FALSE(token_matches(token.substr(0, 31), token));
  EXPECT_FALSE(token_matches(token + "x", token));
  EXPECT_FALSE(token_matches(std::string("\0", 1) + token.substr(1), token));
  EXPECT_FALSE(token_matches("", ""));  // an engine without a token admits nobody
}

TEST_F(BridgeTest, TokenHeaderNameInAnyLetterCaseIsAccepted) {
  for (const char* name : {"X-Curtain-Token", "x-curtain-token", "X-CURTAIN-TOKEN"}) {
    const Reply reply =
        call("GET", "/status", {}, std::vector<std::string>{std::string(name) + ": " + token_});
    EXPECT_EQ(reply.status, 200u) << name;
  }
}

TEST_F(BridgeTest, RequestsWithoutTheRightTokenAreRefusedAndDoNothing) {
  const std::string header = "X-Curtain-Token: ";
  const std::vector<std::vector<std::string>> cases = {
      {},                                   // no token
      {header + swap_case(token_)},         // other letter case
      {header + token_.substr(1)},          // one character short
      {header + token_ + "0"},              // one character more
      {header},                             // empty
      {"X-Curtain-Tokens: " + token_},      // another header
      {header + "wrong", header + token_},  // only a later duplicate is right
      {header + swap_case(token_), "x-curtain-token: " + token_},
  };
  for (const auto& lines : cases) {
    const Reply reply = call("POST", "/lock", "{}", lines);
    EXPECT_EQ(reply.status, 401u) << testing::PrintToString(lines);
    EXPECT_EQ(reply.body, kUnauthorised);
  }
  EXPECT_FALSE(locked());
}

TEST_F(BridgeTest, FirstTokenHeaderDecidesEvenWhenALaterOneIsWrong) {
  const Reply reply =
      call("GET", "/status", {}, std::vector<std::string>{token_line(), "X-Curtain-Token: wrong"});
  EXPECT_EQ(reply.status, 200u);
}

TEST_F(BridgeTest, WrongTokenWithALargeBodyIsRefusedBeforeTheBodyIsRead) {
  // The body would lock the screens if it were ever read as a request.
  const std::string smuggled = make_request("POST", "/lock", {token_line()}, "{}");
  RawHttpClient client(port());
  ASSERT_TRUE(
      client.send("POST /lock HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Curtain-Token: wrong\r\n"
                  "Expect: 100-continue\r\nContent-Length: " +
                  std::to_string(8 * 1024 * 1024 + smuggled.size()) + "\r\n\r\n"));
  auto response = client.read_response();
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 401u);  // the first reply: no "100 Continue" before it
  EXPECT_EQ(response->body, kUnauthorised);
  EXPECT_EQ(response->header("Connection"), "close");
  client.send(smuggled);
  EXPECT_TRUE(client.closed_within(5s));
  EXPECT_EQ(call("GET", "/status").status, 200u);  // served in turn after the refusal
  EXPECT_FALSE(locked());
}

TEST_F(BridgeTest, OnlyExactMethodsAndPathsAreEndpoints) {
  struct Case {
    const char* method;
    const char* target;
  };
  const Case cases[] = {
      {"GET", "/status?x=1"},
      {"GET", "/status/"},
      {"GET", "/Status"},
      {"GET", "/%73tatus"},
      {"GET", "//status"},
      {"GET", "http://127.0.0.1/status"},
      {"POST", "/status"},
      {"PUT", "/status"},
      {"GET", "/lock"},
      {"POST", "/lock/"},
      {"POST", "/Lock"},
      {"POST", "/agent?x=1"},
      {"DELETE", "/agent"},
      {"POST", "/unlock/"},
      {"PATCH", "/set-password"},
      {"POST", "/emergency_unlock"},
      {"GET", "/"},
  };
  for (const Case& c : cases) {
    const Reply reply = call(c.method, c.target, R"({"previewSeconds":1})");
    EXPECT_EQ(reply.status, 404u) << c.method << " " << c.target;
    EXPECT_EQ(reply.body, kUnknown) << c.method << " " << c.target;
  }
  const Reply head = call("HEAD", "/status");
  EXPECT_EQ(head.status, 404u);
  EXPECT_TRUE(head.body.empty());
  EXPECT_FALSE(locked());
}

TEST_F(BridgeTest, RepliesAreCompactJsonWithTheStandardHeaders) {
  RawHttpClient client(port());
  ASSERT_TRUE(client.send(make_request("POST", "/agent", {token_line()}, "{}")));
  auto response = client.read_response();
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200u);
  EXPECT_EQ(response->body, R"({"ok":true})");
  EXPECT_EQ(response->header("Content-Type"), "application/json");
  EXPECT_EQ(response->header("Content-Length"), "11");
  EXPECT_TRUE(response->has_header("Date"));
  // Keep-alive: a second request on the same connection is served too.
  ASSERT_TRUE(client.send(make_request("GET", "/status", {token_line()})));
  auto second = client.read_response();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->status, 200u);
}

TEST_F(BridgeTest, AuthorisedBodyOverOneMebibyteIsUnreadableAndClosesTheConnection) {
  const std::string body = R"({"log":")" + std::string(1024 * 1024, 'a') + R"("})";
  RawHttpClient client(port());
  ASSERT_TRUE(client.send(
      "POST /agent HTTP/1.1\r\nHost: 127.0.0.1\r\n" + token_line() +
      "\r\nExpect: 100-continue\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n"));
  auto response = client.read_response();
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 400u);  // no "100 Continue" for a body known to be too large
  EXPECT_EQ(response->body, R"({"error":"Invalid JSON","ok":false})");
  EXPECT_EQ(response->header("Connection"), "close");
  EXPECT_TRUE(agent_card().recent_logs.empty());
}

}  // namespace
}  // namespace bridge_test
