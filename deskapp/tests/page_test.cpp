// The page side: the injected bridge script and the wire messages.
#include <gtest/gtest.h>

#include "deskapp/context.h"
#include "deskapp/page.h"

namespace deskapp {
namespace {

TEST(PageBridge, ScriptCarriesTheLabelAndTheTransport) {
  std::string script = page_bridge_script("curtain-shield-A", "function (m) { sink(m); }");
  EXPECT_NE(script.find("var label = \"curtain-shield-A\";"), std::string::npos);
  EXPECT_NE(script.find("(function (m) { sink(m); })"), std::string::npos);
  EXPECT_EQ(script.find("@LABEL@"), std::string::npos);
  EXPECT_EQ(script.find("@TRANSPORT@"), std::string::npos);
  EXPECT_EQ(script.find("@VISIBILITY_EVENT@"), std::string::npos);
  EXPECT_NE(script.find("\"deskapp-visibility\""), std::string::npos);
  for (const char* member :
       {"invoke:", "listen:", "emit:", "emitTo:", "label:", "plugin:event|listen",
        "plugin:event|unlisten", "plugin:event|emit_to"}) {
    EXPECT_NE(script.find(member), std::string::npos) << member;
  }
  // A label is JSON text in the script, whatever it holds.
  EXPECT_NE(page_bridge_script("a\"b</script>", "f").find(R"("a\"b</script>")"), std::string::npos);
}

TEST(PageBridge, PageMessagesAreReadStrictly) {
  struct Case {
    const char* text;
    bool ok;
    const char* args;
  };
  const Case cases[] = {
      {R"({"id":7,"command":"get_snapshot","args":{"a":1}})", true, R"({"a":1})"},
      {R"({"id":8,"command":"get_snapshot"})", true, "{}"},
      {R"({"id":9,"command":"x","args":null})", true, "{}"},
      {R"({"id":-1,"command":"x"})", false, nullptr},
      {R"({"command":"x"})", false, nullptr},
      {R"({"id":1,"command":5})", false, nullptr},
      {R"({"id":1,"command":"x","args":[1]})", false, nullptr},
      {R"([1,2])", false, nullptr},
      {"not json", false, nullptr},
  };
  for (const auto& c : cases) {
    auto message = parse_page_message(c.text);
    ASSERT_EQ(message.ok(), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(message.value().args_text, c.args) << c.text;
    }
  }
  EXPECT_EQ(parse_page_message(R"({"id":7,"command":"go"})").value().id, 7u);
}

TEST(PageBridge, EventsAndRepliesAsThePageReceivesThem) {
  EXPECT_EQ(page_event_message("curtain://snapshot", R"({"b":1,"a":2})"),
            R"({"event":"curtain://snapshot","payload":{"b":1,"a":2}})");
  EXPECT_EQ(page_event_script("e", "null"),
            R"(window.__DESKAPP__.__event({"event":"e","payload":null});)");
  EXPECT_EQ(page_reply_script(3, false, R"({"key":"backend:lock.noDisplay"})"),
            R"(window.__DESKAPP__.__reply(3,false,{"key":"backend:lock.noDisplay"});)");
  EXPECT_EQ(page_reply_script(4, true, "alert(1)"), "window.__DESKAPP__.__reply(4,true,null);");
  EXPECT_EQ(page_visibility_script(PageVisibility::kCovered),
            R"(window.__DESKAPP__ && window.__DESKAPP__.__visibility("covered");)");
  EXPECT_EQ(page_visibility_name(PageVisibility::kHidden), "hidden");
  EXPECT_EQ(page_visibility_name(PageVisibility::kVisible), "visible");
  EXPECT_TRUE(is_valid_event_name("curtain-apex://services"));
  EXPECT_FALSE(is_valid_event_name("a b"));
  EXPECT_FALSE(is_valid_event_name(""));
}

TEST(Grants, PatternsAndTable) {
  EXPECT_TRUE(label_matches("*", "anything"));
  EXPECT_TRUE(label_matches("curtain-shield-*", "curtain-shield-ABC"));
  EXPECT_TRUE(label_matches("curtain-*-*", "curtain-shield-x"));
  EXPECT_FALSE(label_matches("curtain-shield-*", "main"));
  EXPECT_FALSE(label_matches("main", "main2"));
  EXPECT_TRUE(label_matches("ma*n", "main"));

  Grants grants;
  grants.allow("plugin:window|start_dragging", "main").allow("plugin:event|listen", "*");
  EXPECT_TRUE(grants.allows("plugin:window|start_dragging", "main"));
  EXPECT_FALSE(grants.allows("plugin:window|start_dragging", "tray"));
  EXPECT_TRUE(grants.allows("plugin:event|listen", "curtain-appwin-42"));
  EXPECT_FALSE(grants.allows("plugin:event|emit", "main"));
}

}  // namespace
}  // namespace deskapp
