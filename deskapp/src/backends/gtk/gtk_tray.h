// A tray icon through Ayatana AppIndicator. An indicator has no click of
// its own: every click opens its menu. Its secondary activation (a middle
// click) activates the menu's first item, which stands for the icon itself
// and is delivered as a left click at the pointer's position.
#pragma once

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <memory>
#include <optional>
#include <string>

#include "deskapp/backend.h"
#include "gtk_shared.h"

namespace deskapp::gtk {

class GtkTrayPeer final : public TrayPeer {
 public:
  // Main thread.
  static Result<std::shared_ptr<GtkTrayPeer>> create(const std::shared_ptr<GtkShared>& shared,
                                                     const TrayIconConfig& config);
  ~GtkTrayPeer() override;

  Status set_menu(const std::optional<Menu>& menu) override;
  Status set_tooltip(const std::optional<std::string>& tooltip) override;
  Status set_icon(const std::optional<Image>& icon) override;
  Status set_show_menu_on_left_click(bool on) override;
  void destroy() override;

  // ---- main thread ----
  GtkMenu* menu() const { return menu_; }
  // The item that stands for the icon (the secondary activation's target).
  GtkWidget* icon_item() const { return icon_item_; }
  // The private folder of the icon pictures (removed with the icon).
  const std::string& icon_folder() const { return icon_folder_; }
  // The item of the app's menu with that id, or null.
  GtkWidget* item(const std::string& id) const;
  // What secondary activation and the icon item do: a left click at the
  // pointer.
  void click_at_pointer();

 private:
  GtkTrayPeer(std::shared_ptr<GtkShared> shared, TrayIconConfig config);
  Status start();
  void rebuild_menu();
  Status write_icon(const Image& icon);
  void remove_icon_files();
  static void on_icon_item(GtkMenuItem*, gpointer self);
  static void on_item(GtkMenuItem* item, gpointer self);

  std::weak_ptr<GtkShared> shared_;
  TrayIconConfig config_;
  AppIndicator* indicator_ = nullptr;
  GtkMenu* menu_ = nullptr;
  GtkWidget* icon_item_ = nullptr;
  std::string icon_folder_;  // private folder of the icon pictures
  std::string icon_file_;
  unsigned icon_serial_ = 0;
  bool destroyed_ = false;
};

}  // namespace deskapp::gtk
