// The tray panel: a small borderless web view ("tray", the page's tray
// view) that drops down under the menu-bar icon on a left click and hides
// when it loses the focus, and the body of the "tray_panel_action" command
// through which it opens the main window, quits or closes itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/engine/shared_curtain_engine.h"
#include "core/util/result.h"
#include "deskapp/app.h"
#include "deskapp/geometry.h"
#include "deskapp/window.h"

namespace curtain_core::tray_panel {

inline constexpr std::string_view kPanelLabel = "tray";
inline constexpr std::string_view kPanelPage = "index.html?view=tray";
inline constexpr std::string_view kPanelTitle = "HushCurtain";
inline constexpr std::string_view kOpenPageEvent = "curtain://open-page";
inline constexpr std::string_view kNotFromPanelError = "only the tray panel asks for these";

// Builds the hidden panel with its focus-loss hook. Main thread.
deskapp::Result<deskapp::WebviewWindow> build(const deskapp::App& app);

// The panel's window hook: a focus loss hides the panel and starts the
// re-show guard.
void on_panel_event(const deskapp::WebviewWindow& window, const deskapp::WindowEvent& event);

// One left click on the icon: hides a visible panel, otherwise shows it
// under the icon (see placement.h), unless the screens are locked or a
// focus-loss hide happened less than 300 ms ago. A panel that is gone is
// built again; one that cannot be built makes the click open the main
// window. Main thread.
void toggle(const deskapp::App& app, const deskapp::Rect& icon_rect);

// The body of "tray_panel_action": "open" (hide the panel, show the main
// window, then send it `page` as "curtain://open-page" when one is given),
// "quit" (the engine's quit sequence), "close" (hide the panel). Only the
// panel itself may ask; errors are plain text. Main thread.
util::Result<void, std::string> tray_panel_action(const deskapp::App& app,
                                                  std::string_view calling_label,
                                                  const engine::SharedCurtainEngine& engine,
                                                  std::string_view action,
                                                  const std::optional<std::string>& page);

}  // namespace curtain_core::tray_panel
