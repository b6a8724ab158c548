// The setup hook: its steps in order with their real effects, what the
// extension's set-up sees, and failures that do not stop start-up.
#include "core/runtime/startup.h"
#include "core/shortcuts/replace.h"
#include "core/util/clock.h"
#include "macsim/pointer.h"
#include "runtime_fixture.h"

namespace runtime_test {
namespace {

using curtain_core::runtime::AgentBridgeSlot;
using curtain_core::runtime::CoreStartupSteps;
using curtain_core::runtime::StartupSteps;

// What the application looks like after one step.
struct Seen {
  std::string step;
  int extension_calls;
  bool lock_shortcut;
  bool tray;
  bool panel;
  bool bridge;
  friend bool operator==(const Seen&, const Seen&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << s.step << " ext=" << s.extension_calls << " shortcut=" << s.lock_shortcut
               << " tray=" << s.tray << " panel=" << s.panel << " bridge=" << s.bridge;
  }
};

// The real steps, each followed by a look at the application.
class ObservedSteps final : public StartupSteps {
 public:
  ObservedSteps(CoreStartupSteps real, deskapp::App app, SharedCurtainEngine engine,
                RecordingExtension* extension)
      : real_(std::move(real)),
        app_(std::move(app)),
        engine_(std::move(engine)),
        extension_(extension) {}

  void run_extension_setup() override { real_.run_extension_setup(), look("extension"); }
  void register_lock_shortcut() override { real_.register_lock_shortcut(), look("shortcut"); }
  void build_tray() override { real_.build_tray(), look("tray"); }
  void build_tray_panel() override { real_.build_tray_panel(), look("panel"); }
  void start_background_watcher() override { real_.start_background_watcher(), look("watcher"); }
  void start_agent_bridge() override { real_.start_agent_bridge(), look("bridge"); }

  std::vector<Seen> seen;

 private:
  void look(const char* step) {
    const std::string shortcut = engine_.inner()->lock()->settings().global_shortcut;
    seen.push_back({step, extension_->view().calls,
                    app_.global_shortcut().is_registered(combination(shortcut)),
                    app_.tray_by_id(curtain_core::tray::kTrayId).has_value(),
                    app_.get_webview_window(curtain_core::tray_panel::kPanelLabel).has_value(),
                    engine_.inner()->lock()->bridge_port != 0});
  }

  CoreStartupSteps real_;
  deskapp::App app_;
  SharedCurtainEngine engine_;
  RecordingExtension* extension_;
};

class StartupTest : public RuntimeTest {};

TEST_F(StartupTest, StepsRunInOrderEachWithItsEffect) {
  curtain_core::engine::EngineConfig config;
  config.app_id = "com.test.runtime";
  config.config_file_name = "config-test.json";
  config.bridge_file_name = "bridge-test.json";
  engine_.emplace(SharedCurtainEngine::create(std::move(config)));
  auto extension = std::make_shared<RecordingExtension>();
  auto bridge = std::make_shared<AgentBridgeSlot>();
  std::vector<Seen> seen;

  deskapp::Builder builder;
  builder.backend(sim_->backend())
      .plugin_global_shortcut()
      .manage(*engine_)
      .setup([&, engine = *engine_](const deskapp::App& app) -> deskapp::Status {
        ObservedSteps steps(CoreStartupSteps(app, engine, "HushCurtain Test", extension, bridge),
                            app, engine, extension.get());
        curtain_core::runtime::run_startup(steps);
        seen = steps.seen;
        return {};
      });
  auto app = builder.build(test_context());
  ASSERT_TRUE(app.ok()) << app.error().message;
  run_app(app.value(), [bridge](const deskapp::App&, const deskapp::RunEvent& e) {
    if (e.kind == deskapp::RunEvent::Kind::kExit) bridge->bridge.reset();
  });

  const std::vector<Seen> expected = {
      {"extension", 1, false, false, false, false}, {"shortcut", 1, true, false, false, false},
      {"tray", 1, true, true, false, false},        {"panel", 1, true, true, true, false},
      {"watcher", 1, true, true, true, false},      {"bridge", 1, true, true, true, true},
  };
  EXPECT_EQ(seen, expected);
}

TEST_F(StartupTest, TheSetupHookStartsEverything) {
  start(test_builder());
  const SetupView view = extension_->view();
  EXPECT_EQ(view.calls, 1);
  EXPECT_FALSE(view.lock_shortcut_registered);
  EXPECT_FALSE(view.tray_built);
  EXPECT_FALSE(view.panel_built);
  EXPECT_EQ(view.bridge_port, 0);

  ASSERT_TRUE(sim_->settle().ok());
  EXPECT_EQ(sim_->registered_shortcuts(),
            std::vector<deskapp::Shortcut>{combination("CommandOrControl+Shift+L")});
  auto tray = sim_->tray("main");
  ASSERT_TRUE(tray.has_value());
  EXPECT_EQ(tray->config.tooltip, "HushCurtain Test");
  EXPECT_EQ(tray->config.icon, kIcon);
  auto panel = sim_->window("tray");
  ASSERT_TRUE(panel.has_value());
  EXPECT_FALSE(panel->visible);

  const Json snapshot = call_main("get_snapshot").value();
  EXPECT_TRUE(snapshot["shortcutError"].is_null());
  const auto port = snapshot["capabilities"]["bridgePort"].get<std::uint16_t>();
  EXPECT_NE(port, 0);
  const Json discovery = Json::parse(contents(data_dir() / "bridge-test.json"));
  EXPECT_EQ(discovery["port"], port);

  // Shortcut and tray menu act on the running shell.
  ASSERT_TRUE(sim_->press_shortcut(combination("CommandOrControl+Shift+L")).ok());
  EXPECT_TRUE(eventually([&] { return locked(); }));
}

TEST_F(StartupTest, TheBackgroundWatcherRunsAfterStartUp) {
  curtain_core::util::FakeClock clock;
  curtain_core::util::ScopedClockSource use_clock(clock);
  macsim::pointer::control::set_idle_seconds(1e6);
  start(test_builder());
  engine_->inner()->lock()->disk.settings.idle_lock_minutes = 1;
  // Its cycles come every 750 ms of real time; the idle time counts on the
  // engine's clock from the watcher's start.
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(locked());
  clock.advance(std::chrono::minutes(1));
  EXPECT_TRUE(eventually([&] { return locked(); }));
  // Everything that reads the clock ends before it goes.
  end_lock();
  stop_app();
  drop_engine();
}

TEST_F(StartupTest, AStoredShortcutThatCannotBeRegisteredStopsNothing) {
  store_lock_shortcut("CommandOrControl+Shift+J");
  sim_->hold_elsewhere(combination("CommandOrControl+Shift+J"));
  start(test_builder());
  const Json snapshot = call_main("get_snapshot").value();
  EXPECT_EQ(snapshot["settings"]["globalShortcut"], "CommandOrControl+Shift+J");
  EXPECT_EQ(snapshot["shortcutError"], text_json("backend:shortcut.inUse"));
  EXPECT_TRUE(sim_->tray("main").has_value());
  EXPECT_TRUE(sim_->window("tray").has_value());
  EXPECT_NE(snapshot["capabilities"]["bridgePort"], 0);
}

// The extension registers first, so a quick-lock shortcut on the same keys
// keeps them and the lock shortcut is the one refused.
TEST_F(StartupTest, TheExtensionsShortcutWinsAClashWithTheLockShortcut) {
  CurtainRuntimeBuilder builder = test_builder();
  extension_->during_setup = [](const deskapp::App& app) {
    auto registered = curtain_core::shortcuts::replace(
        app, curtain_core::shortcuts::ShortcutOwner::kQuickLock, "", "CommandOrControl+Shift+L",
        [](const deskapp::App&, const deskapp::Shortcut&, deskapp::ShortcutState) {});
    ASSERT_TRUE(registered.ok());
  };
  start(std::move(builder));
  const Json snapshot = call_main("get_snapshot").value();
  EXPECT_EQ(snapshot["shortcutError"], text_json("backend:shortcut.inUse"));
  EXPECT_EQ(sim_->registered_shortcuts().size(), 1u);
  ASSERT_TRUE(sim_->press_shortcut(combination("CommandOrControl+Shift+L")).ok());
  ASSERT_TRUE(sim_->settle().ok());
  EXPECT_FALSE(locked());  // the quick-lock handler got the keys
}

}  // namespace
}  // namespace runtime_test
