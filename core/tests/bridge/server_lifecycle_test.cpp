// Binding with port fallback, serving one request at a time, clients that
// misbehave, and shutting down.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bridge/raw_http_client.h"
#include "bridge/server_fixture.h"

namespace bridge_test {
namespace {

using curtain_core::bridge::BodyReadStatus;
using curtain_core::bridge::HttpReply;
using curtain_core::bridge::RequestBody;
using curtain_core::bridge::RequestHead;

// A plain listening socket, without SO_REUSEADDR, on 127.0.0.1.
class PlainListener {
 public:
  explicit PlainListener(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd_, 4) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~PlainListener() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool listening() const { return fd_ >= 0; }
  std::uint16_t port() const {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
  }

 private:
  int fd_ = -1;
};

// A port that was free a moment ago.
std::uint16_t free_port() {
  PlainListener probe(0);
  return probe.port();
}

TEST(HttpTransportBind, UsesThePreferredPortWhenFree) {
  const std::uint16_t preferred = free_port();
  auto bound = LoopbackHttpServer::bind(preferred, fast_options());
  ASSERT_TRUE(bound.server) << bound.error;
  EXPECT_EQ(bound.server->port(), preferred);
}

TEST(HttpTransportBind, FallsBackToAFreePortWhenThePreferredIsTaken) {
  auto first = LoopbackHttpServer::bind(0, fast_options());
  ASSERT_TRUE(first.server);
  PlainListener plain(0);
  ASSERT_TRUE(plain.listening());

  // Taken by another instance of this server, or by any other listener.
  for (std::uint16_t taken : {first.server->port(), plain.port()}) {
    SCOPED_TRACE(taken);
    auto second = LoopbackHttpServer::bind(taken, fast_options());
    ASSERT_TRUE(second.server) << second.error;
    EXPECT_NE(second.server->port(), taken);
    EXPECT_NE(second.server->port(), 0);

    RawHttpClient client(second.server->port());
    ASSERT_TRUE(client.send(make_request("GET", "/status")));
    EXPECT_TRUE(second.server->next_for(5s));
  }
  // The first server still gets its own requests.
  RawHttpClient client(first.server->port());
  ASSERT_TRUE(client.send(make_request("GET", "/mine")));
  auto exchange = first.server->next_for(5s);
  ASSERT_TRUE(exchange);
  EXPECT_EQ(exchange->target(), "/mine");
}

TEST(HttpTransportBind, RebindsItsPortRightAfterARunWithClosedConnections) {
  std::uint16_t port;
  {
    auto bound = LoopbackHttpServer::bind(0, fast_options());
    ASSERT_TRUE(bound.server);
    port = bound.server->port();
    // A connection the server closes first leaves its side in TIME_WAIT.
    RawHttpClient client(port);
    ASSERT_TRUE(client.send("GET /a HTTP/1.1\r\nConnection: close\r\n\r\n"));
    auto exchange = bound.server->next_for(5s);
    ASSERT_TRUE(exchange);
    exchange->respond({200, "text/plain", "bye"});
    ASSERT_TRUE(client.read_response());
    ASSERT_TRUE(client.closed_within(2s));
  }
  auto again = LoopbackHttpServer::bind(port, fast_options());
  ASSERT_TRUE(again.server);
  EXPECT_EQ(again.server->port(), port);
}

TEST_F(HttpTransportTest, ListensOnlyOnTheLoopbackAddress) {
  RawHttpClient other(port(), "127.0.0.2");
  EXPECT_FALSE(other.connected());
  RawHttpClient loopback(port(), "127.0.0.1");
  EXPECT_TRUE(loopback.connected());
}

TEST_F(HttpTransportTest, LaterRequestsWaitWhileOneIsBeingHandled) {
  RawHttpClient slow(port());
  ASSERT_TRUE(slow.send(make_request("POST", "/lock", {}, "{}")));
  auto lock = take();
  ASSERT_TRUE(lock);

  // While the first is in hand (a lock waiting for its job), a status
  // request is queued but gets nothing.
  RawHttpClient status(port());
  ASSERT_TRUE(status.send(make_request("GET", "/status")));
  EXPECT_TRUE(status.silent_for(150ms));

  EXPECT_EQ(lock->read_body().bytes, "{}");
  lock->respond({200, "application/json", R"({"locked":true,"ok":true})"});
  auto next = take();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->target(), "/status");
  next->respond({200, "application/json", "{}"});

  auto lock_reply = slow.read_response();
  auto status_reply = status.read_response();
  ASSERT_TRUE(lock_reply);
  ASSERT_TRUE(status_reply);
  EXPECT_EQ(lock_reply->body, R"({"locked":true,"ok":true})");
  EXPECT_EQ(status_reply->body, "{}");
}

TEST_F(HttpTransportTest, ClientThatLeavesEarlyDoesNotDisturbTheNextRequest) {
  {
    RawHttpClient gone(port());
    ASSERT_TRUE(gone.send(make_request("POST", "/agent", {}, R"({"log":"x"})")));
  }  // closed before any reply
  auto exchange = take();
  ASSERT_TRUE(exchange);
  exchange->read_body();
  exchange->respond({200, "application/json", R"({"ok":true})"});

  RawHttpClient next(port());
  ASSERT_TRUE(next.send(make_request("GET", "/status")));
  auto status = take();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->target(), "/status");
  status->respond({200, "application/json", "{}"});
  auto reply = next.read_response();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200u);
}

TEST_F(HttpTransportTest, DroppingAnUnansweredExchangeClosesItsConnection) {
  RawHttpClient client(port());
  ASSERT_TRUE(client.send(make_request("GET", "/status")));
  { auto exchange = take(); }
  EXPECT_TRUE(client.closed_within(2s));
}

TEST_F(HttpTransportTest, ConcurrentClientsAreEachServedOnceAndOneAtATime) {
  constexpr int kClients = 12;
  std::atomic<int> answered{0};
  std::thread consumer([&] {
    for (int i = 0; i < kClients; ++i) {
      auto exchange = take();
      if (!exchange) return;
      const auto body = exchange->read_body();
      exchange->respond({200, "text/plain", exchange->target() + " " + body.bytes});
      answered.fetch_add(1);
    }
  });
  std::vector<std::thread> clients;
  std::vector<std::string> replies(kClients);
  for (int i = 0; i < kClients; ++i) {
    clients.emplace_back([&, i] {
      RawHttpClient client(port());
      client.send(make_request("POST", "/c" + std::to_string(i), {}, std::to_string(i)));
      if (auto reply = client.read_response(10s)) replies[i] = reply->body;
    });
  }
  for (auto& client : clients) client.join();
  consumer.join();
  EXPECT_EQ(answered.load(), kClients);
  for (int i = 0; i < kClients; ++i) {
    EXPECT_EQ(replies[i], "/c" + std::to_string(i) + " " + std::to_string(i));
  }
}

// Quick requests are answered on the I/O thread with no consumer at all,
// but only while nothing is queued or in the consumer's hands.
TEST_F(HttpTransportTest, QuickRequestsAreServedInlineOnlyWhileNothingIsInHand) {
  LoopbackServerOptions options = fast_options();
  std::atomic<int> served_inline{0};
  options.admit_body = [](const RequestHead&) { return true; };
  options.serve_inline = [&](const RequestHead& head,
                             const RequestBody& body) -> std::optional<HttpReply> {
    if (head.target != "/quick") return std::nullopt;
    ++served_inline;
    return HttpReply{200, "text/plain", "inline " + body.bytes};
  };
  start(options);

  RawHttpClient quick(port());
  ASSERT_TRUE(quick.send(make_request("POST", "/quick", {}, "a")));
  auto reply = quick.read_response();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body, "inline a");
  EXPECT_TRUE(nothing_queued(50ms));

  RawHttpClient slow(port());
  ASSERT_TRUE(slow.send(make_request("POST", "/lock", {}, "{}")));
  auto lock = take();
  ASSERT_TRUE(lock);
  EXPECT_EQ(lock->read_body().bytes, "{}");  // read already, on the I/O thread
  // While the lock is in hand the quick request waits its turn in the queue.
  ASSERT_TRUE(quick.send(make_request("POST", "/quick", {}, "b")));
  EXPECT_TRUE(quick.silent_for(150ms));
  lock->respond({200, "text/plain", "locked"});
  auto queued = take();
  ASSERT_TRUE(queued);
  EXPECT_EQ(queued->target(), "/quick");
  queued->respond({200, "text/plain", "by the consumer"});
  reply = quick.read_response();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body, "by the consumer");

  // Once the consumer holds nothing, quick requests go inline again.
  ASSERT_TRUE(quick.send(make_request("POST", "/quick", {}, "c")));
  reply = quick.read_response();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body, "inline c");
  EXPECT_EQ(served_inline.load(), 2);
}

TEST_F(HttpTransportTest, ConnectionsThatOweTheirHeadAreClosed) {
  LoopbackServerOptions options = fast_options();
  options.head_timeout = 150ms;
  options.idle_timeout = 600ms;
  start(options);
  RawHttpClient idle(port());
  EXPECT_TRUE(idle.closed_within(3s));
  RawHttpClient partial(port());
  ASSERT_TRUE(partial.send("GET /status HTTP/1.1\r\nHost: x\r\n"));  // head never ends
  EXPECT_TRUE(partial.closed_within(3s));
  EXPECT_TRUE(nothing_queued(50ms));

  // A kept connection has the longer idle time for its next head.
  RawHttpClient kept(port());
  ASSERT_TRUE(kept.send(make_request("GET", "/one")));
  auto exchange = take();
  ASSERT_TRUE(exchange);
  exchange->respond({200, "text/plain", "ok"});
  ASSERT_TRUE(kept.read_response());
  EXPECT_TRUE(kept.silent_for(300ms));
  EXPECT_TRUE(kept.closed_within(3s));
}

TEST_F(HttpTransportTest, AtTheCapNoConnectionIsClosedToMakeRoom) {
  LoopbackServerOptions options = fast_options();
  options.max_connections = 2;
  start(options);
  RawHttpClient silent(port());  // sent nothing yet: holds no place
  ASSERT_TRUE(silent.silent_for(50ms));
  RawHttpClient slow(port());
  ASSERT_TRUE(slow.send("GET /slow HTTP/1.1\r\n"));  // a head begun, not finished
  ASSERT_TRUE(slow.silent_for(50ms));

  RawHttpClient newcomer(port());
  ASSERT_TRUE(newcomer.send(make_request("GET", "/new")));
  auto first = take();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->target(), "/new");

  // Both places are taken. A whole request gets the one of the head still
  // trickling in, which pauses; the silent one, sending now, waits.
  RawHttpClient late(port());
  ASSERT_TRUE(late.send(make_request("GET", "/late")));
  auto second = take();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->target(), "/late");
  ASSERT_TRUE(silent.send(make_request("GET", "/silent")));
  ASSERT_TRUE(slow.send("\r\n"));
  EXPECT_TRUE(nothing_queued(300ms));

  first->respond({200, "text/plain", "new"});
  second->respond({200, "text/plain", "late"});
  EXPECT_TRUE(newcomer.read_response());
  EXPECT_TRUE(late.read_response());
  // Whole heads first; none was closed meanwhile.
  for (const char* target : {"/silent", "/slow"}) {
    auto waited = take();
    ASSERT_TRUE(waited);
    EXPECT_EQ(waited->target(), target);
    waited->respond({200, "text/plain", "ok"});
  }
  EXPECT_TRUE(silent.read_response());
  EXPECT_TRUE(slow.read_response());
}

TEST_F(HttpTransportTest, ConnectionsBeyondTheCapWaitAndAWholeHeadGoesFirst) {
  LoopbackServerOptions options = fast_options();
  options.max_connections = 1;
  start(options);
  RawHttpClient first(port());
  ASSERT_TRUE(first.send(make_request("GET", "/first")));
  auto exchange = take();
  ASSERT_TRUE(exchange);  // held unanswered: the connection owes nothing

  RawHttpClient dribbler(port());  // came first, its head still on its way
  ASSERT_TRUE(dribbler.send("GET /dribble HTTP/1.1\r\nX-Padding: "));
  ASSERT_TRUE(dribbler.silent_for(50ms));
  RawHttpClient second(port());  // waits while the first is served
  ASSERT_TRUE(second.send(make_request("GET", "/second")));
  EXPECT_TRUE(nothing_queued(150ms));
  HttpReply last{200, "text/plain", "ok"};
  last.close_connection = true;
  exchange->respond(last);
  ASSERT_TRUE(first.read_response());
  auto waited = take();
  ASSERT_TRUE(waited);
  EXPECT_EQ(waited->target(), "/second");
}

TEST_F(HttpTransportTest, StopWakesAConsumerWaitingForARequest) {
  std::thread stopper([&] {
    std::this_thread::sleep_for(50ms);
    server_->stop();
  });
  EXPECT_FALSE(server_->next());
  stopper.join();
  EXPECT_FALSE(server_->next());
  server_->stop();  // twice is fine
}

TEST_F(HttpTransportTest, StopWakesAConsumerWaitingForABody) {
  RawHttpClient client(port());
  ASSERT_TRUE(client.send("POST /agent HTTP/1.1\r\nContent-Length: 10\r\n\r\nab"));
  auto exchange = take();
  ASSERT_TRUE(exchange);
  std::thread stopper([&] {
    std::this_thread::sleep_for(50ms);
    server_->stop();
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(exchange->read_body().status, BodyReadStatus::failed);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1500ms);  // not the body time-out
  stopper.join();
  exchange->respond({200, "text/plain", "late"});  // ignored
  EXPECT_TRUE(client.closed_within(2s));
}

TEST_F(HttpTransportTest, StopDropsQueuedRequestsAndExchangesMayOutliveTheServer) {
  RawHttpClient held_client(port());
  RawHttpClient queued_client(port());
  ASSERT_TRUE(held_client.send(make_request("POST", "/held", {}, "{}")));
  auto held = take();
  ASSERT_TRUE(held);
  ASSERT_TRUE(queued_client.send(make_request("GET", "/queued")));
  EXPECT_TRUE(queued_client.silent_for(100ms));

  server_.reset();  // stops and joins
  EXPECT_TRUE(queued_client.closed_within(2s));
  EXPECT_TRUE(held_client.closed_within(2s));
  EXPECT_EQ(held->target(), "/held");
  EXPECT_EQ(held->read_body().status, BodyReadStatus::failed);
  held->respond({200, "text/plain", "too late"});
}

}  // namespace
}  // namespace bridge_test
