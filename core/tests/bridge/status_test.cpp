// GET /status: the reduced snapshot, with nested objects exactly as the
// snapshot event writes them.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "bridge/bridge_fixture.h"
#include "core/bridge/bridge_status.h"
#include "core/models/snapshot.h"

namespace bridge_test {
namespace {

using Ordered = nlohmann::ordered_json;

std::string dump(const Ordered& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::strict);
}

// The status body a snapshot event text stands for: its kept parts, in
// their place, with the lock state reduced to the kept keys.
std::string expected_status(const std::string& snapshot_text) {
  const Ordered snapshot = Ordered::parse(snapshot_text);
  Ordered lock_state = Ordered::object();
  for (const char* key :
       {"isLocked", "lockError", "lockedScreenIds", "lockedAtMs", "previewAutoUnlockAtMs",
        "ghostPassActive", "missingBoundScreens", "activeSession", "lastCompletedSession"}) {
    lock_state[key] = snapshot.at("lockState").at(key);
  }
  return R"({"displays":)" + dump(snapshot.at("displays")) + R"(,"registeredPlugins":)" +
         dump(snapshot.at("registeredPlugins")) + R"(,"capabilities":)" +
         dump(snapshot.at("capabilities")) + R"(,"lockState":)" + dump(lock_state) +
         R"(,"agentStatus":)" + dump(snapshot.at("agentStatus")) + "}";
}

class StatusTest : public BridgeTest {
 protected:
  // GET /status next to a snapshot taken right before it.
  void expect_status_matches_snapshot(const char* when) {
    const std::string snapshot = curtain_core::models::to_json_compact(engine_->snapshot(app_));
    const Reply reply = call("GET", "/status");
    ASSERT_EQ(reply.status, 200u) << when;
    EXPECT_EQ(reply.body, expected_status(snapshot)) << when;
    for (const char* left_out :
         {"settings", "resolvedScreenCurtains", "passwordSet", "shortcutError", "pinBufferLen",
          "pinModalVisible", "lastAuthError", "authRetryAtMs", "pointer", "extensionState"}) {
      EXPECT_EQ(reply.body.find(std::string("\"") + left_out + "\""), std::string::npos)
          << left_out << " " << when;
    }
  }
};

TEST_F(StatusTest, FreshEngineHasNullSessionsAndNoLockError) {
  const Reply reply = call("GET", "/status");
  ASSERT_EQ(reply.status, 200u);
  EXPECT_TRUE(reply.body.starts_with(R"({"displays":[{"displayId":1,)")) << reply.body;
  EXPECT_NE(reply.body.find(R"("lockState":{"isLocked":false,"lockError":null,)"),
            std::string::npos);
  const auto& lock_state = reply.json.at("lockState");
  EXPECT_TRUE(lock_state.at("activeSession").is_null());
  EXPECT_TRUE(lock_state.at("lastCompletedSession").is_null());
  EXPECT_EQ(reply.json.at("capabilities").at("bridgePort"), port());
  EXPECT_EQ(reply.json.at("capabilities").at("bridgeConfigPath"),
            (data_dir() / "bridge.json").string());
  expect_status_matches_snapshot("fresh");
}

TEST_F(StatusTest, NestedObjectsEqualTheSnapshotsThroughLocksAndUnlocks) {
  set_password("hunter22");
  ASSERT_EQ(
      post("/agent", R"({"agentName":"Claude","task":"tests","progressPct":40,"log":"a"})").status,
      200u);
  ASSERT_EQ(post("/lock", R"({"previewSeconds":600})").status, 200u);
  expect_status_matches_snapshot("in a preview");
  EXPECT_FALSE(call("GET", "/status").json.at("lockState").at("previewAutoUnlockAtMs").is_null());
  ASSERT_EQ(post("/unlock", R"({"password":"hunter22"})").status, 200u);

  ASSERT_EQ(post("/lock", "{}").status, 200u);
  ASSERT_EQ(post("/unlock", R"({"password":"wrong"})").status, 403u);  // a tamper event
  expect_status_matches_snapshot("locked");
  const Reply locked_reply = call("GET", "/status");
  ASSERT_FALSE(locked_reply.json.at("lockState").at("activeSession").is_null());
  EXPECT_FALSE(locked_reply.json.at("lockState").at("activeSession").at("events").empty());

  ASSERT_EQ(post("/unlock", R"({"password":"hunter22"})").status, 200u);
  expect_status_matches_snapshot("after the session");
  const Reply after = call("GET", "/status");
  EXPECT_TRUE(after.json.at("lockState").at("activeSession").is_null());
  EXPECT_FALSE(after.json.at("lockState").at("lastCompletedSession").is_null());
}

TEST_F(StatusTest, LockErrorIsTheTextWithParamsOnlyWhenItHasSome) {
  engine_->inner()->lock()->lock_error = Text("backend:lock.noDisplay");
  Reply reply = call("GET", "/status");
  EXPECT_NE(reply.body.find(R"("lockError":{"key":"backend:lock.noDisplay"},)"), std::string::npos);
  engine_->inner()->lock()->lock_error =
      Text("backend:unlock.reconnect").with("names", "Display 2");
  reply = call("GET", "/status");
  EXPECT_NE(
      reply.body.find(
          R"("lockError":{"key":"backend:unlock.reconnect","params":{"names":"Display 2"}},)"),
      std::string::npos);
  expect_status_matches_snapshot("with a lock error");
}

}  // namespace
}  // namespace bridge_test
