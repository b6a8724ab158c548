// Nobody can shut an agent out: connections that send nothing hold no
// place, one whose whole head has come goes first, a slow body is read off
// the serving path, and agents beyond the connection cap wait their turn.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bridge/bridge_fixture.h"

namespace bridge_test {
namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// Raises the descriptor limit so the test can hold `needed` sockets.
bool allow_descriptors(rlim_t needed) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  if (limit.rlim_cur >= needed) return true;
  if (limit.rlim_max < needed) return false;
  limit.rlim_cur = needed;
  return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

class ShutOutTest : public BridgeTest {
 protected:
  // GET /status with the token on a fresh connection; its time to the reply.
  std::chrono::milliseconds timed_status() {
    const auto start = Clock::now();
    RawHttpClient client(port());
    EXPECT_TRUE(client.send(make_request("GET", "/status", {token_line()})));
    auto reply = client.read_response(5s);
    EXPECT_TRUE(reply && reply->status == 200u);
    return since(start);
  }
};

TEST_F(ShutOutTest, AgentIsAnsweredWithinASecondWhileIdleAndSlowHeadConnectionsAreHeld) {
  constexpr int kIdle = 1000;
  constexpr int kSlow = 100;
  if (!allow_descriptors(kIdle + kSlow + 512)) GTEST_SKIP() << "too few descriptors allowed";

  std::vector<std::unique_ptr<RawHttpClient>> idle;
  for (int i = 0; i < kIdle; ++i) idle.push_back(std::make_unique<RawHttpClient>(port()));
  struct Slow {
    std::unique_ptr<RawHttpClient> client;
    std::size_t sent = 0;
  };
  std::vector<Slow> slow;
  for (int i = 0; i < kSlow; ++i) slow.push_back({std::make_unique<RawHttpClient>(port())});

  // The attacker keeps every connection open: one that the server closed is
  // opened again. The slow ones dribble a head that never ends; every other
  // one dribbles junk, which earns a 400 and a lingering close.
  std::atomic<bool> attacking{true};
  std::thread attacker([&] {
    const std::string head = "GET /status HTTP/1.1\r\nX-Padding: ";
    while (attacking.load()) {
      for (std::size_t i = 0; i < slow.size(); ++i) {
        Slow& s = slow[i];
        const char byte = i % 2 == 1 ? '\x01' : s.sent < head.size() ? head[s.sent] : 'x';
        ++s.sent;
        if (!s.client->send(std::string_view(&byte, 1)))
          s = {std::make_unique<RawHttpClient>(port())};
      }
      for (auto& client : idle) {
        char probe;
        const ssize_t n = ::recv(client->fd(), &probe, 1, MSG_DONTWAIT | MSG_PEEK);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
          client = std::make_unique<RawHttpClient>(port());
        }
      }
      std::this_thread::sleep_for(50ms);
    }
  });

  std::vector<std::chrono::milliseconds> times;
  const auto start = Clock::now();
  while (since(start) < 3s) {
    times.push_back(timed_status());
    std::this_thread::sleep_for(100ms);
  }
  attacking = false;
  attacker.join();
  ASSERT_FALSE(times.empty());
  for (const auto t : times) EXPECT_LT(t, 1000ms);
}

TEST_F(ShutOutTest, SlowBodiesDoNotHoldUpAnotherClientsStatus) {
  // One client announces a body and sends it slowly; another asks for
  // "100 Continue" and then sends nothing.
  RawHttpClient dribbler(port());
  ASSERT_TRUE(dribbler.send("POST /agent HTTP/1.1\r\n" + token_line() +
                            "\r\nContent-Length: 100\r\n\r\n{\"log\":"));
  RawHttpClient waiter(port());
  ASSERT_TRUE(waiter.send("POST /agent HTTP/1.1\r\n" + token_line() +
                          "\r\nExpect: 100-continue\r\nContent-Length: 20\r\n\r\n"));
  auto interim = waiter.read_response(2s);
  ASSERT_TRUE(interim);
  EXPECT_EQ(interim->status, 100u);

  std::vector<std::chrono::milliseconds> times;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(dribbler.send("\""));
    times.push_back(timed_status());
  }
  std::sort(times.begin(), times.end());
  EXPECT_LT(times[times.size() / 2], 100ms);
  EXPECT_LT(times.back(), 1000ms);  // the body deadline is ten seconds
  EXPECT_TRUE(agent_card().recent_logs.empty());
}

TEST_F(ShutOutTest, TwoHundredTokenHoldersAtOnceAreAllAnswered) {
  constexpr int kAgents = 200;
  if (!allow_descriptors(kAgents + 512)) GTEST_SKIP() << "too few descriptors allowed";
  std::vector<std::unique_ptr<RawHttpClient>> agents;
  for (int i = 0; i < kAgents; ++i) agents.push_back(std::make_unique<RawHttpClient>(port()));
  const std::string request = make_request("GET", "/status", {token_line()});
  for (auto& agent : agents) ASSERT_TRUE(agent->send(request));
  int answered = 0;
  for (auto& agent : agents) {
    auto reply = agent->read_response(20s);
    if (reply && reply->status == 200u) ++answered;
  }
  EXPECT_EQ(answered, kAgents);
}

}  // namespace
}  // namespace bridge_test
