// Tray (menu-bar) icons with their menus. Building and changing an icon run
// on the main thread only; lookup works from any thread. Handlers run on the
// main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "deskapp/context.h"
#include "deskapp/geometry.h"
#include "deskapp/result.h"

namespace deskapp {

class App;
namespace detail {
class AppCore;
}

struct MenuItem {
  MenuItem() = default;
  MenuItem(std::string id, std::string text, bool enabled = true,
           std::optional<std::string> accelerator = std::nullopt)
      : id(std::move(id)),
        text(std::move(text)),
        enabled(enabled),
        accelerator(std::move(accelerator)) {}

  std::string id;  // non-empty, unique within its menu
  std::string text;
  bool enabled = true;
  std::optional<std::string> accelerator;  // shown next to the text only
};

struct Menu {
  std::vector<MenuItem> items;
};

// Error text of an invalid menu (empty or repeated id), or none.
std::optional<std::string> menu_problem(const Menu& menu);

enum class MouseButton { kLeft, kRight, kMiddle };
enum class MouseButtonState { kUp, kDown };

struct TrayIconEvent {
  enum class Kind { kClick, kDoubleClick, kEnter, kMove, kLeave };

  Kind kind = Kind::kClick;
  std::string id;                             // the icon's id
  Position position{0, 0, Units::kPhysical};  // the pointer
  Rect rect;                                  // the icon, in the units the system reports
  MouseButton button = MouseButton::kLeft;    // kClick and kDoubleClick
  MouseButtonState button_state = MouseButtonState::kUp;  // kClick
};

struct MenuEvent {
  std::string id;  // the chosen item's id
};

class TrayIcon;
using MenuEventHandler = std::function<void(const App&, const MenuEvent&)>;
using TrayIconEventHandler = std::function<void(const TrayIcon&, const TrayIconEvent&)>;

struct TrayIconConfig {
  std::string id;
  std::optional<std::string> tooltip;
  std::optional<Image> icon;
  std::optional<Menu> menu;
  bool show_menu_on_left_click = true;  // the menu opens on a right click in any case
};

// A cheap copyable handle on one tray icon; the app keeps the icon
// registered under its id until the app ends.
class TrayIcon {
 public:
  const std::string& id() const { return id_; }
  App app() const;

  // Replaces the menu (none: no menu). An invalid menu is refused and the
  // previous one stays.
  Status set_menu(std::optional<Menu> menu) const;
  Status set_tooltip(std::optional<std::string> tooltip) const;
  Status set_icon(std::optional<Image> icon) const;
  Status set_show_menu_on_left_click(bool on) const;

 private:
  friend class detail::AppCore;
  TrayIcon(std::weak_ptr<detail::AppCore> core, std::string id)
      : core_(std::move(core)), id_(std::move(id)) {}
  std::weak_ptr<detail::AppCore> core_;
  std::string id_;
};

class TrayIconBuilder {
 public:
  explicit TrayIconBuilder(std::string id);

  TrayIconBuilder& tooltip(std::string tooltip);
  TrayIconBuilder& icon(Image icon);
  TrayIconBuilder& menu(Menu menu);
  TrayIconBuilder& show_menu_on_left_click(bool on);
  // Events of the items of this icon's menu.
  TrayIconBuilder& on_menu_event(MenuEventHandler handler);
  // Clicks, double clicks, enter, move and leave over the icon.
  TrayIconBuilder& on_tray_icon_event(TrayIconEventHandler handler);

  const TrayIconConfig& config() const { return config_; }
  Result<TrayIcon> build(const App& app);

 private:
  TrayIconConfig config_;
  MenuEventHandler menu_handler_;
  TrayIconEventHandler icon_handler_;
};

}  // namespace deskapp
