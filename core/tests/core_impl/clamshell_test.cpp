// The clamshell guard: the exact privileged command, the battery threshold,
// the outcomes of the administrator prompt, the split between preparing
// (outside the engine mutex) and activating, and the cached probe.
#include "core/core_impl/clamshell.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/util/temp_dir.h"
#include "guard_test_support.h"

extern char** environ;

namespace curtain_core::core_impl::clamshell {
namespace {

namespace cmd = macsim::commands;
using namespace std::chrono_literals;

const char* const kOsascript = "/usr/bin/osascript";
const char* const kPmset = "/usr/bin/pmset";

cmd::control::Response exits(int status, std::string err = "", std::string out = "") {
  cmd::control::Response r;
  r.exit_status = status;
  r.stderr_text = std::move(err);
  r.stdout_text = std::move(out);
  return r;
}

cmd::control::Response cannot_start(std::string why) {
  cmd::control::Response r;
  r.spawn_error = std::move(why);
  return r;
}

const std::string kSleepDisabled = " SleepDisabled\t\t1\r\n";

Text on_until(int percent) {
  return Text("backend:clamshell.onUntil").with("percent", percent);
}

struct ShellRun {
  int exit_status = -1;  // -1: could not run, or ended by a signal
  std::string output;
  bool output_held_open = false;  // still open after the time limit
};

// Runs /bin/sh with the arguments, reading its standard output until it is
// closed. Used to parse and quote, and to run the keep-awake script with
// harmless stand-ins; never the privileged script itself.
ShellRun run_sh(const std::vector<std::string>& args) {
  ShellRun run;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return run;  // only the dup2 copy reaches the child
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<std::string> full = {"/bin/sh"};
  full.insert(full.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : full) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  // Reads until every holder of the output closed it, for at most 3 s.
  const auto deadline = std::chrono::steady_clock::now() + 3s;
  char buf[256];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{fds[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
      run.output_held_open = true;
      break;
    }
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    run.output.append(buf, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  if (spawned != 0) return run;
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
  return run;
}

// Undoes the AppleScript string escaping; nullopt when a double quote was
// left unescaped (the string would end early).
std::optional<std::string> apple_script_string_body(const std::string& statement) {
  const std::string prefix = "do shell script \"";
  const std::string suffix = "\" with administrator privileges";
  if (statement.rfind(prefix, 0) != 0 || statement.size() < prefix.size() + suffix.size() ||
      statement.compare(statement.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return std::nullopt;
  }
  const std::string body =
      statement.substr(prefix.size(), statement.size() - prefix.size() - suffix.size());
  std::string out;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '"') return std::nullopt;
    if (body[i] == '\\') {
      if (i + 1 == body.size()) return std::nullopt;
      ++i;
    }
    out += body[i];
  }
  return out;
}

// A marker path with a single quote, a backslash, double quotes, a dollar
// sign and blanks.
const std::string kTrickyPath = "/Users/o'neil/a \\b \"c\" $d e/clamshell-keep";

TEST(ClamshellCommandTest, ExactStatementForATrickyMarkerPath) {
  const std::string q = R"('/Users/o'\\''neil/a \\b \"c\" $d e/clamshell-keep')";
  const std::string expected =
      R"(do shell script "/usr/bin/pmset -a disablesleep 1 || exit 1; ( while kill -0 4242 2>/dev/null && [ -f )" +
      q +
      R"( ]; do batt=$(/usr/bin/pmset -g batt 2>/dev/null); if printf '%s\\n' \"$batt\" | grep -q 'Battery Power'; then pct=$(printf '%s\\n' \"$batt\" | grep -Eo '[0-9]+%' | head -n1 | tr -d '%'); if [ -n \"$pct\" ] && [ \"$pct\" -lt 15 ]; then rm -f )" +
      q + R"(; break; fi; fi; sleep 2; done; /usr/bin/pmset -a disablesleep 0; rm -f )" + q +
      R"( ) >/dev/null 2>&1 &" with administrator privileges)";
  const std::string statement = apple_script_statement(keep_awake_script(kTrickyPath, 4242, 15));
  EXPECT_EQ(statement, expected);
  EXPECT_EQ(osascript_argv(statement),
            (std::vector<std::string>{"/usr/bin/osascript", "-e", expected}));
}

TEST(ClamshellCommandTest, TheShellSeesTheWholePath) {
  for (const std::string& path :
       {kTrickyPath, std::string("'"), std::string("''\\'"), std::string("a\nb"),
        std::string("$(touch /tmp/never) `x` ; & | * ?")}) {
    auto echoed = run_sh({"-c", "printf %s " + shell_single_quote(path)});
    ASSERT_EQ(echoed.exit_status, 0) << path;
    EXPECT_EQ(echoed.output, path);
  }
}

TEST(ClamshellCommandTest, TheStatementCarriesTheScriptAndTheScriptParses) {
  const std::string script = keep_awake_script(kTrickyPath, 4242, 15);
  auto body = apple_script_string_body(apple_script_statement(script));
  ASSERT_TRUE(body);
  EXPECT_EQ(*body, script);
  // Syntax check only (-n): nothing of the script runs.
  EXPECT_EQ(run_sh({"-n", "-c", script}).exit_status, 0);
}

// Runs the keep-awake script unprivileged, with a stand-in for pmset that
// logs its arguments and reports the battery from a file, and a short pause
// in place of the 2 s one.
class KeepAwakeScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(marker_) << "1";
    std::ofstream(pmset_) << "#!/bin/sh\n"
                          << "echo \"$*\" >> " << shell_single_quote(log_.string()) << "\n"
                          << "if [ \"$1\" = -g ]; then cat " << shell_single_quote(batt_.string())
                          << "; fi\n"
                          << "if [ -f " << shell_single_quote(fail_.string())
                          << " ]; then exit 1; fi\n";
    std::filesystem::permissions(pmset_, std::filesystem::perms::owner_all);
  }

  void set_battery(const std::string& text) { std::ofstream(batt_) << text; }

  ShellRun run(std::int32_t threshold) {
    std::string script =
        keep_awake_script(marker_.string(), static_cast<std::uint32_t>(getpid()), threshold);
    replace_all(script, "/usr/bin/pmset", pmset_.string());
    replace_all(script, "sleep 2", "sleep 0.02");
    return run_sh({"-c", script});
  }

  std::string log() const {
    std::ifstream in(log_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Polls for at most 5 s.
  template <class Pred>
  static bool eventually(Pred pred) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (pred()) return true;
      std::this_thread::sleep_for(5ms);
    }
    return pred();
  }

  static void replace_all(std::string& s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos;
         at = s.find(from, at + to.size())) {
      s.replace(at, from.size(), to);
    }
  }

  bool sleep_restored() const { return log().find("-a disablesleep 0") != std::string::npos; }

  util::TempDir dir_;
  std::filesystem::path marker_ = dir_.path() / "it's a \\ \"marker\" $HOME";
  std::filesystem::path pmset_ = dir_.path() / "pmset";
  std::filesystem::path log_ = dir_.path() / "log";
  std::filesystem::path batt_ = dir_.path() / "batt";
  std::filesystem::path fail_ = dir_.path() / "fail";
};

TEST_F(KeepAwakeScriptTest, ReturnsAtOnceAndRestoresSleepWhenTheMarkerGoes) {
  set_battery("Now drawing from 'AC Power'\n -InternalBattery-0 (id=1)\t3%; charging\n");
  const auto started = std::chrono::steady_clock::now();
  const ShellRun r = run(15);
  EXPECT_FALSE(r.output_held_open);  // the background loop holds no output
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
  EXPECT_EQ(log().rfind("-a disablesleep 1\n", 0), 0u);

  // On mains power a low charge does not end the loop.
  ASSERT_TRUE(eventually([&] { return log().find("-g batt\n-g batt\n") != std::string::npos; }));
  EXPECT_TRUE(std::filesystem::exists(marker_));
  EXPECT_FALSE(sleep_restored());

  std::filesystem::remove(marker_);
  EXPECT_TRUE(eventually([&] { return sleep_restored(); }));
}

TEST_F(KeepAwakeScriptTest, ABatteryUnderTheThresholdEndsTheLoop) {
  set_battery("Now drawing from 'Battery Power'\n -InternalBattery-0 (id=1)\t21%; discharging\n");
  EXPECT_EQ(run(22).exit_status, 0);
  EXPECT_TRUE(eventually([&] { return sleep_restored(); }));
  EXPECT_FALSE(std::filesystem::exists(marker_));
}

TEST_F(KeepAwakeScriptTest, ABatteryAtTheThresholdKeepsTheLoop) {
  set_battery("Now drawing from 'Battery Power'\n -InternalBattery-0 (id=1)\t22%; discharging\n");
  EXPECT_EQ(run(22).exit_status, 0);
  ASSERT_TRUE(eventually([&] { return log().find("-g batt\n-g batt\n") != std::string::npos; }));
  EXPECT_FALSE(sleep_restored());
  std::filesystem::remove(marker_);
  EXPECT_TRUE(eventually([&] { return sleep_restored(); }));
}

TEST_F(KeepAwakeScriptTest, AFailureToDisableSleepFailsTheScriptAndStartsNoLoop) {
  std::ofstream(fail_) << "1";
  EXPECT_NE(run(15).exit_status, 0);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(log(), "-a disablesleep 1\n");
}

TEST(ClamshellCommandTest, BatteryThresholdIsClamped) {
  const std::vector<std::pair<int, int>> cases = {{-10, 5}, {0, 5},   {3, 5},   {5, 5},
                                                  {15, 15}, {80, 80}, {95, 80}, {1000, 80}};
  for (auto [given, expected] : cases) {
    models::CurtainSettings settings;
    settings.power.clamshell_min_battery_pct = given;
    EXPECT_EQ(battery_threshold(settings), expected) << given;
  }
}

TEST(ClamshellCommandTest, PmsetOutputLines) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"SleepDisabled 1", true},
      {" SleepDisabled\t\t1 \r\n", true},
      {"Settings\n sleep 1\n SleepDisabled 1\r\n hibernatemode 3\n", true},
      {" SleepDisabled 0\n", false},
      {" SleepDisabled 10\n", false},
      {" sleep 1\n disksleep 1\n", false},
      {"", false},
  };
  for (const auto& [output, expected] : cases) {
    EXPECT_EQ(pmset_reports_sleep_disabled(output), expected) << output;
  }
}

class ClamshellGuardTest : public guard_test::GuardTest {
 protected:
  void SetUp() override {
    GuardTest::SetUp();
    settings_.power.clamshell_keep_awake = true;
  }

  bool marker_exists() const { return std::filesystem::exists(marker_); }
  std::string marker_content() const {
    std::ifstream in(marker_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static bool snapshot_active(const ClamshellSleepGuard& guard) {
    return guard.capability_snapshot()->at("clamshellActive").get<bool>();
  }

  util::TempDir dir_;
  std::filesystem::path marker_ = marker_path_in(dir_.path());
  models::CurtainSettings settings_;
};

TEST_F(ClamshellGuardTest, PrepareAsksOnceWithTheExactArgvAndActivateOnlyAnswers) {
  settings_.power.clamshell_min_battery_pct = 3;
  cmd::control::script(kOsascript, exits(0));
  ClamshellSleepGuard guard(marker_);

  guard.prepare(settings_);
  EXPECT_TRUE(marker_exists());
  EXPECT_EQ(marker_content(), "4242");
  const auto after_prepare = argvs();
  ASSERT_EQ(after_prepare.size(), 1u);  // no marker before: no pmset probe
  EXPECT_EQ(after_prepare[0],
            osascript_argv(apple_script_statement(keep_awake_script(marker_.string(), 4242, 5))));

  auto r = guard.activate(settings_);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value(), on_until(5));
  EXPECT_EQ(argvs().size(), 1u);  // activate ran nothing
  EXPECT_TRUE(snapshot_active(guard));
}

struct PromptCase {
  std::string name;
  cmd::control::Response response;
  traits::GuardActivation expected;
};

class ClamshellPromptTest : public ClamshellGuardTest,
                            public ::testing::WithParamInterface<PromptCase> {};

TEST_P(ClamshellPromptTest, OutcomeAndMarker) {
  const PromptCase& c = GetParam();
  settings_.power.clamshell_min_battery_pct = 95;
  cmd::control::script(kOsascript, c.response);
  ClamshellSleepGuard guard(marker_);
  guard.prepare(settings_);
  auto r = guard.activate(settings_);

  ASSERT_EQ(r.ok(), c.expected.ok());
  if (r.ok()) {
    EXPECT_EQ(r.value(), c.expected.value());
  } else {
    EXPECT_EQ(r.error(), c.expected.error());
  }
  // Only a granted prompt leaves the marker that keeps the loop running.
  EXPECT_EQ(marker_exists(), r.ok());
  EXPECT_EQ(snapshot_active(guard), r.ok());
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, ClamshellPromptTest,
    ::testing::Values(
        PromptCase{"Granted", exits(0, "ignored"), std::optional<Text>(on_until(80))},
        PromptCase{"Cancelled", exits(1, "0:120: execution error: User canceled. (-128)\n"),
                   util::Err{Text("backend:clamshell.failed")
                                 .with("reason", "0:120: execution error: User canceled. (-128)")}},
        PromptCase{
            "ScriptErrorWithInvalidBytes", exits(2, " broken \xFF\n"),
            util::Err{Text("backend:clamshell.failed").with("reason", "broken \xEF\xBF\xBD")}},
        PromptCase{"RefusedWithoutMessage", exits(1, " \n\t"),
                   util::Err{Text("backend:clamshell.notAuthorized")}},
        PromptCase{"OsascriptCannotStart", cannot_start("Permission denied"),
                   util::Err{Text("backend:clamshell.authorizationFailed")
                                 .with("reason", "Permission denied")}}),
    [](const auto& info) { return info.param.name; });

TEST_F(ClamshellGuardTest, ARunningLoopIsReusedWithoutAPrompt) {
  std::ofstream(marker_) << "1";
  cmd::control::script(kPmset, exits(0, "", "System-wide power settings:\n" + kSleepDisabled));
  ClamshellSleepGuard guard(marker_);
  guard.prepare(settings_);
  auto r = guard.activate(settings_);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value(), on_until(15));
  EXPECT_EQ(argvs(), (std::vector<std::vector<std::string>>{{"/usr/bin/pmset", "-g"}}));
  EXPECT_EQ(runs_of(kOsascript), 0u);
}

TEST_F(ClamshellGuardTest, ALeftOverMarkerWithSleepOnStillAsks) {
  std::ofstream(marker_) << "1";
  cmd::control::script(kPmset, exits(0, "", " SleepDisabled 0\n"));
  cmd::control::script(kOsascript, exits(0));
  ClamshellSleepGuard guard(marker_);
  guard.prepare(settings_);
  EXPECT_TRUE(guard.activate(settings_).ok());
  EXPECT_EQ(runs_of(kOsascript), 1u);
  EXPECT_EQ(marker_content(), "4242");
}

TEST_F(ClamshellGuardTest, AMarkerThatCannotBeWrittenFailsWithoutAPrompt) {
  ClamshellSleepGuard guard(dir_.path() / "missing-folder" / kMarkerFileName);
  guard.prepare(settings_);
  auto r = guard.activate(settings_);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().key(), "backend:clamshell.failed");
  EXPECT_NE(r.error().param("reason")->as_str().find("cannot create"), std::string::npos);
  EXPECT_TRUE(argvs().empty());
}

TEST_F(ClamshellGuardTest, ActivateWithoutPrepareAsksItself) {
  cmd::control::script_default(kOsascript, exits(0));
  ClamshellSleepGuard guard(marker_);
  ASSERT_TRUE(guard.activate(settings_).ok());
  EXPECT_EQ(runs_of(kOsascript), 1u);
  // A prepared outcome is used once: the next lock asks again.
  guard.deactivate();
  ASSERT_TRUE(guard.activate(settings_).ok());
  EXPECT_EQ(runs_of(kOsascript), 2u);
}

TEST_F(ClamshellGuardTest, ALockThatDoesNotStartDiscardsThePreparation) {
  cmd::control::script_default(kOsascript, exits(0));
  ClamshellSleepGuard guard(marker_);
  guard.prepare(settings_);
  ASSERT_TRUE(marker_exists());

  guard.deactivate();  // the lock start failed after prepare
  EXPECT_FALSE(marker_exists());
  EXPECT_FALSE(snapshot_active(guard));
  EXPECT_TRUE(guard.activate(settings_).ok());
  EXPECT_EQ(runs_of(kOsascript), 2u);  // the discarded outcome was not reused
}

TEST_F(ClamshellGuardTest, PrepareDoesNothingWhenSwitchedOff) {
  settings_.power.clamshell_keep_awake = false;
  ClamshellSleepGuard guard(marker_);
  EXPECT_FALSE(guard.should_activate(settings_));
  guard.prepare(settings_);
  EXPECT_TRUE(argvs().empty());
  EXPECT_FALSE(marker_exists());
}

TEST_F(ClamshellGuardTest, DeactivateRemovesTheMarkerAndIsSafeWhenInactive) {
  ClamshellSleepGuard guard(marker_);
  guard.deactivate();  // nothing to remove
  cmd::control::script(kOsascript, exits(0));
  guard.prepare(settings_);
  ASSERT_TRUE(guard.activate(settings_).ok());
  guard.deactivate();
  EXPECT_FALSE(marker_exists());
  EXPECT_FALSE(snapshot_active(guard));
  EXPECT_EQ(runs_of(kOsascript), 1u);  // no privileged call to switch off
}

TEST_F(ClamshellGuardTest, TheProbeFallsBackToTheLastActivation) {
  ClamshellSleepGuard guard(marker_);
  EXPECT_FALSE(guard.is_currently_active());
  EXPECT_TRUE(argvs().empty());  // no marker: pmset is not asked

  cmd::control::script(kOsascript, exits(0));
  ASSERT_TRUE(guard.activate(settings_).ok());
  // pmset cannot run (unscripted) or says nothing: the activation counts.
  EXPECT_TRUE(guard.is_currently_active());
  cmd::control::script(kPmset, exits(0, "", " SleepDisabled 0\n"));
  EXPECT_TRUE(guard.is_currently_active());
  guard.deactivate();
  EXPECT_FALSE(guard.is_currently_active());
}

TEST_F(ClamshellGuardTest, SnapshotsReadTheCacheAndRefreshIsRateLimited) {
  cmd::control::script_default(kPmset, exits(0, "", kSleepDisabled));
  std::ofstream(marker_) << "1";  // a loop left running by an earlier run
  ClamshellSleepGuard guard(marker_, 5s);
  const util::MonotonicTime t0{std::chrono::hours(1)};

  EXPECT_FALSE(snapshot_active(guard));
  EXPECT_TRUE(argvs().empty());  // the snapshot ran nothing

  EXPECT_TRUE(guard.refresh_capability(t0));
  EXPECT_TRUE(snapshot_active(guard));
  EXPECT_EQ(runs_of(kPmset), 1u);

  EXPECT_FALSE(guard.refresh_capability(t0 + 4999ms));
  EXPECT_EQ(runs_of(kPmset), 1u);
  EXPECT_FALSE(guard.refresh_capability(t0 + 5s));  // ran, answer unchanged
  EXPECT_EQ(runs_of(kPmset), 2u);

  std::filesystem::remove(marker_);  // the loop ended
  EXPECT_TRUE(guard.refresh_capability(t0 + 10s));
  EXPECT_FALSE(snapshot_active(guard));
  EXPECT_EQ(runs_of(kPmset), 2u);  // without the marker pmset is not asked
}

TEST_F(ClamshellGuardTest, RefreshUsesTheMonotonicClockByDefault) {
  util::FakeClock clock;
  util::ScopedClockSource scoped(clock);
  cmd::control::script_default(kPmset, exits(0, "", kSleepDisabled));
  std::ofstream(marker_) << "1";
  ClamshellSleepGuard guard(marker_, 3s);
  EXPECT_TRUE(guard.refresh_capability());
  clock.set_wall_ms(4'000'000'000'000);
  EXPECT_FALSE(guard.refresh_capability());
  EXPECT_EQ(runs_of(kPmset), 1u);
  clock.advance(3s);
  EXPECT_FALSE(guard.refresh_capability());
  EXPECT_EQ(runs_of(kPmset), 2u);
}

TEST_F(ClamshellGuardTest, FixedValues) {
  ClamshellSleepGuard guard(marker_);
  EXPECT_EQ(guard.id(), "core.clamshell_sleep_guard");
  EXPECT_EQ(guard.display_name(), Text("backend:plugin.clamshell"));
  EXPECT_EQ(guard.source(), "core");
  EXPECT_EQ(guard.marker_path().filename(), "clamshell-keep");
  EXPECT_EQ(*guard.capability_snapshot(), nlohmann::json({{"clamshellActive", false}}));
  EXPECT_FALSE(guard.should_activate(models::CurtainSettings{}));  // off by default
}

// The watcher refreshes while the lock flow prepares, activates and
// deactivates; the final state must be the lock flow's.
TEST_F(ClamshellGuardTest, RefreshRacesWithTheLockFlow) {
  cmd::control::script_default(kPmset, exits(0, "", kSleepDisabled));
  cmd::control::script_default(kOsascript, exits(0));
  ClamshellSleepGuard guard(marker_, 0ms);
  std::atomic<bool> stop{false};
  std::thread watcher([&] {
    while (!stop.load()) {
      guard.refresh_capability();
      (void)guard.capability_snapshot();
    }
  });
  for (int i = 0; i < 50; ++i) {
    guard.prepare(settings_);
    EXPECT_TRUE(guard.activate(settings_).ok());
    (void)guard.capability_snapshot();
    guard.deactivate();
  }
  stop = true;
  watcher.join();
  EXPECT_FALSE(snapshot_active(guard));
  EXPECT_FALSE(marker_exists());
}

}  // namespace
}  // namespace curtain_core::core_impl::clamshell
