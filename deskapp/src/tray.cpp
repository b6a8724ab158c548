#include "deskapp/tray.h"

#include <set>

#include "app_core.h"
#include "deskapp/app.h"

namespace deskapp {

std::optional<std::string> menu_problem(const Menu& menu) {
  std::set<std::string> ids;
  for (const auto& item : menu.items) {
    if (item.id.empty()) return "a menu item has an empty id";
    if (!ids.insert(item.id).second) return "the menu item id \"" + item.id + "\" is used twice";
  }
  return std::nullopt;
}

App TrayIcon::app() const {
  auto core = core_.lock();
  return core ? core->handle() : App();
}

namespace {

Status change(const std::weak_ptr<detail::AppCore>& weak, const std::string& id,
              const std::function<Status(TrayPeer&, TrayIconConfig&)>& op) {
  auto core = weak.lock();
  if (!core) return make_error(ErrorCode::kNotRunning, "the app has ended");
  return core->change_tray(id, op);
}

}  // namespace

Status TrayIcon::set_menu(std::optional<Menu> menu) const {
  if (menu) {
    if (auto problem = menu_problem(*menu))
      return make_error(ErrorCode::kInvalidArgument, *problem);
  }
  return change(core_, id_, [&](TrayPeer& peer, TrayIconConfig& config) {
    Status status = peer.set_menu(menu);
    if (status.ok()) config.menu = menu;
    return status;
  });
}

Status TrayIcon::set_tooltip(std::optional<std::string> tooltip) const {
  return change(core_, id_, [&](TrayPeer& peer, TrayIconConfig& config) {
    Status status = peer.set_tooltip(tooltip);
    if (status.ok()) config.tooltip = tooltip;
    return status;
  });
}

Status TrayIcon::set_icon(std::optional<Image> icon) const {
  return change(core_, id_, [&](TrayPeer& peer, TrayIconConfig& config) {
    Status status = peer.set_icon(icon);
    if (status.ok()) config.icon = icon;
    return status;
  });
}

Status TrayIcon::set_show_menu_on_left_click(bool on) const {
  return change(core_, id_, [&](TrayPeer& peer, TrayIconConfig& config) {
    Status status = peer.set_show_menu_on_left_click(on);
    if (status.ok()) config.show_menu_on_left_click = on;
    return status;
  });
}

TrayIconBuilder::TrayIconBuilder(std::string id) {
  config_.id = std::move(id);
}

TrayIconBuilder& TrayIconBuilder::tooltip(std::string tooltip) {
  config_.tooltip = std::move(tooltip);
  return *this;
}
TrayIconBuilder& TrayIconBuilder::icon(Image icon) {
  config_.icon = std::move(icon);
  return *this;
}
TrayIconBuilder& TrayIconBuilder::menu(Menu menu) {
  config_.menu = std::move(menu);
  return *this;
}
TrayIconBuilder& TrayIconBuilder::show_menu_on_left_click(bool on) {
  config_.show_menu_on_left_click = on;
  return *this;
}
TrayIconBuilder& TrayIconBuilder::on_menu_event(MenuEventHandler handler) {
  menu_handler_ = std::move(handler);
  return *this;
}
TrayIconBuilder& TrayIconBuilder::on_tray_icon_event(TrayIconEventHandler handler) {
  icon_handler_ = std::move(handler);
  return *this;
}

Result<TrayIcon> TrayIconBuilder::build(const App& app) {
  if (!app.core_) return make_error(ErrorCode::kNotRunning, "the app handle is empty");
  return app.core_->build_tray(config_, menu_handler_, icon_handler_);
}

}  // namespace deskapp
