// What each endpoint does to the engine and how it answers its errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/bridge_fixture.h"

namespace bridge_test {
namespace {

constexpr const char* kLocked = R"({"locked":true,"ok":true})";
constexpr const char* kUnlocked = R"({"ok":true,"unlocked":true})";
constexpr const char* kOk = R"({"ok":true})";

std::string error_body(const std::string& text_json) {
  return R"({"error":)" + text_json + R"(,"ok":false})";
}

// ---- /lock ----

TEST_F(BridgeTest, LockCoversAllDisplaysAndLeavesARunningLockAlone) {
  Reply reply = post("/lock", "");
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, kLocked);
  EXPECT_TRUE(locked());
  EXPECT_EQ(locked_ids(), (std::vector<std::string>{kDisplayA, kDisplayB}));

  const auto number = engine_->inner()->lock()->lock_number;
  reply = post("/lock",
               R"({"previewSeconds":15,"targetScreenIds":[")" + std::string(kDisplayB) + R"("]})");
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, kLocked);
  auto inner = engine_->inner()->lock();
  EXPECT_EQ(inner->lock_number, number);
  EXPECT_EQ(inner->locked_screen_ids, (std::vector<std::string>{kDisplayA, kDisplayB}));
  EXPECT_EQ(inner->preview_auto_unlock_at_ms, std::nullopt);
}

TEST_F(BridgeTest, LockTargetsAndPreview) {
  // An empty list means every display.
  EXPECT_EQ(post("/lock", R"({"targetScreenIds":[]})").body, kLocked);
  EXPECT_EQ(locked_ids().size(), 2u);
  unlock_now();

  const Reply missing = post("/lock", R"({"targetScreenIds":["nope","other"]})");
  EXPECT_EQ(missing.status, 400u);
  EXPECT_EQ(missing.body, error_body(R"({"key":"backend:lock.targetMissing"})"));
  EXPECT_FALSE(locked());

  EXPECT_EQ(post("/lock",
                 R"({"previewSeconds":15,"targetScreenIds":[")" + std::string(kDisplayB) + R"("]})")
                .body,
            kLocked);
  auto inner = engine_->inner()->lock();
  EXPECT_EQ(inner->locked_screen_ids, std::vector<std::string>{kDisplayB});
  ASSERT_TRUE(inner->locked_at_ms && inner->preview_auto_unlock_at_ms);
  EXPECT_EQ(*inner->preview_auto_unlock_at_ms - *inner->locked_at_ms, 15000u);
}

TEST_F(BridgeTest, LockFailureIsA400WithTheEngineText) {
  macsim::displays::control::set_displays({});
  macsim::displays::control::set_screens({});
  sim_->set_monitors({});
  const Reply reply = post("/lock", "{}");
  EXPECT_EQ(reply.status, 400u);
  EXPECT_EQ(reply.body, error_body(R"({"key":"backend:lock.noDisplay"})"));
}

// ---- /agent ----

TEST_F(BridgeTest, AgentReportUpdatesTheCardAndKeepsTwelveLogLines) {
  const auto before = agent_card();
  const std::size_t events = snapshot_events();
  EXPECT_EQ(post("/agent", "{}").body, kOk);
  auto card = agent_card();
  EXPECT_EQ(card.agent_name, before.agent_name);
  EXPECT_EQ(card.current_task, before.current_task);
  EXPECT_EQ(card.progress_pct, before.progress_pct);
  EXPECT_EQ(card.status, before.status);
  EXPECT_TRUE(card.recent_logs.empty());
  EXPECT_GE(card.updated_at_ms, before.updated_at_ms);
  EXPECT_EQ(snapshot_events(), events + 1);

  EXPECT_EQ(post("/agent", R"({"task":"build"})").body, kOk);
  EXPECT_EQ(post("/agent", R"({"task":""})").body, kOk);
  EXPECT_EQ(agent_card().current_task, "build");

  for (int i = 1; i <= 13; ++i) {
    ASSERT_EQ(post("/agent", R"({"log":"line )" + std::to_string(i) + R"("})").status, 200u);
  }
  card = agent_card();
  ASSERT_EQ(card.recent_logs.size(), 12u);
  EXPECT_EQ(card.recent_logs.front().text, "line 2");
  EXPECT_EQ(card.recent_logs.back().text, "line 13");
}

// ---- /unlock ----

TEST_F(BridgeTest, UnlockWithoutALockOrWithoutAPasswordSucceeds) {
  EXPECT_EQ(post("/unlock", R"({"password":"anything"})").body, kUnlocked);
  ASSERT_TRUE(lock_now().ok());
  const Reply reply = post("/unlock", R"({"password":"anything"})");
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, kUnlocked);
  EXPECT_FALSE(locked());
}

TEST_F(BridgeTest, UnlockCountsWrongPasswordsInTheAttemptLimiter) {
  set_password("hunter22");
  ASSERT_TRUE(lock_now().ok());
  const std::string wrong = error_body(R"({"key":"backend:password.wrong"})");
  Reply reply = post("/unlock", R"({"password":"nope"})");
  EXPECT_EQ(reply.status, 403u);
  EXPECT_EQ(reply.body, wrong);
  reply = post("/unlock", R"({"password":"nope"})");
  EXPECT_EQ(reply.status, 403u);
  EXPECT_EQ(reply.body, wrong);
  reply = post("/unlock", R"({"password":"nope"})");
  EXPECT_EQ(reply.status, 403u);
  EXPECT_EQ(reply.body, error_body(R"({"key":"backend:password.wait","params":{"count":10}})"));
  // While the wait runs even the right password is not judged.
  reply = post("/unlock", R"({"password":"hunter22"})");
  EXPECT_EQ(reply.status, 403u);
  EXPECT_EQ(reply.json["error"]["key"], "backend:password.wait");
  EXPECT_TRUE(locked());
}

TEST_F(BridgeTest, UnlockWithTheRightPasswordEndsTheLock) {
  set_password("hunter22");
  ASSERT_TRUE(lock_now().ok());
  const Reply reply = post("/unlock", R"({"password":"  hunter22\n"})");
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, kUnlocked);
  EXPECT_FALSE(locked());
}

// ---- /emergency-unlock ----

TEST_F(BridgeTest, EmergencyUnlockIgnoresLetterCaseAndSurroundingBlanks) {
  set_password("hunter22");
  ASSERT_TRUE(lock_now().ok());
  std::string code = recovery_code();
  ASSERT_FALSE(code.empty());
  for (char& c : code)
    c = static_cast<char>(std::islower(static_cast<unsigned char>(c)) ? std::toupper(c)
                                                                      : std::tolower(c));

  const Reply wrong = post("/emergency-unlock", R"({"recoveryCode":"not-the-code"})");
  EXPECT_EQ(wrong.status, 403u);
  EXPECT_EQ(wrong.body, error_body(R"({"key":"backend:unlock.recoveryWrong"})"));
  EXPECT_TRUE(locked());

  const Reply reply = post("/emergency-unlock", R"({"recoveryCode":"  )" + code + R"(\t"})");
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, kUnlocked);
  EXPECT_FALSE(locked());
}

TEST_F(BridgeTest, EmergencyUnlockIsRefusedWhenRecoveryIsOff) {
  ASSERT_TRUE(lock_now().ok());
  engine_->inner()->lock()->disk.settings.unlock.allow_emergency_recovery = false;
  const Reply reply = post("/emergency-unlock", R"({"recoveryCode":")" + recovery_code() + R"("})");
  EXPECT_EQ(reply.status, 403u);
  EXPECT_EQ(reply.body, error_body(R"({"key":"backend:unlock.recoveryOff"})"));
  EXPECT_TRUE(locked());
}

// ---- /set-password ----

TEST_F(BridgeTest, SetPasswordCannotSetTheFirstPassword) {
  const Reply reply = post("/set-password", R"({"currentPassword":"","newPassword":"hunter22"})");
  EXPECT_EQ(reply.status, 400u);
  EXPECT_EQ(reply.body, error_body(R"({"key":"backend:password.setInApp"})"));
  EXPECT_TRUE(pin_hash().empty());
}

TEST_F(BridgeTest, SetPasswordChangesItWhileLockedAndTellsTheViews) {
  set_password("hunter22");
  ASSERT_TRUE(lock_now().ok());
  const std::string before = pin_hash();

  Reply reply = post("/set-password", R"({"currentPassword":"hunter22","newPassword":" ab "})");
  EXPECT_EQ(reply.status, 400u);
  EXPECT_EQ(reply.body, error_body(R"({"key":"backend:password.tooShort","params":{"min":4}})"));
  reply = post("/set-password", R"({"currentPassword":"wrong","newPassword":"swordfish"})");
  EXPECT_EQ(reply.status, 400u);
  EXPECT_EQ(reply.body, error_body(R"({"key":"backend:password.wrong"})"));
  EXPECT_EQ(pin_hash(), before);

  const std::size_t events = snapshot_events();
  reply = post("/set-password", R"({"currentPassword":"hunter22","newPassword":" swordfish "})");
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, kOk);
  EXPECT_EQ(pin_hash(), curtain_core::models::secrets::hash_secret("swordfish"));
  EXPECT_EQ(snapshot_events(), events + 1);
  EXPECT_TRUE(locked());
  // The new password opens the lock.
  EXPECT_EQ(post("/unlock", R"({"password":"swordfish"})").body, kUnlocked);
}

TEST_F(BridgeTest, SetPasswordSavesTheNewHashOrSaysItCouldNot) {
  set_password("hunter22");
  ASSERT_EQ(
      post("/set-password", R"({"currentPassword":"hunter22","newPassword":"swordfish"})").status,
      200u);
  EXPECT_NE(contents(data_dir() / "config.json")
                .find(curtain_core::models::secrets::hash_secret("swordfish")),
            std::string::npos);

  engine_->inner()->lock()->disk.save_blocked = "disk full";
  const Reply reply =
      post("/set-password", R"({"currentPassword":"swordfish","newPassword":"opensesame"})");
  EXPECT_EQ(reply.status, 400u);
  EXPECT_EQ(reply.json["error"]["key"], "backend:settings.saveFailed");
  EXPECT_EQ(reply.json["ok"], false);
  EXPECT_EQ(pin_hash(), curtain_core::models::secrets::hash_secret("swordfish"));
}

}  // namespace
}  // namespace bridge_test
