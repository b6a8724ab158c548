// The commands of the lock-screen views, the history, the agent card, the
// accessibility guide, the extension pass-through and the two commands that
// only one window may send.
#include "command_fixture.h"
#include "core/models/history.h"
#include "core/tray/tray.h"
#include "core/util/clock.h"

namespace command_test {
namespace {

using curtain_core::models::AwaySessionSummary;

class ViewCommandsTest : public CommandTest {};

TEST_F(ViewCommandsTest, LockScreensAnswersTheLockError) {
  start();
  auto reply = call_main("lock_screens", {{"targetScreenIds", Json::array({"NOPE"})}});
  ASSERT_FALSE(reply.ok);
  EXPECT_EQ(reply.value(), text_json("backend:lock.targetMissing"));
  EXPECT_FALSE(locked());

  reply = call_main("lock_screens", {{"previewSeconds", 15}, {"targetScreenIds", {kDisplayB}}});
  ASSERT_TRUE(reply.ok) << reply.json_text;
  const Json state = call_main("get_snapshot").value()["lockState"];
  EXPECT_EQ(state["lockedScreenIds"], Json::array({kDisplayB}));
  EXPECT_FALSE(state["previewAutoUnlockAtMs"].is_null());
}

TEST_F(ViewCommandsTest, DismissCompletedSessionClearsItLockedOrNot) {
  start();
  for (bool while_locked : {false, true}) {
    engine_->inner()->lock()->last_completed_session = AwaySessionSummary{};
    if (while_locked) {
      ASSERT_TRUE(lock().ok());
    }
    const std::size_t before = snapshots_received();
    auto reply = call_main("dismiss_completed_session");
    ASSERT_TRUE(reply.ok);
    EXPECT_TRUE(reply.value()["lockState"]["lastCompletedSession"].is_null());
    EXPECT_EQ(snapshots_received(), before + 1);
  }
}

TEST_F(ViewCommandsTest, AwayHistoryIsAtMost200RecentSessionsNewestFirst) {
  curtain_core::util::FakeClock clock;
  curtain_core::util::ScopedClockSource use_clock(clock);
  start();
  const std::uint64_t now = curtain_core::util::now_ms();
  const std::uint64_t day = 86'400'000;
  {
    auto inner = engine_->inner()->lock();
    auto& sessions = inner->history.sessions;
    for (std::uint64_t i = 0; i < 250; ++i) {  // newest first, one an hour
      AwaySessionSummary s;
      s.started_at_ms = now - (i + 1) * 3'600'000;
      s.ended_at_ms = s.started_at_ms + 60'000;
      sessions.push_back(s);
    }
    AwaySessionSummary old;
    old.started_at_ms = now - 31 * day;
    old.ended_at_ms = old.started_at_ms + 1;
    sessions.push_back(old);
  }
  const std::size_t published = snapshots_received();
  auto reply = call_main("get_away_history");
  ASSERT_TRUE(reply.ok);
  const Json list = reply.value();
  ASSERT_TRUE(list.is_array());
  EXPECT_EQ(list.size(), 200u);
  for (std::size_t i = 1; i < list.size(); ++i) {
    EXPECT_GT(list[i - 1]["startedAtMs"].get<std::uint64_t>(),
              list[i]["startedAtMs"].get<std::uint64_t>());
  }
  EXPECT_GT(list.back()["endedAtMs"].get<std::uint64_t>(), now - 30 * day);
  EXPECT_EQ(snapshots_received(), published);
  EXPECT_FALSE(std::filesystem::exists(data_dir() / "history-config.json"));
}

TEST_F(ViewCommandsTest, PushDemoAgentUpdateReportsARunningAgent) {
  start();
  auto reply = call_main(
      "push_demo_agent_update",
      {{"agentName", "codex"}, {"task", "refactor"}, {"progressPct", 250}, {"logLine", "step 1"}});
  ASSERT_TRUE(reply.ok) << reply.json_text;
  const Json status = reply.value()["agentStatus"];
  EXPECT_EQ(status["agentName"], "codex");
  EXPECT_EQ(status["currentTask"], "refactor");
  EXPECT_EQ(status["progressPct"], 100);
  EXPECT_EQ(status["status"], "running");
  EXPECT_EQ(status["recentLogs"].back()["text"], "step 1");
  EXPECT_EQ(last_snapshot()["agentStatus"], status);
}

// Keys and clicks of the lock-screen view count only while no tap runs: a
// preview without the Accessibility trust runs without one.
TEST_F(ViewCommandsTest, ShieldInputIsIgnoredWhileTheTapRuns) {
  start();
  set_password("abcd");
  const Json key = {{"keyCode", "KeyA"}, {"text", "a"}};
  const Json click = {{"screenHardwareId", kDisplayA},
                      {"localXNorm", 0.5},
                      {"localYNorm", 0.5},
                      {"screenW", 1440},
                      {"screenH", 900}};
  struct Case {
    bool trusted;
    std::uint64_t counted;  // keys and clicks the session counts
  };
  for (const Case c : {Case{true, 0}, Case{false, 1}}) {
    macsim::accessibility::control::set_trusted(c.trusted);
    ASSERT_TRUE(lock(60).ok());
    ASSERT_EQ(engine_->inner()->lock()->tap_running, c.trusted);
    for (const std::string& view : {shield_view(), std::string("main")}) {
      EXPECT_EQ(call(view, "frontend_shield_key_input", key).value(), Json(nullptr));
      EXPECT_EQ(call(view, "frontend_shield_click_input", click).value(), Json(nullptr));
    }
    const Json state = call_main("get_snapshot").value()["lockState"];
    EXPECT_EQ(state["activeSession"]["physicalKeyPressesBlocked"], 2 * c.counted);
    EXPECT_EQ(state["activeSession"]["physicalMouseClicksBlocked"], 2 * c.counted);
    EXPECT_EQ(state["pinBufferLen"], 2 * c.counted);
    const auto number = engine_->inner()->lock()->lock_number;
    ASSERT_TRUE(engine_->unlock_screens(app_, number, Text("backend:method.test")).ok());
  }
}

TEST_F(ViewCommandsTest, TriggerBiometricUnlockAnswersAtOnce) {
  start();
  ASSERT_TRUE(lock().ok());
  auto reply = call(shield_view(), "trigger_biometric_unlock");
  ASSERT_TRUE(reply.ok);
  EXPECT_EQ(reply.value(), Json(nullptr));
}

TEST_F(ViewCommandsTest, AccessibilityGuideOpensUnlessATextHoldsANul) {
  start();
  Json texts = {{"instructions", "Drag"},
                {"manual", "Run"},
                {"detail", "Check"},
                {"repair", "Again"},
                {"close", "Close"}};
  EXPECT_EQ(call_main("request_accessibility_permission", texts).value(), Json(nullptr));
  ASSERT_TRUE(eventually([] { return macsim::workspace::control::opened_urls().size() == 1; }));

  for (const char* key : {"instructions", "close"}) {
    Json bad = texts;
    bad[key] = std::string("Dr\0ag", 5);
    EXPECT_EQ(call_main("request_accessibility_permission", bad).value(), Json(nullptr));
  }
  ASSERT_TRUE(sim_->settle().ok());
  EXPECT_EQ(macsim::workspace::control::opened_urls().size(), 1u);
}

TEST_F(ViewCommandsTest, InvokeExtensionWithoutAHandler) {
  start();
  auto reply = call_main("invoke_extension",
                         {{"method", "apex.get_services_snapshot"}, {"params", Json::object()}});
  ASSERT_FALSE(reply.ok);
  EXPECT_EQ(reply.value(),
            Json("Extension method `apex.get_services_snapshot` has no handler registered"));
}

TEST_F(ViewCommandsTest, InvokeExtensionPassesCallAndAnswerUnchanged) {
  auto rpc = std::make_shared<ScriptedRpc>();
  start({.manage_engine = true, .manage_extension_slot = true, .handler = rpc});
  struct Case {
    ScriptedRpc::Answer answer;
    bool ok;
    Json reply;
  };
  const std::vector<Case> cases = {
      {Json{{"b", 1}, {"a", Json::array({true})}}, true,
       Json{{"b", 1}, {"a", Json::array({true})}}},
      {Json(nullptr), true, Json(nullptr)},
      {curtain_core::util::Err{TextOrWords::words("password_required")}, false,
       Json("password_required")},
      {curtain_core::util::Err{TextOrWords(Text("backend:password.wait").with("count", 30))}, false,
       text_json("backend:password.wait", {{"count", 30}})},
  };
  const Json params = {{"targetKey", "quick-win-7"}, {"password", nullptr}};
  for (const auto& c : cases) {
    rpc->answer(c.answer);
    auto reply = call("tray", "invoke_extension",
                      {{"method", "apex.unlock_window_target"}, {"params", params}});
    EXPECT_EQ(reply.ok, c.ok);
    EXPECT_EQ(reply.value(), c.reply);
  }
  ASSERT_EQ(rpc->calls().size(), cases.size());
  EXPECT_EQ(rpc->calls().front(), std::make_pair(std::string("apex.unlock_window_target"), params));
}

TEST_F(ViewCommandsTest, OnlyTheMainWindowSetsTheNativeTexts) {
  start();
  on_main([this] { ASSERT_TRUE(curtain_core::tray::build(app_, "HushCurtain", {}).ok()); });
  const Json texts = Json::array({"Lock", "Preview", "Open", "Quit", "unlock screens", "unlock"});

  auto reply = call("tray", "set_native_texts", {{"texts", texts}});
  ASSERT_FALSE(reply.ok);
  EXPECT_EQ(reply.value(), Json("only the main window sets these"));
  EXPECT_FALSE(sim_->tray("main")->config.menu.has_value());
  EXPECT_EQ(engine_->inner()->lock()->native_texts.tray_lock, "");

  Json object = {{"trayLock", "Lock"},
                 {"trayPreview", "Preview"},
                 {"trayOpen", "Open"},
                 {"trayQuit", "Quit"},
                 {"unlockScreenPrompt", "unlock screens"},
                 {"unlockWindowPrompt", "unlock"},
                 {"extra", 1}};
  for (const Json& accepted : {texts, object}) {
    reply = call_main("set_native_texts", {{"texts", accepted}});
    ASSERT_TRUE(reply.ok) << reply.json_text;
    EXPECT_EQ(reply.value(), Json(nullptr));
    EXPECT_EQ(engine_->inner()->lock()->native_texts.unlock_screen_prompt, "unlock screens");
    ASSERT_TRUE(sim_->tray("main")->config.menu.has_value());
    ASSERT_EQ(sim_->tray("main")->config.menu->items.size(), 4u);
  }
}

TEST_F(ViewCommandsTest, OnlyTheTrayPanelAsksForPanelActions) {
  start();
  auto reply = call_main("tray_panel_action", {{"action", "close"}});
  ASSERT_FALSE(reply.ok);
  EXPECT_EQ(reply.value(), Json("only the tray panel asks for these"));

  reply = call("tray", "tray_panel_action", {{"action", "open"}, {"page", nullptr}});
  ASSERT_TRUE(reply.ok) << reply.json_text;
  ASSERT_TRUE(sim_->settle().ok());
  EXPECT_TRUE(sim_->window("main")->visible);
  EXPECT_TRUE(sim_->events_named("main", "curtain://open-page").empty());
}

}  // namespace
}  // namespace command_test
