// Keeps a notebook running with its lid closed while a lock runs. A
// privileged shell loop, started once through the administrator prompt of
// `osascript`, disables sleep with `pmset` and switches it back on when the
// marker file "clamshell-keep" in the data folder disappears, this process
// ends, or the battery falls under the threshold while on battery power.
//
// The administrator prompt can take as long as the user likes, so it is not
// asked inside the lock start: the lock flow calls prepare() first, outside
// the engine mutex and before the input tap swallows input; activate() then
// only hands back what prepare() found. Likewise the `pmset -g` probe behind
// capability_snapshot() runs in refresh_capability(), outside the engine
// mutex, and the snapshot reads the cached answer.
//
// Thread-safe: every operation may be called from any thread. The guard's
// own mutex is held only for its few fields, never while a command runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/core_impl/system_commands.h"
#include "core/engine/traits.h"
#include "core/util/clock.h"

namespace curtain_core::core_impl::clamshell {

inline constexpr const char* kGuardId = "core.clamshell_sleep_guard";
inline constexpr const char* kDisplayNameKey = "backend:plugin.clamshell";
inline constexpr const char* kMarkerFileName = "clamshell-keep";
inline constexpr std::int32_t kMinBatteryThreshold = 5;
inline constexpr std::int32_t kMaxBatteryThreshold = 80;
// The `pmset -g` probe runs at most this often.
inline constexpr std::chrono::milliseconds kDefaultRefreshInterval{5000};

// The marker file's place in the data folder.
std::filesystem::path marker_path_in(const std::filesystem::path& data_dir);

// `clamshellMinBatteryPct` clamped to 5 to 80.
std::int32_t battery_threshold(const models::CurtainSettings& settings);

// The text in single quotes for a POSIX shell; a single quote inside it
// becomes '\''.
std::string shell_single_quote(std::string_view text);

// The privileged shell script: disables sleep, then in the background
// watches process `pid`, the marker and the battery, and restores sleep and
// removes the marker when it ends.
std::string keep_awake_script(std::string_view marker_path, std::uint32_t pid,
                              std::int32_t threshold);

// `do shell script "<script>" with administrator privileges`, with every
// backslash and double quote of the script escaped for AppleScript.
std::string apple_script_statement(std::string_view script);

// The argv of `osascript` running one statement.
std::vector<std::string> osascript_argv(std::string_view statement);

// Whether `pmset -g` output has a "SleepDisabled" line ending in 1.
bool pmset_reports_sleep_disabled(std::string_view output);

// The guard's answer to one run of the administrator prompt: the note
// "backend:clamshell.onUntil" on exit status 0; "authorizationFailed" when
// osascript could not start; "failed" with its error output, or
// "notAuthorized" when it wrote none.
traits::GuardActivation prompt_outcome(const system::CommandOutput& run, std::int32_t threshold);

class ClamshellSleepGuard final : public traits::SleepGuard {
 public:
  explicit ClamshellSleepGuard(
      std::filesystem::path marker_path,
      std::chrono::milliseconds refresh_interval = kDefaultRefreshInterval);

  std::string id() const override { return kGuardId; }
  Text display_name() const override { return Text(kDisplayNameKey); }
  std::string source() const override { return "core"; }
  bool should_activate(const models::CurtainSettings& settings) const override;

  // Call before the lock starts (before the input tap), without the engine
  // mutex, for every lock start. Does nothing unless should_activate says
  // yes; otherwise starts the keep-awake loop, asking for the administrator
  // password unless a loop already runs, and keeps the outcome for
  // activate(). A lock that then does not start must call deactivate().
  void prepare(const models::CurtainSettings& settings) override;

  // Hands back and forgets the outcome of prepare(). Without one it asks
  // for authorisation itself, and so waits for the prompt.
  traits::GuardActivation activate(const models::CurtainSettings& settings) override;

  // Removes the marker (the loop restores sleep within about 2 s) and
  // forgets a prepared outcome. No privileged call is needed.
  void deactivate() override;

  // {"clamshellActive": ...} from the cache; runs no command.
  std::optional<nlohmann::json> capability_snapshot() const override;

  // Runs the `pmset -g` probe into the cache unless the last one ran less
  // than the refresh interval ago. Call without the engine mutex (the
  // watcher's cycle). True when the cached answer changed.
  bool refresh_capability(util::MonotonicTime now) override;
  bool refresh_capability() { return refresh_capability(util::monotonic_now()); }

  // The probe itself: false without the marker; true when `pmset -g`
  // reports sleep disabled; else whether this guard's last activation
  // succeeded. Starts `pmset`: never call it with the engine mutex held.
  bool is_currently_active() const;

  const std::filesystem::path& marker_path() const { return marker_path_; }

 private:
  // The whole authorisation; runs commands, so no lock is held.
  traits::GuardActivation authorize(const models::CurtainSettings& settings);
  // Writes this process's id as the marker's whole content; the error
  // text when it cannot.
  std::optional<std::string> write_marker() const;
  void remove_marker() const;

  const std::filesystem::path marker_path_;
  const std::chrono::milliseconds refresh_interval_;

  mutable std::mutex mutex_;
  std::optional<traits::GuardActivation> prepared_;
  bool active_ = false;         // last activation succeeded, not deactivated since
  bool cached_active_ = false;  // what capability_snapshot() reports
  // Bumped by every change of the fields above, so that a probe that ran
  // across a change does not overwrite the newer state.
  std::uint64_t version_ = 0;
  std::optional<util::MonotonicTime> last_refresh_;
};

}  // namespace curtain_core::core_impl::clamshell
