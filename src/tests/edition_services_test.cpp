// The edition services inside the application its composition root builds.
#include <gtest/gtest.h>

#include "deskapp/window.h"
#include "src/tests/edition_fixture.h"

namespace apex_test {
namespace {

class EditionServicesTest : public EditionTest {};

TEST_F(EditionServicesTest, TheMethodsAnswerAndTheTrackerRuns) {
  start();
  auto reply = call_main("invoke_extension",
                         {{"method", "apex.get_services_snapshot"}, {"params", Json::object()}});
  ASSERT_TRUE(reply.ok) << reply.json_text;
  EXPECT_EQ(reply.value()["windowSettings"]["quickShortcut"], "CommandOrControl+Shift+W");
  EXPECT_TRUE(reply.value()["shortcutError"].is_null());
  auto unknown = call_main("invoke_extension", {{"method", "apex.nothing"}, {"params", nullptr}});
  EXPECT_FALSE(unknown.ok);
  EXPECT_EQ(unknown.value(), Json("Unknown Apex RPC method: apex.nothing"));

  // With nothing locked, the running tracker closes any cover left open.
  on_main([&] {
    auto built = deskapp::WebviewWindowBuilder(app_, "curtain-appwin-5",
                                               deskapp::WebviewUrl::app("index.html"))
                     .visible(false)
                     .build();
    EXPECT_TRUE(built.ok());
  });
  EXPECT_TRUE(eventually([&] { return !sim_->window("curtain-appwin-5").has_value(); }, 3s));
}

}  // namespace
}  // namespace apex_test
