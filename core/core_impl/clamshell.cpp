#include "core/core_impl/clamshell.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "core/core_impl/utf8_text.h"
#include "core/util/io_error.h"
#include "core/util/unicode.h"

namespace curtain_core::core_impl::clamshell {

namespace {

Text on_until(std::int32_t threshold) {
  return Text("backend:clamshell.onUntil").with("percent", threshold);
}

}  // namespace

std::filesystem::path marker_path_in(const std::filesystem::path& data_dir) {
  return data_dir / kMarkerFileName;
}

std::int32_t battery_threshold(const models::CurtainSettings& settings) {
  return std::clamp(settings.power.clamshell_min_battery_pct, kMinBatteryThreshold,
                    kMaxBatteryThreshold);
}

std::string shell_single_quote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  out += '\'';
  return out;
}

std::string keep_awake_script(std::string_view marker_path, std::uint32_t pid,
                              std::int32_t threshold) {
  const std::string marker = shell_single_quote(marker_path);
  const std::string process = std::to_string(pid);
  const std::string limit = std::to_string(threshold);
  // Sleep goes back on however the loop ends: marker removed, process gone,
  // or the battery under the threshold (which removes the marker itself).
  // The loop starts only when disabling sleep worked, so that a failure
  // reaches the exit status. Its output goes nowhere: the prompt returns
  // once no process holds the script's output open.
  std::string script = "/usr/bin/pmset -a disablesleep 1 || exit 1; ( ";
  script += "while kill -0 " + process + " 2>/dev/null && [ -f " + marker + " ]; do ";
  script += "batt=$(/usr/bin/pmset -g batt 2>/dev/null); ";
  script += "if printf '%s\\n' \"$batt\" | grep -q 'Battery Power'; then ";
  script += "pct=$(printf '%s\\n' \"$batt\" | grep -Eo '[0-9]+%' | head -n1 | tr -d '%'); ";
  script += "if [ -n \"$pct\" ] && [ \"$pct\" -lt " + limit + " ]; then ";
  script += "rm -f " + marker + "; break; ";
  script += "fi; fi; sleep 2; done; ";
  script += "/usr/bin/pmset -a disablesleep 0; rm -f " + marker;
  script += " ) >/dev/null 2>&1 &";
  return script;
}

std::string apple_script_statement(std::string_view script) {
  std::string escaped;
  escaped.reserve(script.size() + 16);
  for (char c : script) {
    if (c == '\\' || c == '"') escaped += '\\';
    escaped += c;
  }
  return "do shell script \"" + escaped + "\" with administrator privileges";
}

std::vector<std::string> osascript_argv(std::string_view statement) {
  return {system::kOsascript, "-e", std::string(statement)};
}

bool pmset_reports_sleep_disabled(std::string_view output) {
  while (!output.empty()) {
    const std::size_t end = output.find('\n');
    std::string_view line = output.substr(0, end);
    output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find("SleepDisabled") == std::string_view::npos) continue;
    const std::string_view trimmed = util::trim_white_space(line);
    if (!trimmed.empty() && trimmed.back() == '1') return true;
  }
  return false;
}

traits::GuardActivation prompt_outcome(const system::CommandOutput& run, std::int32_t threshold) {
  if (!run.started()) {
    return util::Err{
        Text("backend:clamshell.authorizationFailed").with("reason", *run.start_error)};
  }
  if (run.exit_status == 0) return std::optional<Text>(on_until(threshold));
  const std::string message = utf8::lossy(run.stderr_text);
  const std::string_view reason = util::trim_white_space(message);
  if (reason.empty()) return util::Err{Text("backend:clamshell.notAuthorized")};
  return util::Err{Text("backend:clamshell.failed").with("reason", reason)};
}

ClamshellSleepGuard::ClamshellSleepGuard(std::filesystem::path marker_path,
                                         std::chrono::milliseconds refresh_interval)
    : marker_path_(std::move(marker_path)), refresh_interval_(refresh_interval) {}

bool ClamshellSleepGuard::should_activate(const models::CurtainSettings& settings) const {
  return settings.power.clamshell_keep_awake;
}

void ClamshellSleepGuard::prepare(const models::CurtainSettings& settings) {
  if (!should_activate(settings)) return;
  traits::GuardActivation outcome = authorize(settings);
  std::lock_guard<std::mutex> lock(mutex_);
  if (outcome.ok()) cached_active_ = true;
  prepared_ = std::move(outcome);
  ++version_;
}

traits::GuardActivation ClamshellSleepGuard::activate(const models::CurtainSettings& settings) {
  std::optional<traits::GuardActivation> outcome;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    outcome = std::move(prepared_);
    prepared_.reset();
  }
  if (!outcome) outcome = authorize(settings);
  std::lock_guard<std::mutex> lock(mutex_);
  if (outcome->ok()) {
    active_ = true;
    cached_active_ = true;
  }
  ++version_;
  return std::move(*outcome);
}

void ClamshellSleepGuard::deactivate() {
  remove_marker();
  std::lock_guard<std::mutex> lock(mutex_);
  prepared_.reset();
  active_ = false;
  cached_active_ = false;
  ++version_;
}

std::optional<nlohmann::json> ClamshellSleepGuard::capability_snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return nlohmann::json{{"clamshellActive", cached_active_}};
}

bool ClamshellSleepGuard::refresh_capability(util::MonotonicTime now) {
  std::uint64_t version = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (last_refresh_ && now - *last_refresh_ < refresh_interval_) return false;
    last_refresh_ = now;
    version = version_;
  }
  const bool active = is_currently_active();
  std::lock_guard<std::mutex> lock(mutex_);
  if (version != version_ || active == cached_active_) return false;
  cached_active_ = active;
  return true;
}

bool ClamshellSleepGuard::is_currently_active() const {
  std::error_code ec;
  if (!std::filesystem::exists(marker_path_, ec)) return false;
  const system::CommandOutput probe = system::run_command({system::kPmset, "-g"});
  if (probe.started() && pmset_reports_sleep_disabled(probe.stdout_text)) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  return active_;
}

traits::GuardActivation ClamshellSleepGuard::authorize(const models::CurtainSettings& settings) {
  const std::int32_t threshold = battery_threshold(settings);
  // A loop that still runs (an earlier lock, or a run that crashed) keeps
  // sleep off already: no second prompt.
  if (is_currently_active()) return std::optional<Text>(on_until(threshold));

  // Without the marker the loop would end at once and restore sleep, so
  // asking for the password would only pretend to work.
  if (auto error = write_marker()) {
    return util::Err{Text("backend:clamshell.failed").with("reason", std::move(*error))};
  }
  const std::string script =
      keep_awake_script(utf8::lossy(marker_path_.string()), system::own_process_id(), threshold);
  traits::GuardActivation outcome = prompt_outcome(
      system::run_command(osascript_argv(apple_script_statement(script))), threshold);
  if (!outcome.ok()) remove_marker();
  return outcome;
}

std::optional<std::string> ClamshellSleepGuard::write_marker() const {
  const std::string content = std::to_string(system::own_process_id());
  const int fd = ::open(marker_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    return util::IoError::from_errno(errno, "cannot create " + marker_path_.string()).message;
  }
  std::string_view rest = content;
  int error = 0;
  while (!rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    remove_marker();
    return util::IoError::from_errno(error, "cannot write " + marker_path_.string()).message;
  }
  return std::nullopt;
}

void ClamshellSleepGuard::remove_marker() const {
  std::error_code ec;
  std::filesystem::remove(marker_path_, ec);
}

}  // namespace curtain_core::core_impl::clamshell
