// Start-up: the port (preferred, else one the system picks), the port in
// the snapshot, and the two discovery files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "bridge/bridge_fixture.h"
#include "core/bridge/discovery_file.h"
#include "core/bridge/loopback_http_server.h"

namespace bridge_test {
namespace {

using curtain_core::bridge::LoopbackHttpServer;

class StartupTest : public BridgeTest {
 protected:
  StartupTest() { start_in_set_up_ = false; }

  std::uint16_t snapshot_port() { return engine_->snapshot(app_).capabilities.bridge_port; }

  std::string expected_file(std::uint16_t port) {
    return "{\n  \"port\": " + std::to_string(port) + ",\n  \"token\": \"" + token_ +
           "\",\n  \"pid\": " + std::to_string(::getpid()) + ",\n  \"appId\": \"hushcurtain\"\n}";
  }
};

TEST_F(StartupTest, PreferredPortFreeIsUsedAndPublished) {
  // Find a free port, release it, and ask for it.
  std::uint16_t free_port = 0;
  {
    auto probe = LoopbackHttpServer::bind(0);
    ASSERT_TRUE(probe.server);
    free_port = probe.server->port();
  }
  make_engine(free_port);
  EXPECT_EQ(snapshot_port(), 0u);  // nothing bound yet
  start_bridge();
  EXPECT_EQ(port(), free_port);
  EXPECT_EQ(snapshot_port(), free_port);

  ASSERT_EQ(token_.size(), 32u);
  EXPECT_EQ(
      token_.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
      std::string::npos);
  for (const char* name : {"bridge.json", "active-bridge.json"}) {
    const auto path = data_dir() / name;
    EXPECT_EQ(contents(path), expected_file(free_port)) << name;
    EXPECT_EQ(mode_of(path), 0600u) << name;
  }
  EXPECT_EQ(mode_of(data_dir()), 0700u);

  // The bridge answers there.
  EXPECT_EQ(call("GET", "/status").json.at("capabilities").at("bridgePort"), free_port);
}

TEST_F(StartupTest, PreferredPortTakenFallsBackToAnotherAndPublishesThat) {
  auto holder = LoopbackHttpServer::bind(0);  // another instance on the preferred port
  ASSERT_TRUE(holder.server);
  const std::uint16_t taken = holder.server->port();
  make_engine(taken);
  start_bridge();
  EXPECT_NE(port(), taken);
  EXPECT_NE(port(), 0u);
  EXPECT_EQ(snapshot_port(), port());
  EXPECT_EQ(contents(data_dir() / "bridge.json"), expected_file(port()));
  EXPECT_EQ(contents(data_dir() / "active-bridge.json"), expected_file(port()));
  EXPECT_EQ(call("GET", "/status").status, 200u);
  // The holder still owns its port: nothing of ours answers there.
  RawHttpClient client(taken);
  ASSERT_TRUE(client.send(make_request("GET", "/status", {token_line()})));
  auto exchange = holder.server->next_for(5s);
  ASSERT_TRUE(exchange);
  EXPECT_EQ(exchange->target(), "/status");
}

TEST_F(StartupTest, DiscoveryFilesStayAfterTheBridgeAndAreReplacedByTheNextStart) {
  make_engine();
  start_bridge();
  const std::string first_token = token_;
  bridge_.reset();
  drop_engine();
  EXPECT_NE(contents(data_dir() / "active-bridge.json").find(first_token), std::string::npos);

  make_engine();
  start_bridge();
  EXPECT_NE(token_, first_token);
  EXPECT_EQ(contents(data_dir() / "bridge.json"), expected_file(port()));
  EXPECT_EQ(contents(data_dir() / "active-bridge.json"), expected_file(port()));
}

TEST_F(StartupTest, AFileThatCannotBeWrittenLeavesTheOtherAndTheBridge) {
  make_engine();
  // A folder in the way of the bridge file.
  std::filesystem::create_directories(data_dir() / "bridge.json" / "blocked");
  start_bridge();
  EXPECT_EQ(contents(data_dir() / "active-bridge.json"), expected_file(port()));
  EXPECT_EQ(call("GET", "/status").status, 200u);
  // The writer left no temporary file behind.
  for (const auto& entry : std::filesystem::directory_iterator(data_dir())) {
    EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
  }
}

TEST(DiscoveryText, IsIndentedWithKeysInOrderAndNoFinalLineBreak) {
  EXPECT_EQ(curtain_core::bridge::discovery_text({47833, "tok", 42, "hushcurtain-apex"}),
            "{\n  \"port\": 47833,\n  \"token\": \"tok\",\n  \"pid\": 42,\n  \"appId\": "
            "\"hushcurtain-apex\"\n}");
}

}  // namespace
}  // namespace bridge_test
