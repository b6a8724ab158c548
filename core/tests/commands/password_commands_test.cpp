// "update_password", "remove_password", "reveal_recovery_code" and the two
// pool unlock commands: the engine's rules reach the page as Text errors,
// and every outcome of the settings-window commands is published.
#include "command_fixture.h"
#include "core/util/clock.h"

namespace command_test {
namespace {

class PasswordCommandsTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    start();
  }
  bool password_set() { return call_main("get_snapshot").value()["passwordSet"].get<bool>(); }
};

TEST_F(PasswordCommandsTest, UpdatePasswordPublishesEveryOutcome) {
  struct Case {
    const char* current;
    const char* fresh;
    Json error;  // null: success
  };
  const std::vector<Case> cases = {
      {"", "ab  ", text_json("backend:password.tooShort", {{"min", 4}})},
      {"", "abcd", nullptr},
      {"nope", "efgh", text_json("backend:password.wrong")},
      {" abcd ", "efgh", nullptr},
  };
  for (const auto& c : cases) {
    const std::size_t before = snapshots_received();
    auto reply =
        call_main("update_password", {{"currentPassword", c.current}, {"newPassword", c.fresh}});
    EXPECT_EQ(snapshots_received(), before + 1) << c.fresh;
    if (c.error.is_null()) {
      ASSERT_TRUE(reply.ok) << reply.json_text;
      EXPECT_TRUE(reply.value()["passwordSet"].get<bool>());
    } else {
      ASSERT_FALSE(reply.ok) << c.fresh;
      EXPECT_EQ(reply.value(), c.error);
    }
  }
}

TEST_F(PasswordCommandsTest, TheFirstPasswordIsNotSetWhileLocked) {
  ASSERT_TRUE(lock().ok());
  auto reply = call_main("update_password", {{"currentPassword", ""}, {"newPassword", "abcd"}});
  ASSERT_FALSE(reply.ok);
  EXPECT_EQ(reply.value(), text_json("backend:settings.locked"));
  EXPECT_FALSE(password_set());
}

TEST_F(PasswordCommandsTest, RemoveWithoutAPasswordAcceptsAnythingAndSavesTheFile) {
  std::filesystem::remove(data_dir() / "config.json");
  auto reply = call_main("remove_password", {{"currentPassword", "whatever"}});
  ASSERT_TRUE(reply.ok) << reply.json_text;
  EXPECT_FALSE(reply.value()["passwordSet"].get<bool>());
  EXPECT_FALSE(reply.value()["settings"]["unlock"]["hasPinSet"].get<bool>());
  EXPECT_TRUE(std::filesystem::exists(data_dir() / "config.json"));
}

TEST_F(PasswordCommandsTest, RemoveChecksThePasswordThroughTheLimiter) {
  curtain_core::util::FakeClock clock;
  curtain_core::util::ScopedClockSource use_clock(clock);
  set_password("abcd");
  const std::vector<Json> expected = {
      text_json("backend:password.wrong"),
      text_json("backend:password.wrong"),
      text_json("backend:password.wait", {{"count", 10}}),
  };
  for (const auto& error : expected) {
    const std::size_t before = snapshots_received();
    auto reply = call_main("remove_password", {{"currentPassword", "nope"}});
    ASSERT_FALSE(reply.ok);
    EXPECT_EQ(reply.value(), error);
    EXPECT_EQ(snapshots_received(), before + 1);
    EXPECT_TRUE(password_set());
  }
  // The right password during the wait is refused too; after it, it works.
  auto reply = call_main("remove_password", {{"currentPassword", "abcd"}});
  ASSERT_FALSE(reply.ok);
  EXPECT_EQ(reply.value()["key"], "backend:password.wait");
  clock.advance(std::chrono::seconds(10));
  reply = call_main("remove_password", {{"currentPassword", " abcd "}});
  ASSERT_TRUE(reply.ok) << reply.json_text;
  EXPECT_FALSE(reply.value()["passwordSet"].get<bool>());
  EXPECT_FALSE(reply.value()["settings"]["unlock"]["hasPinSet"].get<bool>());
}

TEST_F(PasswordCommandsTest, RemoveWhileLockedIsRefusedButStillPublished) {
  set_password("abcd");
  ASSERT_TRUE(lock().ok());
  const std::size_t before = snapshots_received();
  auto reply = call_main("remove_password", {{"currentPassword", "abcd"}});
  ASSERT_FALSE(reply.ok);
  EXPECT_EQ(reply.value(), text_json("backend:settings.locked"));
  EXPECT_EQ(snapshots_received(), before + 1);
  EXPECT_TRUE(password_set());
}

TEST_F(PasswordCommandsTest, ARemovalThatCannotBeSavedKeepsThePassword) {
  set_password("abcd");
  engine_->inner()->lock()->disk.save_blocked = "kept for the test";
  auto reply = call_main("remove_password", {{"currentPassword", "abcd"}});
  ASSERT_FALSE(reply.ok);
  EXPECT_EQ(reply.value()["key"], "backend:settings.saveFailed");
  EXPECT_TRUE(password_set());
  EXPECT_TRUE(call_main("get_snapshot").value()["settings"]["unlock"]["hasPinSet"].get<bool>());
}

TEST_F(PasswordCommandsTest, RevealRecoveryCode) {
  const std::string code = recovery_code();
  ASSERT_FALSE(code.empty());
  auto reply = call_main("reveal_recovery_code", {{"password", "anything"}});
  ASSERT_TRUE(reply.ok) << reply.json_text;  // no password: every text passes
  EXPECT_EQ(reply.value(), Json(code));

  set_password("abcd");
  const std::size_t before = snapshots_received();
  reply = call_main("reveal_recovery_code", {{"password", "nope"}});
  ASSERT_FALSE(reply.ok);
  EXPECT_EQ(reply.value(), text_json("backend:password.wrong"));
  EXPECT_EQ(snapshots_received(), before + 1);
  reply = call_main("reveal_recovery_code", {{"password", "abcd"}});
  ASSERT_TRUE(reply.ok);
  EXPECT_EQ(reply.value(), Json(code));
}

TEST_F(PasswordCommandsTest, PoolUnlockCommandsAnswerNullOrTheEnginesText) {
  set_password("abcd");
  ASSERT_TRUE(lock().ok());
  auto reply = call_main("verify_password_unlock", {{"password", "nope"}});
  ASSERT_FALSE(reply.ok);
  EXPECT_EQ(reply.value(), text_json("backend:password.wrong"));
  reply = call_main("emergency_unlock", {{"recoveryCode", "AAAA-BBBB-CCCC-DDDD"}});
  ASSERT_FALSE(reply.ok);
  EXPECT_EQ(reply.value(), text_json("backend:unlock.recoveryWrong"));
  EXPECT_TRUE(locked());

  reply = call_main("verify_password_unlock", {{"password", "abcd"}});
  ASSERT_TRUE(reply.ok) << reply.json_text;
  EXPECT_EQ(reply.value(), Json(nullptr));
  EXPECT_FALSE(locked());

  ASSERT_TRUE(lock().ok());
  std::string lower = recovery_code();
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  reply = call_main("emergency_unlock", {{"recoveryCode", " " + lower + " "}});
  ASSERT_TRUE(reply.ok) << reply.json_text;
  EXPECT_FALSE(locked());
}

}  // namespace
}  // namespace command_test
