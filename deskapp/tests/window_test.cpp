// Web-view windows: properties, close and prevent-close, focus, handles,
// geometry and monitors.
#include <gtest/gtest.h>

#include "harness.h"

namespace deskapp::testing {
namespace {

std::string describe(const WebviewWindow& window, const WindowEvent& event) {
  switch (event.kind()) {
    case WindowEvent::Kind::kCloseRequested:
      return window.label() + " close-requested";
    case WindowEvent::Kind::kFocused:
      return window.label() + (event.is_focused() ? " focused" : " blurred");
    case WindowEvent::Kind::kDestroyed:
      return window.label() + " destroyed";
  }
  return "?";
}

TEST(Windows, PreventCloseKeepsMainAliveAndHiddenWhileOthersClose) {
  Harness h;
  Recorder<std::string> log;
  Context context;
  context.windows.push_back(main_window_config());
  Builder builder;
  builder.on_window_event([&](const WebviewWindow& window, const WindowEvent& event) {
    if (event.kind() != WindowEvent::Kind::kFocused) log.add(describe(window, event));
    if (window.label() == "main" && event.kind() == WindowEvent::Kind::kCloseRequested) {
      event.prevent_close();
      (void)window.hide();
    }
  });
  Recorder<std::string> reopen;
  h.start(std::move(builder), std::move(context), [&](const App&, const RunEvent& event) {
    if (event.kind == RunEvent::Kind::kReopen)
      reopen.add(event.has_visible_windows ? "visible" : "hidden");
  });

  ASSERT_TRUE(h.sim->request_close("main").ok());
  auto main = h.sim->window("main");
  ASSERT_TRUE(main.has_value()) << "prevented close keeps the window";
  EXPECT_FALSE(main->visible);
  ASSERT_TRUE(h.sim->reopen().ok());

  // A window without the hook's protection closes, asynchronously.
  auto tray = h.open("tray");
  ASSERT_TRUE(tray.ok());
  auto closed = h.on_main([&] {
    Status status = tray.value().close();
    return status.ok() &&
           h.app.get_webview_window("tray").has_value();  // still there within this turn
  });
  ASSERT_TRUE(closed.ok());
  EXPECT_TRUE(closed.value());
  ASSERT_TRUE(h.sim->settle().ok());
  EXPECT_FALSE(h.app.get_webview_window("tray").has_value());
  EXPECT_FALSE(h.sim->window("tray").has_value());

  ASSERT_TRUE(h.on_main([&] { return h.app.get_webview_window("main")->show(); }).value().ok());
  ASSERT_TRUE(h.sim->reopen().ok());
  EXPECT_EQ(reopen.values(), (std::vector<std::string>{"hidden", "visible"}));
  EXPECT_EQ(log.values(), (std::vector<std::string>{"main close-requested", "tray close-requested",
                                                    "tray destroyed"}));
}

TEST(Windows, BuilderPropertiesReachTheModel) {
  Harness h;
  h.start(Builder());
  auto built = h.on_main([&] {
    return WebviewWindowBuilder(h.app, "tray", WebviewUrl::app("index.html?view=tray"))
        .title("HushCurtain")
        .inner_size(340, 528)
        .resizable(false)
        .visible(false)
        .transparent(true)
        .decorations(false)
        .always_on_top(true)
        .content_protected(true)
        .position(10, 20)
        .build();
  });
  ASSERT_TRUE(built.ok() && built.value().ok());
  auto model = h.sim->window("tray");
  ASSERT_TRUE(model.has_value());
  EXPECT_EQ(model->url, "deskapp://localhost/index.html?view=tray");
  EXPECT_EQ(model->title, "HushCurtain");
  EXPECT_EQ(model->inner_size.width, 340);
  EXPECT_EQ(model->inner_size.height, 528);
  EXPECT_EQ(model->position.x, 10);
  EXPECT_EQ(model->position.y, 20);
  EXPECT_FALSE(model->visible);
  EXPECT_FALSE(model->focused) << "a hidden window does not take the focus";
  EXPECT_FALSE(model->config.resizable);
  EXPECT_TRUE(model->config.transparent);
  EXPECT_FALSE(model->config.decorations);
  EXPECT_TRUE(model->always_on_top);
  EXPECT_TRUE(model->content_protected);
  EXPECT_FALSE(model->config.always_on_bottom);

  auto native = built.value().value().native_window();
  ASSERT_TRUE(native.ok());
  EXPECT_EQ(native.value()->label(), "tray");
  auto url = built.value().value().url();
  ASSERT_TRUE(url.ok());
  EXPECT_TRUE(url.value().is_app());
  EXPECT_EQ(url.value().value(), "index.html?view=tray");
}

TEST(Windows, DeclaredMainWindowIsCentredAndKeepsItsMinimumSize) {
  Harness h;
  Context context;
  context.windows.push_back(main_window_config());
  h.start(Builder(), std::move(context));
  auto model = h.sim->window("main");
  ASSERT_TRUE(model.has_value());
  EXPECT_EQ(model->position.x, (1920 - 960) / 2);
  EXPECT_EQ(model->position.y, (1080 - 700) / 2);
  EXPECT_TRUE(model->visible);
  EXPECT_TRUE(model->focused);
  EXPECT_EQ(model->config.title_bar_style, TitleBarStyle::kOverlay);
  EXPECT_TRUE(model->config.hidden_title);
  ASSERT_TRUE(model->config.traffic_light_position.has_value());
  EXPECT_EQ(model->config.traffic_light_position->x, 18);

  auto main = h.app.get_webview_window("main");
  ASSERT_TRUE(h.on_main([&] { return main->set_size(logical_size(500, 300)); }).value().ok());
  model = h.sim->window("main");
  EXPECT_EQ(model->inner_size.width, 820);
  EXPECT_EQ(model->inner_size.height, 560);
}

TEST(Windows, PhysicalUnitsFollowTheMonitorScale) {
  Harness h;
  h.sim->set_monitors({Monitor{"Built-in Retina Display", {0, 0}, {3024, 1964}, 2.0}});
  h.start(Builder());
  auto window = h.open("shield");
  ASSERT_TRUE(window.ok());
  ASSERT_TRUE(h.on_main([&] {
                 (void)window.value().set_position(physical_position(200, 100));
                 return window.value().set_size(physical_size(800, 600));
               })
                  .value()
                  .ok());
  auto model = h.sim->window("shield");
  EXPECT_EQ(model->position.x, 100);
  EXPECT_EQ(model->position.y, 50);
  EXPECT_EQ(model->inner_size.width, 400);
  EXPECT_EQ(window.value().outer_position().value(), (PhysicalPosition{200, 100}));
  EXPECT_EQ(window.value().inner_size().value(), (PhysicalSize{800, 600}));
  EXPECT_EQ(window.value().scale_factor().value(), 2.0);
}

TEST(Windows, FocusMovesBetweenWindowsAndReachesTheirHooks) {
  Harness h;
  Recorder<std::string> log;
  Builder builder;
  builder.on_window_event(
      [&](const WebviewWindow& w, const WindowEvent& e) { log.add(describe(w, e)); });
  h.start(std::move(builder));
  ASSERT_TRUE(h.open("main", "index.html", true).ok());
  auto tray = h.open("tray", "index.html?view=tray", true);
  ASSERT_TRUE(tray.ok());
  ASSERT_TRUE(h.sim->settle().ok());
  ASSERT_TRUE(h.sim->blur("tray").ok());  // the user clicks elsewhere
  auto hidden_focus = h.on_main([&] {
    (void)tray.value().hide();
    return tray.value().set_focus();
  });
  EXPECT_FALSE(hidden_focus.value().ok()) << "a hidden window cannot take the focus";
  EXPECT_EQ(log.values(), (std::vector<std::string>{"main focused", "main blurred", "tray focused",
                                                    "tray blurred"}));
  EXPECT_FALSE(h.sim->window("tray")->focused);
}

TEST(Windows, HandlesReferToTheirOwnWindowOnly) {
  Harness h;
  h.start(Builder());
  auto first = h.open("tray");
  ASSERT_TRUE(first.ok());
  ASSERT_TRUE(h.on_main([&] { return first.value().destroy(); }).value().ok());
  auto second = h.open("tray");
  ASSERT_TRUE(second.ok());
  EXPECT_FALSE(first.value() == second.value());
  EXPECT_EQ(h.on_main([&] { return first.value().hide(); }).value().error().code,
            ErrorCode::kNotFound);
  EXPECT_TRUE(h.on_main([&] { return second.value().hide(); }).value().ok());
  EXPECT_EQ(h.open("tray").error().code, ErrorCode::kAlreadyExists);
  EXPECT_EQ(h.open("bad label").error().code, ErrorCode::kInvalidArgument);
}

TEST(Windows, ListLookupAndInjectedBuildFailure) {
  Harness h;
  h.start(Builder());
  ASSERT_TRUE(h.open("main").ok());
  ASSERT_TRUE(h.open("curtain-shield-A").ok());
  h.sim->fail_next_window_build("no web engine");
  auto failed = h.open("curtain-shield-B");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message, "no web engine");
  ASSERT_TRUE(h.open("curtain-shield-B").ok()) << "only the next build fails";
  std::vector<std::string> labels;
  for (const auto& window : h.app.webview_windows()) labels.push_back(window.label());
  EXPECT_EQ(labels, (std::vector<std::string>{"main", "curtain-shield-A", "curtain-shield-B"}));
}

TEST(Windows, ShowMainRestoresAMinimisedHiddenWindow) {
  Harness h;
  h.start(Builder());
  auto main = h.open("main", "index.html", true);
  ASSERT_TRUE(main.ok());
  ASSERT_TRUE(h.sim->minimize("main").ok());
  ASSERT_TRUE(h.on_main([&] { return main.value().hide(); }).value().ok());
  auto restored = h.on_main([&] {
    (void)main.value().unminimize();
    (void)main.value().show();
    return main.value().set_focus();
  });
  ASSERT_TRUE(restored.value().ok());
  ASSERT_TRUE(h.sim->settle().ok());
  auto model = h.sim->window("main");
  EXPECT_TRUE(model->visible);
  EXPECT_FALSE(model->minimized);
  EXPECT_TRUE(model->focused);
  EXPECT_TRUE(main.value().is_focused().value());
}

TEST(Monitors, ListPrimaryAndUnreadable) {
  Harness h;
  Monitor left{"Left", {-2560, 0}, {2560, 1440}, 1.0};
  Monitor built_in{std::nullopt, {0, 0}, {3024, 1964}, 2.0};
  h.sim->set_monitors({left, built_in}, 1);
  h.start(Builder());
  auto monitors = h.app.available_monitors();
  ASSERT_TRUE(monitors.ok());
  EXPECT_EQ(monitors.value(), (std::vector<Monitor>{left, built_in}));
  EXPECT_EQ(h.app.primary_monitor().value(), built_in);
  EXPECT_TRUE(left.contains(-1, 0));
  EXPECT_FALSE(left.contains(0, 0));

  h.sim->set_monitors({}, 0);
  EXPECT_FALSE(h.app.primary_monitor().value().has_value());
  h.sim->fail_monitor_queries(true);
  EXPECT_FALSE(h.app.available_monitors().ok());
  EXPECT_FALSE(h.app.primary_monitor().ok());
}

}  // namespace
}  // namespace deskapp::testing
