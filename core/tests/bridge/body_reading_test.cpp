// How each endpoint reads its body: one table of bodies per record, each
// readable or not, checked through the endpoint's own answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/bridge_fixture.h"

namespace bridge_test {
namespace {

struct BodyCase {
  std::string body;
  bool readable;
};

const std::string kNotUtf8 = "{\"task\":\"caf\xE9\"}";  // Latin-1, not UTF-8

// Every table's endpoint answers a readable body one way and an unreadable
// one another.
class BodyReadingTest : public BridgeTest {
 protected:
  void check(const char* target, const std::vector<BodyCase>& cases,
             const std::string& readable_reply, unsigned readable_status,
             const std::string& unreadable_reply) {
    for (const BodyCase& c : cases) {
      const Reply reply = post(target, c.body);
      const unsigned status = c.readable ? readable_status : 400;
      EXPECT_EQ(reply.status, status) << target << " " << c.body;
      EXPECT_EQ(reply.body, c.readable ? readable_reply : unreadable_reply)
          << target << " " << c.body;
    }
  }
};

TEST_F(BodyReadingTest, AgentReq) {
  check("/agent",
        {
            {"", false},
            {"not json", false},
            {kNotUtf8, false},
            {"{\"task\":\"caf\xC3\xA9\"}", true},
            {R"({"task":"a","task":"b"})", false},
            {R"({"unknown":{"deep":[1,2]},"other":null,"task":"t"})", true},
            {R"({"progressPct":250})", true},
            {R"({"progressPct":255})", true},
            {R"({"progressPct":256})", false},
            {R"({"progressPct":-1})", false},
            {R"({"progressPct":1.0})", false},
            {R"({"progressPct":"5"})", false},
            {R"(["name","task",5,"running","line"])", true},
            {R"([null,null,null,null,null])", true},
            {R"(["name","task",5,"running"])", false},
            {R"(["name","task",5,"running","line","extra"])", false},
            {R"({} x)", false},
            {R"({}{})", false},
            {R"({},)", false},
            {" \t\r\n{} \n", true},
            {R"({"agentName":null,"task":null,"progressPct":null,"status":null,"log":null})", true},
            {R"("just a string")", false},
            {R"(null)", false},
        },
        R"({"ok":true})", 200, R"({"error":"Invalid JSON","ok":false})");
}

TEST_F(BodyReadingTest, PasswordUnlockReq) {
  // Not locked: a readable request unlocks at once.
  check("/unlock",
        {
            {"", false},
            {"password", false},
            {"{\"password\":\"\xFF\"}", false},
            {R"({"password":"x"})", true},
            {R"({"password":""})", true},
            {R"({"password":"x","extra":[1]})", true},
            {R"({"password":"x","password":"y"})", false},
            {R"({})", false},
            {R"({"password":null})", false},
            {R"({"password":1})", false},
            {R"(["x"])", true},
            {R"([])", false},
            {R"(["x","y"])", false},
            {R"([null])", false},
            {R"({"password":"x"}])", false},
        },
        R"({"ok":true,"unlocked":true})", 200, R"({"error":"Missing password","ok":false})");
}

TEST_F(BodyReadingTest, SetPasswordReq) {
  // No password yet: a readable request reaches the engine, which refuses it.
  check("/set-password",
        {
            {"", false},
            {"[", false},
            {"{\"currentPassword\":\"a\",\"newPassword\":\"b\xC0\xAF\"}", false},
            {R"({"currentPassword":"a","newPassword":"bbbb"})", true},
            {R"({"newPassword":"bbbb","currentPassword":"a","x":1})", true},
            {R"({"currentPassword":"a"})", false},
            {R"({"newPassword":"bbbb"})", false},
            {R"({"currentPassword":"a","newPassword":null})", false},
            {R"({"currentPassword":"a","newPassword":"b","newPassword":"c"})", false},
            {R"(["a","bbbb"])", true},
            {R"(["a"])", false},
            {R"(["a","bbbb",null])", false},
            {R"({"currentPassword":"a","newPassword":"bbbb"} 1)", false},
        },
        R"({"error":{"key":"backend:password.setInApp"},"ok":false})", 400,
        R"({"error":"Invalid payload","ok":false})");
}

TEST_F(BodyReadingTest, RecoveryReq) {
  // A readable request with a wrong code reaches the engine, which refuses it.
  check("/emergency-unlock",
        {
            {"", false},
            {"{", false},
            {"{\"recoveryCode\":\"\xED\xA0\x80\"}", false},  // an encoded surrogate
            {R"({"recoveryCode":"nope"})", true},
            {R"({"recoveryCode":"nope","more":true})", true},
            {R"({"recoveryCode":"a","recoveryCode":"b"})", false},
            {R"({"recoverycode":"nope"})", false},
            {R"({"recoveryCode":null})", false},
            {R"({"recoveryCode":["nope"]})", false},
            {R"(["nope"])", true},
            {R"([])", false},
            {R"({"recoveryCode":"nope"}x)", false},
        },
        R"({"error":{"key":"backend:unlock.recoveryWrong"},"ok":false})", 403,
        R"({"error":"Missing recoveryCode","ok":false})");
}

TEST_F(BodyReadingTest, AgentFieldsAreStoredAsRead) {
  ASSERT_EQ(post("/agent", R"(["Claude","Refactor",250,"thinking","step one"])").status, 200u);
  auto card = agent_card();
  EXPECT_EQ(card.agent_name, "Claude");
  EXPECT_EQ(card.current_task, "Refactor");
  EXPECT_EQ(card.progress_pct, 100);
  EXPECT_EQ(card.status, "thinking");
  ASSERT_EQ(card.recent_logs.size(), 1u);
  EXPECT_EQ(card.recent_logs[0].text, "step one");

  // Null and empty fields leave what is stored.
  ASSERT_EQ(post("/agent", R"({"agentName":null,"task":"","progressPct":7})").status, 200u);
  card = agent_card();
  EXPECT_EQ(card.agent_name, "Claude");
  EXPECT_EQ(card.current_task, "Refactor");
  EXPECT_EQ(card.progress_pct, 7);
}

// /lock treats an unreadable body as a request with neither field; ids that
// match no display tell the two apart without locking.
TEST_F(BodyReadingTest, LockReqUnreadableMeansAllDisplaysWithoutPreview) {
  const std::string missing = R"({"error":{"key":"backend:lock.targetMissing"},"ok":false})";
  const std::vector<BodyCase> readable = {
      {R"({"targetScreenIds":["nope"]})", true},
      {R"({"targetScreenIds":["nope"],"previewSeconds":null,"x":1})", true},
      {R"([null,["nope"]])", true},
      {R"([5,["nope"]])", true},
  };
  for (const BodyCase& c : readable) {
    const Reply reply = post("/lock", c.body);
    EXPECT_EQ(reply.status, 400u) << c.body;
    EXPECT_EQ(reply.body, missing) << c.body;
  }
  const std::vector<std::string> unreadable = {
      R"({"targetScreenIds":["nope"]} x)",
      R"({"targetScreenIds":["nope"],"targetScreenIds":["nope"]})",
      R"({"targetScreenIds":["nope"],"previewSeconds":"15"})",
      R"({"targetScreenIds":["nope"],"previewSeconds":-1})",
      R"({"targetScreenIds":["nope"],"previewSeconds":1.5})",
      R"([["nope"]])",
      "{\"targetScreenIds\":[\"n\xF0\x9F\"]}",
      "",
  };
  for (const std::string& body : unreadable) {
    const Reply reply = post("/lock", body);
    EXPECT_EQ(reply.status, 200u) << body;
    EXPECT_EQ(reply.body, R"({"locked":true,"ok":true})") << body;
    EXPECT_EQ(locked_ids(), (std::vector<std::string>{kDisplayA, kDisplayB})) << body;
    EXPECT_EQ(engine_->inner()->lock()->preview_auto_unlock_at_ms, std::nullopt) << body;
    unlock_now();
  }
}

}  // namespace
}  // namespace bridge_test
