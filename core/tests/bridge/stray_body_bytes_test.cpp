// Bytes that no JSON text may hold make a body unreadable, even where the
// parser underneath would stop early (a NUL byte) or skip them (a leading
// byte-order mark).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/bridge_fixture.h"

namespace bridge_test {
namespace {

const std::string kNul(1, '\0');
const std::string kByteOrderMark = "\xEF\xBB\xBF";

struct StrayCase {
  std::string target;
  std::string body;
  std::string unreadable_reply;
};

TEST_F(BridgeTest, NulOrLeadingByteOrderMarkMakesTheBodyUnreadable) {
  set_password("hunter22");
  ASSERT_TRUE(lock_now().ok());
  const std::vector<StrayCase> cases = {
      {"/unlock", R"({"password":"hunter22"})" + kNul + "junk",
       R"({"error":"Missing password","ok":false})"},
      {"/unlock", kByteOrderMark + R"({"password":"hunter22"})",
       R"({"error":"Missing password","ok":false})"},
      {"/unlock", R"({"password":"hunter22"})" + kNul,
       R"({"error":"Missing password","ok":false})"},
      {"/agent", R"({"task":"t"})" + kNul + R"({"task":"u"})",
       R"({"error":"Invalid JSON","ok":false})"},
      {"/agent", kByteOrderMark + "{}", R"({"error":"Invalid JSON","ok":false})"},
      {"/set-password", R"({"currentPassword":"hunter22","newPassword":"swordfish"})" + kNul,
       R"({"error":"Invalid payload","ok":false})"},
      {"/emergency-unlock", kByteOrderMark + R"({"recoveryCode":")" + recovery_code() + R"("})",
       R"({"error":"Missing recoveryCode","ok":false})"},
  };
  for (const StrayCase& c : cases) {
    const Reply reply = post(c.target, c.body);
    EXPECT_EQ(reply.status, 400u) << c.target;
    EXPECT_EQ(reply.body, c.unreadable_reply) << c.target;
  }
  EXPECT_TRUE(locked());
  EXPECT_EQ(pin_hash(), curtain_core::models::secrets::hash_secret("hunter22"));
  EXPECT_EQ(agent_card().current_task, "");
}

// /lock reads an unreadable body as a request with neither field: ids that
// match no display are then not seen, and every display locks.
TEST_F(BridgeTest, LockBodyWithANulByteLocksEveryDisplayWithoutPreview) {
  for (const std::string& body :
       {R"({"targetScreenIds":["nope"]})" + kNul + "x", kByteOrderMark + R"([5,["nope"]])"}) {
    const Reply reply = post("/lock", body);
    EXPECT_EQ(reply.status, 200u);
    EXPECT_EQ(reply.body, R"({"locked":true,"ok":true})");
    EXPECT_EQ(locked_ids(), (std::vector<std::string>{kDisplayA, kDisplayB}));
    EXPECT_EQ(engine_->inner()->lock()->preview_auto_unlock_at_ms, std::nullopt);
    unlock_now();
  }
}

// A NUL or a byte-order mark inside a string is ordinary text.
TEST_F(BridgeTest, ByteOrderMarkInsideAStringIsKeptAsText) {
  ASSERT_EQ(post("/agent", R"({"task":")" + kByteOrderMark + R"(t"})").status, 200u);
  EXPECT_EQ(agent_card().current_task, kByteOrderMark + "t");
  ASSERT_EQ(post("/agent", R"({"task":"a\u0000b"})").status, 200u);
  EXPECT_EQ(agent_card().current_task, std::string("a") + kNul + "b");
}

}  // namespace
}  // namespace bridge_test
