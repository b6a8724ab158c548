// The dispatcher through the headless driver: exact names, argument errors
// that name the command and the key, framework values, absent and null
// optionals, publication before the reply, and the pool commands.
#include <set>

#include "command_fixture.h"

namespace command_test {
namespace {

using curtain_core::commands::command_names;

class DispatcherTest : public CommandTest {};

TEST_F(DispatcherTest, EveryListedCommandIsHandled) {
  start();
  const auto names = command_names();
  EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), 19u);
  for (std::string_view name : names) {
    // Arguments that stop every command with side effects before its body.
    Json args = name == "lock_screens" ? Json{{"previewSeconds", "soon"}} : Json::object();
    auto reply = call_main(std::string(name), args);
    EXPECT_NE(reply.json_text, Json(deskapp::unknown_command_message(name)).dump()) << name;
  }
}

TEST_F(DispatcherTest, NamesMatchExactly) {
  start();
  for (const char* name : {"Get_Snapshot", "GET_SNAPSHOT", "get_snapshot ", " get_snapshot",
                           "getSnapshot", "get-snapshot", "get_snapshots", ""}) {
    auto reply = call_main(name);
    EXPECT_FALSE(reply.ok) << name;
    EXPECT_EQ(reply.value(), Json(deskapp::unknown_command_message(name))) << name;
  }
}

struct BadArgs {
  const char* command;
  Json args;
  const char* key;  // as the error names it
};

TEST_F(DispatcherTest, ArgumentErrorsNameTheCommandAndTheKeyAndRunNothing) {
  start();
  const std::vector<BadArgs> cases = {
      {"push_demo_agent_update",
       {{"agentName", "a"}, {"task", "t"}, {"progressPct", 256}},
       "progressPct"},
      {"push_demo_agent_update",
       {{"agentName", "a"}, {"task", "t"}, {"progressPct", -1}},
       "progressPct"},
      {"push_demo_agent_update",
       {{"agentName", "a"}, {"task", "t"}, {"progressPct", 2.5}},
       "progressPct"},
      {"push_demo_agent_update", {{"task", "t"}}, "agentName"},
      {"push_demo_agent_update", {{"agentName", "a"}, {"task", "t"}, {"logLine", 3}}, "logLine"},
      {"lock_screens", {{"previewSeconds", -15}}, "previewSeconds"},
      {"lock_screens", {{"previewSeconds", "15"}}, "previewSeconds"},
      {"lock_screens", {{"targetScreenIds", "AAAA"}}, "targetScreenIds"},
      {"lock_screens", {{"targetScreenIds", Json::array({1})}}, "targetScreenIds[0]"},
      {"save_settings", Json::object(), "settings"},
      {"save_settings", {{"settings", {{"language", 5}}}}, "settings"},
      {"save_settings", {{"settings", {{"defaultTransparentTintPct", 300}}}}, "settings"},
      {"update_password", {{"currentPassword", ""}}, "newPassword"},
      {"update_password",
       {{"currentPassword", nullptr}, {"newPassword", "abcd"}},
       "currentPassword"},
      {"remove_password", Json::object(), "currentPassword"},
      {"set_native_texts", {{"texts", Json::array({"a", "b", "c", "d", "e"})}}, "texts"},
      {"set_native_texts",
       {{"texts",
         {{"trayLock", "a"},
          {"trayPreview", "b"},
          {"trayOpen", "c"},
          {"trayQuit", "d"},
          {"unlockScreenPrompt", "e"}}}},
       "texts"},
      {"emergency_unlock", {{"recoveryCode", 1234}}, "recoveryCode"},
      {"invoke_extension", {{"method", "apex.x"}}, "params"},
      {"invoke_extension", {{"params", Json::object()}}, "method"},
      {"set_lock_shortcut", {{"shortcut", false}}, "shortcut"},
      {"tray_panel_action", {{"action", "open"}, {"page", 7}}, "page"},
      {"reveal_recovery_code", Json::object(), "password"},
      {"verify_password_unlock", {{"password", Json::array()}}, "password"},
      {"frontend_shield_key_input", {{"keyCode", "KeyA"}}, "text"},
      {"frontend_shield_click_input",
       {{"screenHardwareId", kDisplayA},
        {"localXNorm", "0.5"},
        {"localYNorm", 0.5},
        {"screenW", 1440},
        {"screenH", 900}},
       "localXNorm"},
      {"frontend_shield_click_input",
       {{"screenHardwareId", kDisplayA}, {"localXNorm", 0.5}, {"localYNorm", 0.5}, {"screenW", 1}},
       "screenH"},
      {"request_accessibility_permission",
       {{"instructions", "a"}, {"manual", "b"}, {"detail", "c"}, {"repair", "d"}},
       "close"},
  };
  const Json status_before = call_main("get_snapshot").value()["agentStatus"];
  const std::size_t snapshots_before = snapshots_received();
  for (const auto& c : cases) {
    auto reply = call_main(c.command, c.args);
    ASSERT_FALSE(reply.ok) << c.command << " " << c.args.dump();
    const Json error = reply.value();
    ASSERT_TRUE(error.is_string()) << error.dump();
    const std::string message = error.get<std::string>();
    EXPECT_NE(message.find(std::string("`") + c.key + "`"), std::string::npos) << message;
    EXPECT_NE(message.find(std::string("command `") + c.command + "`"), std::string::npos)
        << message;
  }
  EXPECT_FALSE(locked());
  EXPECT_EQ(snapshots_received(), snapshots_before);
  EXPECT_EQ(call_main("get_snapshot").value()["agentStatus"], status_before);
  EXPECT_TRUE(macsim::workspace::control::opened_urls().empty());
}

TEST_F(DispatcherTest, AMissingFrameworkValueIsNamedInTheError) {
  start({.manage_engine = false, .manage_extension_slot = false, .handler = nullptr});
  for (const char* command : {"get_snapshot", "invoke_extension"}) {
    auto reply = call_main(command, {{"method", "m"}, {"params", 1}});
    ASSERT_FALSE(reply.ok);
    EXPECT_NE(reply.value().get<std::string>().find("`engine`"), std::string::npos)
        << reply.json_text;
  }
}

TEST_F(DispatcherTest, TheExtensionSlotIsAFrameworkValueToo) {
  start({.manage_engine = true, .manage_extension_slot = false, .handler = nullptr});
  auto reply = call_main("invoke_extension", {{"method", "m"}, {"params", 1}});
  ASSERT_FALSE(reply.ok);
  EXPECT_NE(reply.value().get<std::string>().find("`ext`"), std::string::npos) << reply.json_text;
}

TEST_F(DispatcherTest, AbsentAndNullOptionalsAreTheSame) {
  start();
  call_main("push_demo_agent_update",
            {{"agentName", "codex"}, {"task", "build"}, {"progressPct", 40}, {"logLine", "one"}});
  for (Json args : {Json{{"agentName", "codex"}, {"task", "build"}}, Json{{"agentName", "codex"},
                                                                          {"task", "build"},
                                                                          {"progressPct", nullptr},
                                                                          {"logLine", nullptr}}}) {
    auto reply = call_main("push_demo_agent_update", args);
    ASSERT_TRUE(reply.ok) << reply.json_text;
    const Json status = reply.value()["agentStatus"];
    EXPECT_EQ(status["progressPct"], 40) << args.dump();  // kept, not cleared
    EXPECT_EQ(status["recentLogs"].size(), 1u) << args.dump();
  }

  // No preview and no screen list: every display, without a time limit.
  for (Json args :
       {Json::object(), Json{{"previewSeconds", nullptr}, {"targetScreenIds", nullptr}}}) {
    auto reply = call_main("lock_screens", args);
    ASSERT_TRUE(reply.ok) << reply.json_text;
    EXPECT_EQ(reply.value(), Json(nullptr));
    const Json state = call_main("get_snapshot").value()["lockState"];
    EXPECT_TRUE(state["isLocked"].get<bool>());
    EXPECT_EQ(state["lockedScreenIds"], Json::array({kDisplayA, kDisplayB}));
    EXPECT_TRUE(state["previewAutoUnlockAtMs"].is_null());
    const auto number = engine_->inner()->lock()->lock_number;
    ASSERT_TRUE(engine_->unlock_screens(app_, number, Text("backend:method.test")).ok());
  }
}

TEST_F(DispatcherTest, ChangingCommandsPublishBeforeTheyReply) {
  start();
  struct Case {
    const char* command;
    Json args;
    bool publishes;
  };
  const std::vector<Case> cases = {
      {"get_snapshot", Json::object(), false},
      {"get_away_history", Json::object(), false},
      {"save_settings", {{"settings", {{"language", "en"}}}}, true},
      {"set_lock_shortcut", {{"shortcut", "CommandOrControl+Shift+K"}}, true},
      {"update_password", {{"currentPassword", ""}, {"newPassword", "ab"}}, true},  // too short
      {"update_password", {{"currentPassword", ""}, {"newPassword", "abcd"}}, true},
      {"reveal_recovery_code", {{"password", "nope"}}, true},  // wrong
      {"reveal_recovery_code", {{"password", "abcd"}}, true},
      {"remove_password", {{"currentPassword", "abcd"}}, true},
      {"dismiss_completed_session", Json::object(), true},
      {"push_demo_agent_update", {{"agentName", "a"}, {"task", "t"}}, true},
      {"invoke_extension", {{"method", "m"}, {"params", nullptr}}, false},
  };
  for (const auto& c : cases) {
    const std::size_t before = snapshots_received();
    auto reply = call_main(c.command, c.args);
    // Emission is synchronous: whatever was published before the reply is
    // there the moment the reply is.
    const std::size_t after = snapshots_received();
    EXPECT_EQ(after > before, c.publishes) << c.command << " " << reply.json_text;
    if (c.publishes) {
      EXPECT_EQ(after, before + 1) << c.command;
    }
  }
}

// The transition worker held inside a job: a pool command then waits for
// its own job while the main thread goes on serving other commands.
TEST_F(DispatcherTest, PoolCommandsWaitOffTheMainThread) {
  start();
  set_password("abcd");
  ASSERT_TRUE(lock().ok());
  struct Case {
    const char* command;
    Json args;
  };
  const std::vector<Case> cases = {
      {"lock_screens", Json::object()},  // while locked: a job that does nothing
      {"verify_password_unlock", {{"password", "abcd"}}},
      {"emergency_unlock", {{"recoveryCode", recovery_code()}}},
  };
  for (const auto& c : cases) {
    if (!locked()) {
      ASSERT_TRUE(lock().ok());
    }
    EXPECT_TRUE(curtain_core::commands::runs_on_pool(c.command));
    auto gate = std::make_unique<WorkerGate>(*engine_);
    auto pending = sim_->invoke("main", c.command, c.args);
    ASSERT_TRUE(pending.ok());
    EXPECT_FALSE(pending.value().wait(50ms).has_value()) << c.command << " did not wait";
    EXPECT_TRUE(call_main("get_snapshot").ok) << c.command << " held the main thread";
    gate.reset();
    auto reply = pending.value().wait(10s);
    ASSERT_TRUE(reply.has_value()) << c.command;
    EXPECT_TRUE(reply->ok) << c.command << " " << reply->json_text;
    EXPECT_EQ(reply->value(), Json(nullptr));
  }
  EXPECT_FALSE(locked());
  for (auto name : command_names()) {
    const bool pool =
        name == "lock_screens" || name == "verify_password_unlock" || name == "emergency_unlock";
    EXPECT_EQ(curtain_core::commands::runs_on_pool(name), pool) << name;
  }
}

}  // namespace
}  // namespace command_test
