#include "core/engine/lock_requests.h"

#include <algorithm>

#include "core/native/accessibility_guide.h"
#include "core/platform/displays.h"
#include "core/platform/shield_windows.h"

namespace curtain_core::lock_requests {

std::vector<models::PhysicalDisplay> SystemParts::connected_displays(const deskapp::App& app) {
  return platform::get_connected_displays(app);
}

platform::CursorPosition SystemParts::cursor() {
  return platform::get_cursor_pos();
}

bool SystemParts::screen_locked() {
  return platform::screen_locked();
}

void SystemParts::sync_agent_whitelist(bool strict, const std::vector<std::string>& names) {
  (void)platform::sync_agent_whitelist(strict, names);
}

void SystemParts::sync_locked_display_rects(bool partial,
                                            const std::vector<models::PhysicalDisplay>& displays) {
  platform::sync_locked_display_rects(partial, displays);
}

void SystemParts::set_hid_channel(std::optional<platform::HidSender> sender) {
  platform::set_hid_channel(std::move(sender));
}

void SystemParts::reset_agent_passthrough_counter() {
  platform::reset_agent_passthrough_counter();
}

std::uint64_t SystemParts::agent_passthrough_count() {
  return platform::agent_passthrough_count();
}

bool SystemParts::start_input_tap() {
  return platform::start_input_tap();
}

bool SystemParts::input_tap_supported() {
  return platform::input_tap_supported();
}

bool SystemParts::input_tap_lost() {
  return platform::input_tap_lost();
}

bool SystemParts::stop_input_tap() {
  return platform::stop_input_tap(platform::kInputTapStopTimeout);
}

void SystemParts::set_kiosk_mode(bool on) {
  platform::set_fallback_kiosk_mode(on);
}

bool SystemParts::show_shields(const deskapp::App& app,
                               const std::vector<models::PhysicalDisplay>& displays, bool passive) {
  return shield_windows::show(app, displays, passive);
}

bool SystemParts::close_all_shields(const deskapp::App& app) {
  return shield_windows::close_except(app, {});
}

bool SystemParts::accessibility_trusted() {
  return platform::check_accessibility(false);
}

std::optional<idle_time::IdleDuration> SystemParts::time_since_last_input() {
  return idle_time::host::current();
}

void SystemParts::close_accessibility_guide() {
  hush_macos_close_accessibility_guide();
}

Text interrupted() {
  return Text("backend:lock.interrupted");
}

Result<void> wait(transition::ReplyReceiver<Result<void>> reply) {
  auto answer = reply.wait();
  if (!answer) return util::Err{interrupted()};
  return std::move(*answer);
}

std::vector<models::PhysicalDisplay> choose_targets(
    const std::vector<models::PhysicalDisplay>& displays,
    const std::optional<std::vector<std::string>>& screen_ids) {
  if (!screen_ids || screen_ids->empty()) return displays;
  std::vector<models::PhysicalDisplay> out;
  for (const auto& d : displays) {
    if (std::find(screen_ids->begin(), screen_ids->end(), d.hardware_id) != screen_ids->end()) {
      out.push_back(d);
    }
  }
  return out;
}

void show_main_window(const deskapp::App& app) {
  (void)app.run_on_main_thread([app] {
    auto window = app.get_webview_window(kMainWindowLabel);
    if (!window) return;
    (void)window->unminimize();
    (void)window->show();
    (void)window->set_focus();
  });
}

}  // namespace curtain_core::lock_requests
