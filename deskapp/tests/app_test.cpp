// Building and running the app: the start-up order, run events, exit,
// failures, managed state and what the app lets go when it ends.
#include <gtest/gtest.h>

#include "harness.h"

namespace deskapp::testing {
namespace {

std::string describe(const RunEvent& event) {
  switch (event.kind) {
    case RunEvent::Kind::kReady:
      return "ready";
    case RunEvent::Kind::kReopen:
      return event.has_visible_windows ? "reopen visible" : "reopen hidden";
    case RunEvent::Kind::kExitRequested:
      return "exit requested " + std::to_string(event.exit_code);
    case RunEvent::Kind::kExit:
      return "exit " + std::to_string(event.exit_code);
    case RunEvent::Kind::kWebProcessTerminated: {
      std::string out = "web process ended:";
      for (const auto& label : event.labels) out += " " + label;
      return out;
    }
  }
  return "?";
}

TEST(AppRun, DeclaredWindowsThenSetupOnceThenReadyAndTheExitCode) {
  Harness h;
  Recorder<std::string> log;
  Context context;
  context.windows.push_back(main_window_config());
  auto hidden = main_window_config();
  hidden.label = "later";
  hidden.create_at_start = false;
  context.windows.push_back(hidden);
  Builder builder;
  builder.setup([&](const App& app) {
    log.add(std::string("setup main=") + (app.get_webview_window("main") ? "yes" : "no") +
            " later=" + (app.get_webview_window("later") ? "yes" : "no") +
            " on-main=" + (app.is_main_thread() ? "yes" : "no"));
    return Status();
  });
  h.start(std::move(builder), std::move(context),
          [&](const App&, const RunEvent& event) { log.add(describe(event)); });
  auto result = h.runner->stop(3);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value(), 3);
  EXPECT_EQ(log.values(), (std::vector<std::string>{"setup main=yes later=no on-main=yes", "ready",
                                                    "exit requested 3", "exit 3"}));
}

TEST(AppRun, ReopenTellsWhetherAnyWindowIsVisible) {
  Harness h;
  Recorder<std::string> log;
  h.start(Builder(), {}, [&](const App&, const RunEvent& event) {
    if (event.kind == RunEvent::Kind::kReopen) log.add(describe(event));
  });
  ASSERT_TRUE(h.sim->reopen().ok());  // no window at all
  auto window = h.open("main");
  ASSERT_TRUE(window.ok());
  ASSERT_TRUE(h.sim->reopen().ok());
  ASSERT_TRUE(h.on_main([&] { return window.value().hide(); }).value().ok());
  ASSERT_TRUE(h.sim->reopen().ok());
  EXPECT_EQ(log.values(),
            (std::vector<std::string>{"reopen hidden", "reopen visible", "reopen hidden"}));
}

TEST(AppRun, AnEndedWebProcessNamesTheViewsItServed) {
  Harness h;
  Recorder<std::string> log;
  h.start(Builder(), {}, [&](const App&, const RunEvent& event) {
    if (event.kind == RunEvent::Kind::kWebProcessTerminated) log.add(describe(event));
  });
  ASSERT_TRUE(h.open("main").ok());
  ASSERT_TRUE(h.open("tray").ok());
  ASSERT_TRUE(h.sim->end_web_process().ok());
  EXPECT_EQ(log.values(), (std::vector<std::string>{"web process ended: main tray"}));
}

TEST(AppRun, FailuresAtStartEndTheRunWithTheirReason) {
  {
    Harness h;
    Context context;
    context.windows.push_back(main_window_config());
    h.sim->fail_next_window_build("no web engine");
    auto app = Builder().backend(h.sim->backend()).build(std::move(context));
    ASSERT_TRUE(app.ok());
    auto result = app.value().run();
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().message.find("\"main\""), std::string::npos);
    EXPECT_NE(result.error().message.find("no web engine"), std::string::npos);
  }
  {
    Harness h;
    Context context;
    context.windows.push_back(main_window_config());
    auto app = Builder()
                   .backend(h.sim->backend())
                   .setup([](const App&) {
                     return Status(make_error(ErrorCode::kFailed, "tray refused"));
                   })
                   .build(std::move(context));
    ASSERT_TRUE(app.ok());
    auto result = app.value().run();
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().message.find("tray refused"), std::string::npos);
    EXPECT_TRUE(h.sim->window_labels().empty()) << "the declared window is closed on the way out";
    EXPECT_FALSE(app.value().run().ok()) << "an app runs once";
  }
}

TEST(AppBuild, RefusesBadContextsAndRepeatedState) {
  struct Case {
    const char* name;
    std::function<Result<App>(std::shared_ptr<HeadlessBackend>)> build;
    ErrorCode code;
  };
  static const EmbeddedAsset kRelative[] = {{"index.html", nullptr, 0, 0, "text/html"}};
  std::vector<Case> cases = {
      {"repeated declared label",
       [](auto sim) {
         Context c;
         c.windows = {main_window_config(), main_window_config()};
         return Builder().backend(sim->backend()).build(std::move(c));
       },
       ErrorCode::kAlreadyExists},
      {"invalid label",
       [](auto sim) {
         Context c;
         c.windows = {main_window_config()};
         c.windows[0].label = "main window";
         return Builder().backend(sim->backend()).build(std::move(c));
       },
       ErrorCode::kInvalidArgument},
      {"relative asset key",
       [](auto sim) {
         Context c;
         c.assets = AssetTable(kRelative);
         return Builder().backend(sim->backend()).build(std::move(c));
       },
       ErrorCode::kInvalidArgument},
      {"grant key without plugin form",
       [](auto sim) {
         Context c;
         c.grants.allow("event|listen", "*");
         return Builder().backend(sim->backend()).build(std::move(c));
       },
       ErrorCode::kInvalidArgument},
      {"state managed twice",
       [](auto sim) { return Builder().backend(sim->backend()).manage(1).manage(2).build({}); },
       ErrorCode::kAlreadyExists},
      {"backend cannot start",
       [](auto sim) {
         sim->fail_next_start("no display");
         return Builder().backend(sim->backend()).build({});
       },
       ErrorCode::kFailed},
  };
  for (const auto& c : cases) {
    auto built = c.build(HeadlessBackend::create());
    ASSERT_FALSE(built.ok()) << c.name;
    EXPECT_EQ(built.error().code, c.code) << c.name << ": " << built.error().message;
  }
}

struct Engine {
  App app;  // state that holds the app, as the real engine does
  int answer = 42;
};

TEST(AppState, OneValuePerTypeAndAllReleasedWhenTheRunEnds) {
  Harness h;
  h.start(Builder().manage(Engine{}).manage(std::string("edition")));
  auto engine = h.app.state<Engine>();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->answer, 42);
  engine->app = h.app;  // a cycle that only the end of the run can break
  EXPECT_EQ(*h.app.state<std::string>(), "edition");
  EXPECT_EQ(h.app.state<double>(), nullptr);
  EXPECT_FALSE(h.app.manage(std::string("other")));
  EXPECT_TRUE(h.app.manage(2.5));
  EXPECT_EQ(*h.app.state<double>(), 2.5);

  std::weak_ptr<Engine> watch = engine;
  engine.reset();
  ASSERT_TRUE(h.runner->stop().ok());
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(h.app.run_on_main_thread([] {}).error().code, ErrorCode::kNotRunning);
  EXPECT_EQ(h.app.spawn([] {}).error().code, ErrorCode::kNotRunning);
}

TEST(AppHandle, EmptyHandleFailsQuietly) {
  App app;
  EXPECT_FALSE(app.valid());
  EXPECT_EQ(app.run_on_main_thread([] {}).error().code, ErrorCode::kNotRunning);
  EXPECT_EQ(app.emit("a", Json(1)).error().code, ErrorCode::kNotRunning);
  EXPECT_FALSE(app.get_webview_window("main").has_value());
  EXPECT_TRUE(app.package_info().product_name.empty());
  app.exit(0);
}

}  // namespace
}  // namespace deskapp::testing
