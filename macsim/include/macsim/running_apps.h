// The workspace: the running applications in launch order (process id,
// bundle identifier, name, activation policy, terminated and hidden flags),
// the frontmost one, and activation. Activating an application makes it the
// frontmost one and is recorded; the real desktop may install a hook that
// carries the activation out (raising the application's window).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace macsim::running_apps {

enum class ActivationPolicy { kRegular, kAccessory, kProhibited };

// Activation options, as the system numbers them.
enum ActivationOption : std::uint64_t {
  kActivateAllWindows = 1 << 0,
  kActivateIgnoringOtherApps = 1 << 1,
};

struct RunningApplication {
  std::int32_t pid = 0;
  std::string bundle_identifier;  // empty: the application has none
  std::string localized_name;     // empty: the application has none
  ActivationPolicy activation_policy = ActivationPolicy::kRegular;
  bool terminated = false;
  bool hidden = false;
};

// System face.

// Every running application, in launch order.
std::vector<RunningApplication> running_applications();
// The running applications with that bundle identifier, in launch order.
std::vector<RunningApplication> with_bundle_identifier(const std::string& bundle_identifier);
// The frontmost application, if any.
std::optional<RunningApplication> frontmost_application();
// Activates the running application with that pid; false (and nothing
// recorded) when none runs or it has terminated.
bool activate(std::int32_t pid, std::uint64_t options);

namespace control {

// Every running application, in launch order.
void set_running(std::vector<RunningApplication> applications);
// The frontmost application by pid (none: no application is frontmost).
void set_frontmost(std::optional<std::int32_t> pid);

struct Activation {
  std::int32_t pid = 0;
  std::uint64_t options = 0;
  bool on_main_thread = false;
};
// Every activation since the last reset, in order.
std::vector<Activation> activations();

// Called after each activation, outside macsim's lock (none: nothing more
// happens). The real desktop carries activations out through it.
using ActivationHook = std::function<void(const RunningApplication&, std::uint64_t options)>;
void set_activation_hook(ActivationHook hook);

// Called at the start of every read of the system face (running
// applications, by bundle identifier, frontmost), outside macsim's lock and
// on the reader's thread. The real desktop reads itself through it only
// while someone asks, instead of on a timer.
using RefreshHook = std::function<void()>;
void set_refresh_hook(RefreshHook hook);

}  // namespace control
}  // namespace macsim::running_apps
