// Shield windows: one borderless, transparent web view of the shield page
// over each locked display, above every other window and hidden from screen
// capture; and the fallback kiosk presentation for locks without input tap.
//
// show and close_except wait for the main thread: call them from a worker
// thread (the transition worker), never from the main thread itself.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/models/snapshot.h"
#include "deskapp/app.h"
#include "deskapp/window.h"

namespace curtain_core::shield_windows {

inline constexpr std::string_view kLabelPrefix = "curtain-shield-";
inline constexpr std::size_t kLabelIdLength = 40;
inline constexpr std::string_view kTitle = "Curtain Shield";
inline constexpr std::string_view kWebProcessGroup = "shields";

// How long show and close_except wait: for the main thread's job, and for
// the closed windows to be gone.
struct Waits {
  std::chrono::milliseconds main_thread{5000};
  std::chrono::milliseconds close_deadline{5000};
  std::chrono::milliseconds poll_interval{5};
};

// "curtain-shield-" and the first 40 characters of the hardware id, every
// character other than an ASCII letter or digit turned into "-".
std::string label(std::string_view hardware_id);

// The hardware id escaped for a query value: ASCII letters, digits, "_" and
// "-" stay, every other byte of its UTF-8 form becomes "%" and two
// upper-case hexadecimal digits.
std::string escape_hardware_id(std::string_view hardware_id);

// "index.html?view=shield&hwId=" and the whole escaped hardware id.
std::string page(std::string_view hardware_id);

// Closes the shields of displays not in the list, then opens or keeps one
// shield on each display (passive: the input tap runs, so the shield ignores
// the mouse and takes no focus). True when every display has its shield in
// time.
bool show(const deskapp::App& app, const std::vector<models::PhysicalDisplay>& displays,
          bool passive);
bool show(const deskapp::App& app, const std::vector<models::PhysicalDisplay>& displays,
          bool passive, const Waits& waits);

// On the main thread: moves, resizes and reconfigures the display's shield,
// or builds it. True when the shield exists and was configured.
bool show_one(const deskapp::App& app, const models::PhysicalDisplay& display, bool passive);

// Asks every shield window whose label is not kept to close; true once none
// of them is left (bounded by the waits).
bool close_except(const deskapp::App& app, const std::vector<std::string>& keep_labels);
bool close_except(const deskapp::App& app, const std::vector<std::string>& keep_labels,
                  const Waits& waits);

// Labels of the shield windows open now, in creation order.
std::vector<std::string> open_shield_labels(const deskapp::App& app);

}  // namespace curtain_core::shield_windows

namespace curtain_core::platform {

// Content protection, cursor pass-through when passive and always on top
// through the framework, then the native settings of the window behind it.
void configure_shield_window(const deskapp::WebviewWindow& window, std::uint32_t display_id,
                             bool passive);

// On: hides the Dock and menu bar and blocks application switching (the lock
// flow uses it only for a lock without input tap covering every display).
// Off: the normal presentation. Safe from any thread.
void set_fallback_kiosk_mode(bool on);

}  // namespace curtain_core::platform
