// The application-level hooks of the main window: closing it hides it, and
// activating the running app again with nothing visible shows it.
#pragma once

#include "deskapp/app.h"
#include "deskapp/window.h"

namespace curtain_core::tray {

// Run-event hook: on a reopen request with no visible window, show_main.
void on_run_event(const deskapp::App& app, const deskapp::RunEvent& event);

// Window-event hook: a close request of "main" is prevented and the window
// hidden instead. Every other window and event is left alone.
void on_window_event(const deskapp::WebviewWindow& window, const deskapp::WindowEvent& event);

}  // namespace curtain_core::tray
