// Helpers of the lock requests: the platform operations the transactions
// use (SystemParts is the real platform; tests hand their own type to the
// lock flow), the reply wait, target choice and showing the main window.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/engine/transition_queue.h"
#include "core/models/snapshot.h"
#include "core/models/text.h"
#include "core/platform/idle_time.h"
#include "core/platform/input_bridge.h"
#include "core/platform/services.h"
#include "deskapp/app.h"

namespace curtain_core::lock_requests {

// What the transactions need of the platform. Every operation is called
// without the engine mutex except the four of the lock start (rectangles,
// channel, counter, tap start), which are short.
template <class P>
concept LockParts = requires(P& p, const deskapp::App& app,
                             const std::vector<models::PhysicalDisplay>& displays,
                             const std::vector<std::string>& names,
                             std::optional<platform::HidSender> sender) {
  { p.connected_displays(app) } -> std::same_as<std::vector<models::PhysicalDisplay>>;
  { p.cursor() } -> std::same_as<platform::CursorPosition>;
  { p.screen_locked() } -> std::same_as<bool>;
  p.sync_agent_whitelist(true, names);
  p.sync_locked_display_rects(true, displays);
  p.set_hid_channel(std::move(sender));
  p.reset_agent_passthrough_counter();
  { p.agent_passthrough_count() } -> std::same_as<std::uint64_t>;
  { p.start_input_tap() } -> std::same_as<bool>;
  { p.stop_input_tap() } -> std::same_as<bool>;  // waits at most 2000 ms
  p.set_kiosk_mode(true);
  { p.show_shields(app, displays, true) } -> std::same_as<bool>;
  { p.close_all_shields(app) } -> std::same_as<bool>;
};

// Whether an ordinary lock may run without the input tap: only on a system
// that cannot run a tap at all, where focused shields forward keys and
// clicks instead. Parts that do not say are systems with a tap.
template <class P>
bool locks_without_tap(P& parts) {
  if constexpr (requires {
                  { parts.input_tap_supported() } -> std::same_as<bool>;
                }) {
    return !parts.input_tap_supported();
  } else {
    return false;
  }
}

// Whether the running tap was taken away and sees no input (a live desktop
// that lost its capture). Parts that do not say never lose it.
template <class P>
bool input_tap_lost(P& parts) {
  if constexpr (requires {
                  { parts.input_tap_lost() } -> std::same_as<bool>;
                }) {
    return parts.input_tap_lost();
  } else {
    return false;
  }
}

// What the background watcher needs beyond the lock flow's parts.
template <class P>
concept WatcherParts = LockParts<P> && requires(P& p) {
  { p.accessibility_trusted() } -> std::same_as<bool>;  // without a prompt
  { p.time_since_last_input() } -> std::same_as<std::optional<idle_time::IdleDuration>>;
  p.close_accessibility_guide();
};

// The platform layer itself (macsim and deskapp in tests, macOS in the app).
struct SystemParts {
  std::vector<models::PhysicalDisplay> connected_displays(const deskapp::App& app);
  platform::CursorPosition cursor();
  bool screen_locked();
  void sync_agent_whitelist(bool strict, const std::vector<std::string>& names);
  void sync_locked_display_rects(bool partial,
                                 const std::vector<models::PhysicalDisplay>& displays);
  void set_hid_channel(std::optional<platform::HidSender> sender);
  void reset_agent_passthrough_counter();
  std::uint64_t agent_passthrough_count();
  bool start_input_tap();
  bool stop_input_tap();
  bool input_tap_supported();
  bool input_tap_lost();
  void set_kiosk_mode(bool on);
  bool show_shields(const deskapp::App& app, const std::vector<models::PhysicalDisplay>& displays,
                    bool passive);
  bool close_all_shields(const deskapp::App& app);
  bool accessibility_trusted();
  std::optional<idle_time::IdleDuration> time_since_last_input();
  void close_accessibility_guide();  // queued to the main thread; returns at once
};
static_assert(WatcherParts<SystemParts>);

// The error a waiting caller sees when a job ended without answering.
Text interrupted();

// Blocks until the job answers; a channel closed without an answer yields
// "backend:lock.interrupted". Never call it on the main thread: the jobs
// need the main thread for their windows.
Result<void> wait(transition::ReplyReceiver<Result<void>> reply);

// Without ids (or with an empty list) every display; otherwise the displays
// whose hardware id is listed, in display order. Unknown ids are ignored.
std::vector<models::PhysicalDisplay> choose_targets(
    const std::vector<models::PhysicalDisplay>& displays,
    const std::optional<std::vector<std::string>>& screen_ids);

// Posts "un-minimise, show and focus the main window" to the main thread and
// returns at once; errors are dropped.
void show_main_window(const deskapp::App& app);

// The label of the main window.
inline constexpr const char* kMainWindowLabel = "main";

}  // namespace curtain_core::lock_requests
