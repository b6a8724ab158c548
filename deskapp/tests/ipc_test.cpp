// IPC: the calling label, replies, the pool, unknown commands, argument
// readers, built-in commands under the grants, and events.
#include <gtest/gtest.h>

#include <future>

#include "harness.h"

namespace deskapp::testing {
namespace {

struct Probe {
  Recorder<std::string> labels;
  std::function<Json(const Invocation&)> read;  // for "probe"
};

InvokeHandler handler_for(Probe& probe) {
  return [&probe](const Invocation& call) {
    probe.labels.add(call.window_label());
    if (call.command() == "where") {
      call.resolve(Json{{"label", call.window_label()}, {"onMain", call.app().is_main_thread()}});
      return true;
    }
    if (call.command() == "lock_screens") {
      return call.app()
          .spawn([call] {
            call.resolve(Json{{"onMain", call.app().is_main_thread()}});
          })
          .ok();
    }
    if (call.command() == "forgets_to_reply") return true;
    if (call.command() == "replies_twice") {
      bool first = call.resolve(Json(1));
      bool second = call.reject(Json("late"));
      call.app().emit("test://twice", Json{first, second}).ok();
      return true;
    }
    if (call.command() == "probe") {
      call.resolve(probe.read(call));
      return true;
    }
    return false;
  };
}

TEST(Ipc, CallCarriesTheLabelOfTheCallingWebViewNotOfTheMessage) {
  Harness h;
  Probe probe;
  h.start(Builder().invoke_handler(handler_for(probe)));
  ASSERT_TRUE(h.open("main").ok());
  ASSERT_TRUE(h.open("tray").ok());
  auto reply = h.sim->invoke_and_wait("tray", "where", Json{{"label", "main"}, {"window", "main"}});
  ASSERT_TRUE(reply.ok());
  EXPECT_TRUE(reply.value().ok);
  EXPECT_EQ(reply.value().value(), (Json{{"label", "tray"}, {"onMain", true}}));
  EXPECT_EQ(probe.labels.values(), std::vector<std::string>{"tray"});
  EXPECT_EQ(h.sim->invoke("nobody", "where").error().code, ErrorCode::kNotFound);
}

TEST(Ipc, PoolCommandRunsOffTheMainThreadAndUnknownCommandsGetTheFrameworkError) {
  Harness h;
  Probe probe;
  h.start(Builder().invoke_handler(handler_for(probe)));
  ASSERT_TRUE(h.open("main").ok());
  auto pooled = h.sim->invoke_and_wait("main", "lock_screens", Json{{"previewSeconds", nullptr}});
  ASSERT_TRUE(pooled.ok());
  EXPECT_TRUE(pooled.value().ok);
  EXPECT_EQ(pooled.value().value(), (Json{{"onMain", false}}));

  for (const char* name : {"get_snapshot_x", "Get_snapshot"}) {
    auto unknown = h.sim->invoke_and_wait("main", name);
    ASSERT_TRUE(unknown.ok());
    EXPECT_FALSE(unknown.value().ok);
    EXPECT_EQ(unknown.value().value(), Json(unknown_command_message(name)));
  }
}

TEST(Ipc, EveryCallIsAnsweredExactlyOnce) {
  Harness h;
  Probe probe;
  h.start(Builder().invoke_handler(handler_for(probe)));
  ASSERT_TRUE(h.open("main").ok());
  auto forgotten = h.sim->invoke_and_wait("main", "forgets_to_reply");
  ASSERT_TRUE(forgotten.ok()) << "a dropped call must not leave the page waiting";
  EXPECT_FALSE(forgotten.value().ok);
  EXPECT_EQ(forgotten.value().value(), Json("command `forgets_to_reply` did not reply"));

  auto twice = h.sim->invoke_and_wait("main", "replies_twice");
  ASSERT_TRUE(twice.ok());
  EXPECT_TRUE(twice.value().ok);
  EXPECT_EQ(twice.value().value(), Json(1));
  ASSERT_TRUE(h.sim->settle().ok());  // the handler goes on after its reply
  auto flags = h.sim->events_named("main", "test://twice");
  ASSERT_EQ(flags.size(), 1u);
  EXPECT_EQ(flags[0].payload(), (Json{true, false}));
}

TEST(Ipc, ArgumentReadersNameTheCommandAndTheKey) {
  Harness h;
  Probe probe;
  h.start(Builder().invoke_handler(handler_for(probe)));
  ASSERT_TRUE(h.open("main").ok());
  auto as_json = [](const auto& result) {
    if (!result.ok()) return Json{{"error", result.error().message}};
    if constexpr (requires { result.value().has_value(); }) {
      if (!result.value()) return Json{{"none", true}};
      return Json{{"ok", *result.value()}};
    } else {
      return Json{{"ok", result.value()}};
    }
  };
  struct Case {
    Json args;
    std::function<Json(const Invocation&)> read;
    Json expected;
  };
  std::vector<Case> cases = {
      {Json{{"password", "hunter2"}},
       [&](auto& c) { return as_json(c.template arg<std::string>("password")); },
       Json{{"ok", "hunter2"}}},
      {Json::object(), [&](auto& c) { return as_json(c.template arg<std::string>("password")); },
       Json{{"error", "invalid args `password` for command `probe`: missing required key"}}},
      {Json{{"password", 5}},
       [&](auto& c) { return as_json(c.template arg<std::string>("password")); },
       Json{{"error", "invalid args `password` for command `probe`: expected a string"}}},
      {Json{{"progressPct", 255}},
       [&](auto& c) { return as_json(c.template optional_arg<std::uint8_t>("progressPct")); },
       Json{{"ok", 255}}},
      {Json{{"progressPct", 256}},
       [&](auto& c) { return as_json(c.template optional_arg<std::uint8_t>("progressPct")); },
       Json{
           {"error",
            "invalid args `progressPct` for command `probe`: integer out of range (at most 255)"}}},
      {Json{{"previewSeconds", -1}},
       [&](auto& c) { return as_json(c.template optional_arg<std::uint64_t>("previewSeconds")); },
       Json{{"error",
             "invalid args `previewSeconds` for command `probe`: integer out of range (at least "
             "0)"}}},
      {Json{{"previewSeconds", 1.5}},
       [&](auto& c) { return as_json(c.template optional_arg<std::uint64_t>("previewSeconds")); },
       Json{{"error", "invalid args `previewSeconds` for command `probe`: expected an integer"}}},
      {Json{{"previewSeconds", nullptr}},
       [&](auto& c) { return as_json(c.template optional_arg<std::uint64_t>("previewSeconds")); },
       Json{{"none", true}}},
      {Json{{"targetScreenIds", Json::array({"A", 3})}},
       [&](auto& c) {
         return as_json(c.template optional_arg<std::vector<std::string>>("targetScreenIds"));
       },
       Json{{"error", "invalid args `targetScreenIds[1]` for command `probe`: expected a string"}}},
      {Json{{"localXNorm", 1}},
       [&](auto& c) { return as_json(c.template arg<double>("localXNorm")); }, Json{{"ok", 1.0}}},
      {Json{{"params", nullptr}}, [&](auto& c) { return as_json(c.template arg<Json>("params")); },
       Json{{"ok", nullptr}}},
      {Json::object(), [&](auto& c) { return as_json(c.template arg<Json>("params")); },
       Json{{"error", "invalid args `params` for command `probe`: missing required key"}}},
      {Json::object(),
       [&](auto& c) {
         auto engine = c.template state<std::vector<int>>("engine");
         return Json(engine.ok() ? "managed" : engine.error().message);
       },
       Json("state not managed for field `engine` on command `probe`; it must be managed before "
            "the command runs")},
  };
  for (const auto& c : cases) {
    probe.read = c.read;
    auto reply = h.sim->invoke_and_wait("main", "probe", c.args);
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ(reply.value().value(), c.expected) << c.args.dump();
  }
}

Context granted_context() {
  Context context;
  for (const char* command : {"plugin:event|listen", "plugin:event|unlisten", "plugin:event|emit",
                              "plugin:event|emit_to", "plugin:app|version"}) {
    context.grants.allow(command, "*");
  }
  context.grants.allow("plugin:window|start_dragging", "main");
  context.package.version = "0.1.0";
  return context;
}

TEST(Ipc, BuiltInCommandsAreCheckedAgainstTheGrants) {
  Harness h;
  h.start(Builder(), granted_context());
  ASSERT_TRUE(h.open("main").ok());
  ASSERT_TRUE(h.open("tray").ok());
  ASSERT_TRUE(h.open("curtain-shield-A").ok());

  auto refused = h.sim->invoke_and_wait("tray", "plugin:window|start_dragging");
  ASSERT_TRUE(refused.ok());
  EXPECT_FALSE(refused.value().ok);
  EXPECT_EQ(refused.value().value(),
            Json(not_allowed_message("plugin:window|start_dragging", "tray")));
  EXPECT_EQ(h.sim->window("tray")->drag_count, 0);

  auto allowed = h.sim->invoke_and_wait("main", "plugin:window|start_dragging");
  ASSERT_TRUE(allowed.ok());
  EXPECT_TRUE(allowed.value().ok);
  EXPECT_EQ(h.sim->window("main")->drag_count, 1);

  auto shortcut = h.sim->invoke_and_wait("main", "plugin:global-shortcut|register",
                                         Json{{"shortcut", "Cmd+Q"}});
  EXPECT_FALSE(shortcut.value().ok) << "commands outside the table are refused";

  auto listen = h.sim->invoke_and_wait("curtain-shield-A", "plugin:event|listen",
                                       Json{{"event", "curtain://snapshot"}});
  EXPECT_TRUE(listen.value().ok);
  EXPECT_TRUE(listen.value().value().is_number_unsigned());
  EXPECT_EQ(h.sim->invoke_and_wait("tray", "plugin:app|version").value().value(), Json("0.1.0"));
}

TEST(Events, ReachOnlyTheirTargetsAndKeepPreSerialisedOrder) {
  Harness h;
  h.start(Builder(), granted_context());
  ASSERT_TRUE(h.open("main").ok());
  ASSERT_TRUE(h.open("tray").ok());

  ASSERT_TRUE(h.app.emit_to("main", "curtain://open-page", Json("general")).ok());
  std::promise<Status> from_pool;
  ASSERT_TRUE(h.app
                  .spawn([&] {
                    from_pool.set_value(
                        h.app.emit("curtain://snapshot", JsonText{R"({"b":1,"a":2})"}));
                  })
                  .ok());
  ASSERT_TRUE(from_pool.get_future().get().ok());

  auto main_events = h.sim->events("main");
  auto tray_events = h.sim->events("tray");
  ASSERT_EQ(main_events.size(), 2u);
  EXPECT_EQ(main_events[0].event, "curtain://open-page");
  EXPECT_EQ(main_events[0].payload(), Json("general"));
  EXPECT_EQ(main_events[1].payload_text, R"({"b":1,"a":2})");
  ASSERT_EQ(tray_events.size(), 1u);
  EXPECT_EQ(tray_events[0].event, "curtain://snapshot");

  // A page's emitTo goes to its target only.
  auto sent = h.sim->invoke_and_wait(
      "tray", "plugin:event|emit_to",
      Json{{"target", "main"}, {"event", "tray://hello"}, {"payload", {{"n", 1}}}});
  ASSERT_TRUE(sent.ok() && sent.value().ok);
  EXPECT_EQ(h.sim->events_named("main", "tray://hello").size(), 1u);
  EXPECT_TRUE(h.sim->events_named("tray", "tray://hello").empty());

  EXPECT_EQ(h.app.emit_to("nobody", "x", Json(1)).error().code, ErrorCode::kNotFound);
  EXPECT_EQ(h.app.emit("bad name", Json(1)).error().code, ErrorCode::kInvalidArgument);
  EXPECT_EQ(h.app.emit("curtain://snapshot", JsonText{"{not json"}).error().code,
            ErrorCode::kInvalidArgument);
  EXPECT_EQ(h.sim->events("tray").size(), 1u) << "refused emissions deliver nothing";
}

}  // namespace
}  // namespace deskapp::testing
