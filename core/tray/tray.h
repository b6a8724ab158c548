// The menu-bar icon "main" and its menu: lock now, a 15-second preview, open
// the main window, quit. A left-button release hands the icon's rectangle to
// the tray panel; the menu opens on a right click once the main window has
// sent its translated texts.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/models/native_texts.h"
#include "deskapp/app.h"
#include "deskapp/tray.h"

namespace curtain_core::tray {

inline constexpr std::string_view kTrayId = "main";
inline constexpr std::string_view kMainWindowLabel = "main";

inline constexpr std::string_view kLockNowItem = "lock_now";
inline constexpr std::string_view kPreviewItem = "preview_15s";
inline constexpr std::string_view kShowMainItem = "show_main";
inline constexpr std::string_view kQuitItem = "quit";
inline constexpr std::uint64_t kPreviewSeconds = 15;

// What a left-button release on the icon does, with the icon's rectangle as
// the event reports it: the tray panel's toggle (tray_panel::toggle), which
// the caller passes in because the panel is built on top of this module.
using IconReleaseAction = std::function<void(const deskapp::App&, const deskapp::Rect&)>;

// Builds the icon: tooltip `product_name`, the app's default window icon as
// its image (when there is one), no menu yet, the menu never on a left
// click. Main thread.
deskapp::Status build(const deskapp::App& app, std::string_view product_name,
                      IconReleaseAction on_left_release);

// The four menu items, in menu order, labelled from the texts.
deskapp::Menu menu_for(const native_texts::NativeTexts& texts);

// Replaces the icon's menu with one labelled from `texts`; without an icon
// "main" it does nothing. On failure the previous menu stays. Main thread.
deskapp::Status set_texts(const deskapp::App& app, const native_texts::NativeTexts& texts);

// set_texts as "set_native_texts" wants it: failures as display text.
native_texts::TrayTextSetter text_setter(const deskapp::App& app);

// Un-minimises, shows and focuses the main window; errors are dropped, and
// without a main window nothing happens. Main thread.
void show_main(const deskapp::App& app);

// The menu's event handler: one chosen item.
void handle_menu_event(const deskapp::App& app, const deskapp::MenuEvent& event);

}  // namespace curtain_core::tray
