#include "core/tray_panel/tray_panel.h"

#include <utility>
#include <vector>

#include "core/tray/tray.h"
#include "core/tray_panel/placement.h"
#include "core/tray_panel/reshow_guard.h"
#include "core/util/clock.h"

namespace curtain_core::tray_panel {
namespace {

bool screens_locked(const deskapp::App& app) {
  auto engine = app.state<engine::SharedCurtainEngine>();
  return engine && engine->inner()->lock()->locked;
}

void hide_panel(const deskapp::App& app) {
  if (auto panel = app.get_webview_window(kPanelLabel)) (void)panel->hide();
}

}  // namespace

deskapp::Result<deskapp::WebviewWindow> build(const deskapp::App& app) {
  return deskapp::WebviewWindowBuilder(app, std::string(kPanelLabel),
                                       deskapp::WebviewUrl::app(std::string(kPanelPage)))
      .title(std::string(kPanelTitle))
      .inner_size(kPanelWidth, kPanelHeight)
      .resizable(false)
      .visible(false)
      .transparent(true)
      .decorations(false)
      .always_on_top(true)
      .on_window_event(&on_panel_event)
      .build();
}

void on_panel_event(const deskapp::WebviewWindow& window, const deskapp::WindowEvent& event) {
  if (event.kind() != deskapp::WindowEvent::Kind::kFocused || event.is_focused()) return;
  reshow_guard().note_hidden(util::monotonic_now());
  (void)window.hide();
}

void toggle(const deskapp::App& app, const deskapp::Rect& icon_rect) {
  // The mutex is released before any window work.
  if (screens_locked(app)) return;

  std::optional<deskapp::WebviewWindow> panel = app.get_webview_window(kPanelLabel);
  if (!panel) {
    auto built = build(app);
    if (!built.ok()) {
      tray::show_main(app);
      return;
    }
    panel = std::move(built).value();
  }

  if (auto visible = panel->is_visible(); visible.ok() && visible.value()) {
    (void)panel->hide();
    return;
  }
  if (!reshow_guard().allows_show(util::monotonic_now())) return;

  auto monitors = app.available_monitors();
  std::optional<deskapp::Monitor> primary;
  if (auto p = app.primary_monitor(); p.ok()) primary = p.value();
  const std::vector<deskapp::Monitor> candidates =
      monitors.ok() ? monitors.value() : std::vector<deskapp::Monitor>{};
  if (auto position = place_panel(icon_rect, candidates, primary)) {
    (void)panel->set_position(*position);
  }
  (void)panel->show();
  (void)panel->set_focus();
}

util::Result<void, std::string> tray_panel_action(const deskapp::App& app,
                                                  std::string_view calling_label,
                                                  const engine::SharedCurtainEngine& engine,
                                                  std::string_view action,
                                                  const std::optional<std::string>& page) {
  if (calling_label != kPanelLabel) return util::Err{std::string(kNotFromPanelError)};
  if (action == "open") {
    hide_panel(app);
    tray::show_main(app);
    if (page) (void)app.emit_to(tray::kMainWindowLabel, kOpenPageEvent, deskapp::Json(*page));
    return {};
  }
  if (action == "quit") {
    engine.request_quit(app);
    return {};
  }
  if (action == "close") {
    hide_panel(app);
    return {};
  }
  return util::Err{"unknown tray panel action `" + std::string(action) + "`"};
}

}  // namespace curtain_core::tray_panel
