#include "core/tray/app_hooks.h"

#include <cstdio>
#include <string>

#include "core/tray/tray.h"

namespace curtain_core::tray {

void on_run_event(const deskapp::App& app, const deskapp::RunEvent& event) {
  if (event.kind == deskapp::RunEvent::Kind::kReopen && !event.has_visible_windows) {
    show_main(app);
  }
  if (event.kind == deskapp::RunEvent::Kind::kWebProcessTerminated) {
    std::string labels;
    for (const auto& label : event.labels) labels += (labels.empty() ? "" : ", ") + label;
    std::fprintf(stderr, "warning: the web process ended; reloading %s\n", labels.c_str());
  }
}

void on_window_event(const deskapp::WebviewWindow& window, const deskapp::WindowEvent& event) {
  if (window.label() != kMainWindowLabel) return;
  if (event.kind() != deskapp::WindowEvent::Kind::kCloseRequested) return;
  event.prevent_close();
  (void)window.hide();
}

}  // namespace curtain_core::tray
