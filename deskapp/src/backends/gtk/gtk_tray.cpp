#include "gtk_tray.h"

#include <glib/gstdio.h>

#include <cmath>

namespace deskapp::gtk {
namespace {

constexpr const char* kFallbackIcon = "application-x-executable";
constexpr const char* kItemKey = "deskapp-item-id";

std::string indicator_id(const std::string& prefix, const std::string& id) {
  std::string out = prefix.empty() ? "deskapp" : prefix;
  out += "-" + id;
  for (char& c : out) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_';
    if (!plain) c = '_';
  }
  return out;
}

const char* extension_for(const std::string& mime) {
  if (mime == "image/svg+xml") return ".svg";
  if (mime == "image/jpeg") return ".jpg";
  return ".png";
}

// A private folder for the icon pictures: in the user's runtime folder
// when there is one (it goes with the session), else in the temporary
// folder.
Result<std::string> make_icon_folder() {
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0' && g_file_test(runtime, G_FILE_TEST_IS_DIR)) {
    gchar* tmpl = g_build_filename(runtime, "deskapp-tray-XXXXXX", nullptr);
    gchar* made = g_mkdtemp_full(tmpl, 0700);
    std::string path = made != nullptr ? made : "";
    g_free(tmpl);
    if (!path.empty()) return path;
  }
  GError* error = nullptr;
  gchar* folder = g_dir_make_tmp("deskapp-tray-XXXXXX", &error);
  if (folder == nullptr) {
    std::string message = error != nullptr ? error->message : "unknown error";
    g_clear_error(&error);
    return make_error(ErrorCode::kFailed, "no folder for the tray icon: " + message);
  }
  std::string path = folder;
  g_free(folder);
  return path;
}

}  // namespace

GtkTrayPeer::GtkTrayPeer(std::shared_ptr<GtkShared> shared, TrayIconConfig config)
    : shared_(shared), config_(std::move(config)) {}

Result<std::shared_ptr<GtkTrayPeer>> GtkTrayPeer::create(const std::shared_ptr<GtkShared>& shared,
                                                         const TrayIconConfig& config) {
  auto peer = std::shared_ptr<GtkTrayPeer>(new GtkTrayPeer(shared, config));
  if (auto status = peer->start(); !status.ok()) return status.error();
  return peer;
}

Status GtkTrayPeer::start() {
  auto shared = shared_.lock();
  if (!shared) return make_error(ErrorCode::kNotRunning, "the backend has stopped");
  auto folder = make_icon_folder();
  if (!folder.ok()) return folder.error();
  icon_folder_ = std::move(folder).value();

  indicator_ = app_indicator_new(indicator_id(shared->tray_prefix, config_.id).c_str(),
                                 kFallbackIcon, APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  app_indicator_set_icon_theme_path(indicator_, icon_folder_.c_str());
  if (config_.icon) {
    if (auto status = write_icon(*config_.icon); !status.ok()) {
      destroy();
      return status;
    }
  }
  app_indicator_set_title(indicator_, config_.tooltip.value_or(config_.id).c_str());
  rebuild_menu();
  app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
  return {};
}

GtkTrayPeer::~GtkTrayPeer() {
  destroy();
}

void GtkTrayPeer::destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  if (indicator_ != nullptr) {
    app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_PASSIVE);
    g_object_unref(indicator_);
    indicator_ = nullptr;
  }
  if (menu_ != nullptr) {
    gtk_widget_destroy(GTK_WIDGET(menu_));
    g_object_unref(menu_);
    menu_ = nullptr;
    icon_item_ = nullptr;
  }
  remove_icon_files();
  if (!icon_folder_.empty()) g_rmdir(icon_folder_.c_str());
}

void GtkTrayPeer::remove_icon_files() {
  if (!icon_file_.empty()) g_unlink(icon_file_.c_str());
  icon_file_.clear();
}

Status GtkTrayPeer::write_icon(const Image& icon) {
  // An indicator names its picture; a new name per picture, since hosts
  // keep pictures by name.
  std::string name = "icon-" + std::to_string(++icon_serial_);
  std::string path = icon_folder_ + "/" + name + extension_for(icon.mime);
  GError* error = nullptr;
  if (!g_file_set_contents(path.c_str(), reinterpret_cast<const gchar*>(icon.bytes.data()),
                           static_cast<gssize>(icon.bytes.size()), &error)) {
    std::string message = error != nullptr ? error->message : "unknown error";
    g_clear_error(&error);
    return make_error(ErrorCode::kFailed, "the tray icon could not be written: " + message);
  }
  std::string old = icon_file_;
  icon_file_ = path;
  app_indicator_set_icon_full(indicator_, name.c_str(),
                              config_.tooltip.value_or(config_.id).c_str());
  if (!old.empty()) g_unlink(old.c_str());
  return {};
}

void GtkTrayPeer::rebuild_menu() {
  GtkWidget* menu = gtk_menu_new();
  g_object_ref_sink(menu);
  // An indicator shows nothing without a menu, and its secondary activation
  // needs a visible item: the first item stands for the icon.
  icon_item_ = gtk_menu_item_new_with_label(config_.tooltip.value_or(config_.id).c_str());
  g_signal_connect(icon_item_, "activate", G_CALLBACK(&on_icon_item), this);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), icon_item_);
  if (config_.menu && !config_.menu->items.empty()) {
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
    for (const auto& entry : config_.menu->items) {
      std::string text = entry.text;
      if (entry.accelerator) text += "    " + *entry.accelerator;
      GtkWidget* item = gtk_menu_item_new_with_label(text.c_str());
      gtk_widget_set_sensitive(item, entry.enabled);
      g_object_set_data_full(G_OBJECT(item), kItemKey, g_strdup(entry.id.c_str()), g_free);
      g_signal_connect(item, "activate", G_CALLBACK(&on_item), this);
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
  }
  gtk_widget_show_all(menu);
  // The indicator lets go of the old item before the old menu goes.
  app_indicator_set_secondary_activate_target(indicator_, nullptr);
  app_indicator_set_menu(indicator_, GTK_MENU(menu));
  app_indicator_set_secondary_activate_target(indicator_, icon_item_);
  if (menu_ != nullptr) {
    gtk_widget_destroy(GTK_WIDGET(menu_));
    g_object_unref(menu_);
  }
  menu_ = GTK_MENU(menu);
}

GtkWidget* GtkTrayPeer::item(const std::string& id) const {
  if (menu_ == nullptr) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu_));
  GtkWidget* found = nullptr;
  for (GList* it = children; it != nullptr; it = it->next) {
    auto* item_id = static_cast<const char*>(g_object_get_data(G_OBJECT(it->data), kItemKey));
    if (item_id != nullptr && id == item_id) found = GTK_WIDGET(it->data);
  }
  g_list_free(children);
  return found;
}

Status GtkTrayPeer::set_menu(const std::optional<Menu>& menu) {
  if (destroyed_) return make_error(ErrorCode::kNotFound, "the tray icon is gone");
  config_.menu = menu;
  rebuild_menu();
  return {};
}

Status GtkTrayPeer::set_tooltip(const std::optional<std::string>& tooltip) {
  if (destroyed_) return make_error(ErrorCode::kNotFound, "the tray icon is gone");
  config_.tooltip = tooltip;
  app_indicator_set_title(indicator_, config_.tooltip.value_or(config_.id).c_str());
  gtk_menu_item_set_label(GTK_MENU_ITEM(icon_item_), config_.tooltip.value_or(config_.id).c_str());
  return {};
}

Status GtkTrayPeer::set_icon(const std::optional<Image>& icon) {
  if (destroyed_) return make_error(ErrorCode::kNotFound, "the tray icon is gone");
  if (icon) return write_icon(*icon);
  app_indicator_set_icon_full(indicator_, kFallbackIcon, config_.id.c_str());
  remove_icon_files();
  return {};
}

Status GtkTrayPeer::set_show_menu_on_left_click(bool on) {
  if (destroyed_) return make_error(ErrorCode::kNotFound, "the tray icon is gone");
  // Kept for the record: an indicator opens its menu on every click.
  config_.show_menu_on_left_click = on;
  return {};
}

void GtkTrayPeer::click_at_pointer() {
  auto shared = shared_.lock();
  if (!shared || destroyed_) return;
  GdkDisplay* display = gdk_display_get_default();
  GdkDevice* pointer =
      display != nullptr ? gdk_seat_get_pointer(gdk_display_get_default_seat(display)) : nullptr;
  if (pointer == nullptr) return;
  int x = 0, y = 0;
  GdkScreen* screen = nullptr;
  gdk_device_get_position(pointer, &screen, &x, &y);
  DesktopLayout layout = shared->layout();
  macsim::Point global = layout.from_root(x, y);
  // X11 has one scale for the whole screen.
  double scale = layout.monitors.empty() ? 1 : layout.monitors.front().scale_factor;
  // The icon's place is unknown: a point-sized icon under the pointer.
  TrayIconEvent event;
  event.kind = TrayIconEvent::Kind::kClick;
  event.id = config_.id;
  event.position = physical_position(std::round(global.x * scale), std::round(global.y * scale));
  event.rect = Rect{event.position, physical_size(0, 0)};
  event.button = MouseButton::kLeft;
  event.button_state = MouseButtonState::kDown;
  TrayIconEvent release = event;
  release.button_state = MouseButtonState::kUp;
  shared->post_host([event](BackendHost& host) { host.tray_icon_event(event); });
  shared->post_host([release](BackendHost& host) { host.tray_icon_event(release); });
}

void GtkTrayPeer::on_icon_item(GtkMenuItem*, gpointer self) {
  static_cast<GtkTrayPeer*>(self)->click_at_pointer();
}

void GtkTrayPeer::on_item(GtkMenuItem* item, gpointer self) {
  auto* peer = static_cast<GtkTrayPeer*>(self);
  auto shared = peer->shared_.lock();
  auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kItemKey));
  if (!shared || id == nullptr) return;
  shared->post_host([tray = peer->config_.id, item_id = std::string(id)](BackendHost& host) {
    host.menu_item_selected(tray, item_id);
  });
}

}  // namespace deskapp::gtk
