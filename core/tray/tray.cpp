#include "core/tray/tray.h"

#include <optional>
#include <string>
#include <utility>

#include "core/engine/shared_curtain_engine.h"

namespace curtain_core::tray {

namespace {

bool is_left_release(const deskapp::TrayIconEvent& event) {
  return event.kind == deskapp::TrayIconEvent::Kind::kClick &&
         event.button == deskapp::MouseButton::kLeft &&
         event.button_state == deskapp::MouseButtonState::kUp;
}

}  // namespace

deskapp::Status build(const deskapp::App& app, std::string_view product_name,
                      IconReleaseAction on_left_release) {
  deskapp::TrayIconBuilder builder{std::string(kTrayId)};
  builder.tooltip(std::string(product_name))
      .show_menu_on_left_click(false)
      .on_menu_event(&handle_menu_event)
      .on_tray_icon_event([on_left_release = std::move(on_left_release)](
                              const deskapp::TrayIcon& icon, const deskapp::TrayIconEvent& event) {
        if (is_left_release(event) && on_left_release) on_left_release(icon.app(), event.rect);
      });
  if (auto image = app.default_window_icon()) builder.icon(*image);
  // The framework keeps the icon under its id; the handle is not needed.
  auto built = builder.build(app);
  if (!built.ok()) return built.error();
  return {};
}

deskapp::Menu menu_for(const native_texts::NativeTexts& texts) {
  deskapp::Menu menu;
  menu.items = {
      deskapp::MenuItem(std::string(kLockNowItem), texts.tray_lock),
      deskapp::MenuItem(std::string(kPreviewItem), texts.tray_preview),
      deskapp::MenuItem(std::string(kShowMainItem), texts.tray_open),
      deskapp::MenuItem(std::string(kQuitItem), texts.tray_quit),
  };
  return menu;
}

deskapp::Status set_texts(const deskapp::App& app, const native_texts::NativeTexts& texts) {
  auto icon = app.tray_by_id(kTrayId);
  if (!icon) return {};
  return icon->set_menu(menu_for(texts));
}

native_texts::TrayTextSetter text_setter(const deskapp::App& app) {
  return [app](const native_texts::NativeTexts& texts) -> util::Result<void, std::string> {
    auto status = set_texts(app, texts);
    if (!status.ok()) return util::Err{status.error().message};
    return {};
  };
}

void show_main(const deskapp::App& app) {
  auto window = app.get_webview_window(kMainWindowLabel);
  if (!window) return;
  (void)window->unminimize();
  (void)window->show();
  (void)window->set_focus();
}

void handle_menu_event(const deskapp::App& app, const deskapp::MenuEvent& event) {
  auto engine = app.state<engine::SharedCurtainEngine>();
  if (event.id == kQuitItem) {
    if (engine) {
      engine->request_quit(app);
    } else {
      app.exit(0);
    }
  } else if (event.id == kLockNowItem) {
    // Replies are dropped: outcomes reach the windows as snapshots.
    if (engine) (void)engine->request_lock(app, std::nullopt, std::nullopt);
  } else if (event.id == kPreviewItem) {
    if (engine) (void)engine->request_lock(app, kPreviewSeconds, std::nullopt);
  } else if (event.id == kShowMainItem) {
    show_main(app);
  }
}

}  // namespace curtain_core::tray
