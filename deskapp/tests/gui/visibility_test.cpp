// Pages hear whether their window can be seen: hidden, or wholly under the
// app's own windows kept above it (as the shields of a lock that covers
// every display), which WebKit itself does not notice on X11.
#include <gtest/gtest.h>

#include <string>

#include "gui_harness.h"

namespace deskapp::gui_testing {
namespace {

void shape_cover(WebviewWindowBuilder& b, double x, double width) {
  b.title("Curtain Shield")
      .position(x, 0)
      .inner_size(width, 700)
      .resizable(false)
      .transparent(true)
      .decorations(false)
      .always_on_top(true)
      .focused(false);
}

TEST(GuiVisibility, PagesHearWhenTheirWindowIsHiddenOrCoveredByWindowsKeptAbove) {
  GuiSession s(Builder(), fixture_context());
  ASSERT_TRUE(s.built()) << s.build_error.message;
  auto ran = s.run([&] {
    // Across the line where two covers meet: only both together cover it.
    auto opened = s.open("main", "index.html", [](auto& b) {
      b.position(300, 100).inner_size(400, 300).decorations(false);
    });
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    WebviewWindow main = opened.value();
    ASSERT_TRUE(s.wait_for_page("main").ok());
    auto visibility = [&](const std::string& label) {
      auto got = s.call(label, "return window.__DESKAPP__.visibility;");
      return got.ok() && got.value().is_string() ? got.value().get<std::string>() : "?";
    };
    auto becomes = [&](const std::string& label, const std::string& state) {
      return s.wait_until(label, "return window.__DESKAPP__.visibility === '" + state + "';").ok();
    };
    EXPECT_EQ(visibility("main"), "visible");
    ASSERT_TRUE(s.call("main", R"(
      window.__changes = [];
      window.addEventListener("deskapp-visibility", () => window.__changes.push(window.__DESKAPP__.visibility));
      return true;)")
                    .ok());

    auto left = s.open("curtain-shield-L", "index.html", [](auto& b) { shape_cover(b, 0, 500); });
    ASSERT_TRUE(left.ok());
    ASSERT_TRUE(s.wait_for_page("curtain-shield-L").ok());
    EXPECT_EQ(visibility("main"), "visible") << "half under a cover is still seen";

    auto right =
        s.open("curtain-shield-R", "index.html", [](auto& b) { shape_cover(b, 500, 500); });
    ASSERT_TRUE(right.ok());
    ASSERT_TRUE(s.wait_for_page("curtain-shield-R").ok());
    EXPECT_TRUE(becomes("main", "covered")) << visibility("main");
    EXPECT_EQ(visibility("curtain-shield-L"), "visible") << "covers do not hide one another";
    EXPECT_EQ(visibility("curtain-shield-R"), "visible");

    // A cover that goes, or moves aside, shows the window again.
    ASSERT_TRUE(s.on_main([&] { return right.value().hide(); }).value().ok());
    EXPECT_TRUE(becomes("main", "visible")) << visibility("main");
    ASSERT_TRUE(s.on_main([&] { return right.value().show(); }).value().ok());
    EXPECT_TRUE(becomes("main", "covered")) << visibility("main");
    ASSERT_TRUE(s.on_main([&] { return right.value().set_position(logical_position(900, 0)); })
                    .value()
                    .ok());
    EXPECT_TRUE(becomes("main", "visible")) << visibility("main");
    ASSERT_TRUE(s.on_main([&] { return right.value().set_position(logical_position(500, 0)); })
                    .value()
                    .ok());
    EXPECT_TRUE(becomes("main", "covered")) << visibility("main");

    // Hidden wins over covered, and a window shown again under the covers is covered.
    ASSERT_TRUE(s.on_main([&] { return main.hide(); }).value().ok());
    EXPECT_TRUE(becomes("main", "hidden")) << visibility("main");
    ASSERT_TRUE(s.on_main([&] { return main.show(); }).value().ok());
    EXPECT_TRUE(becomes("main", "covered")) << visibility("main");

    // Closing the covers, as an unlock does.
    ASSERT_TRUE(s.on_main([&] {
                   (void)left.value().destroy();
                   return right.value().destroy();
                 })
                    .value()
                    .ok());
    EXPECT_TRUE(becomes("main", "visible")) << visibility("main");
    auto changes = s.call("main", "return window.__changes;");
    ASSERT_TRUE(changes.ok());
    EXPECT_EQ(changes.value(), Json::parse(R"(["covered", "visible", "covered", "visible",
        "covered", "hidden", "covered", "visible"])"));

    // A page loaded while its window is covered hears it too.
    auto under = s.open("curtain-shield-U", "index.html", [](auto& b) { shape_cover(b, 0, 1000); });
    ASSERT_TRUE(under.ok());
    ASSERT_TRUE(becomes("main", "covered"));
    ASSERT_TRUE(
        s.call("main", "window.__old = true; setTimeout(() => location.reload(), 0); return true;")
            .ok());
    ASSERT_TRUE(s.wait_until("main", "return !window.__old && !!window.__DESKAPP__;", 20s).ok());
    EXPECT_TRUE(becomes("main", "covered")) << visibility("main");
  });
  ASSERT_TRUE(ran.ok()) << ran.error().message;
}

}  // namespace
}  // namespace deskapp::gui_testing
