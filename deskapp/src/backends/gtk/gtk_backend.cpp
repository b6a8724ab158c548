#include "gtk_backend.h"

#include <gtk/gtk.h>

#include <cstdlib>

#include "asset_scheme.h"
#include "desktop_feed.h"
#include "gtk_shortcuts.h"
#include "gtk_tray.h"
#include "gtk_window.h"
#include "page_context.h"
#include "single_instance.h"
#include "workspace_feed.h"

namespace deskapp::gtk {
namespace {

bool env_on(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' && std::string(value) != "0";
}

GdkPixbuf* pixbuf_of(const Image& image) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GdkPixbuf* pixbuf = nullptr;
  if (gdk_pixbuf_loader_write(loader, image.bytes.data(), image.bytes.size(), nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    if (pixbuf != nullptr) g_object_ref(pixbuf);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
  return pixbuf;
}

}  // namespace

GtkBackend::GtkBackend() : shared_(std::make_shared<GtkShared>()) {}

std::shared_ptr<GtkBackend> GtkBackend::create() {
  return std::shared_ptr<GtkBackend>(new GtkBackend());
}

GtkBackend::~GtkBackend() {
  release();
}

Status GtkBackend::start(BackendHost* host) {
  if (started_) return make_error(ErrorCode::kFailed, "this GTK backend already serves an app");
  // Windows are placed where the app says: X11 only (Wayland forbids it;
  // a Wayland session runs us through XWayland). The variable goes to the
  // web processes too, and overrides a GDK_BACKEND the session set.
  g_setenv("GDK_BACKEND", "x11", TRUE);
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = std::getenv("DISPLAY");
    return make_error(ErrorCode::kFailed, std::string("GTK cannot open the X display \"") +
                                              (display != nullptr ? display : "") + "\"");
  }
  const Context& context = host->context();
  if (!context.package.identifier.empty()) {
    std::weak_ptr<GtkShared> weak = shared_;
    auto claimed =
        SingleInstance::claim(context.package.identifier, context.package.product_name, [weak] {
          if (auto shared = weak.lock())
            shared->post_host([](BackendHost& h) { h.reopen_requested(); });
        });
    if (!claimed.ok()) return claimed.error();
    instance_ = std::move(claimed).value();
  }
  shared_->policy = OriginPolicy(context.dev_url);
  shared_->tray_prefix = context.package.identifier;
  // The name is the process's, set once by the first app.
  static bool named = false;
  if (!named && !context.package.product_name.empty()) {
    g_set_application_name(context.package.product_name.c_str());
    named = true;
  }
  if (context.default_window_icon) {
    if (GdkPixbuf* icon = pixbuf_of(*context.default_window_icon)) {
      gtk_window_set_default_icon(icon);
      g_object_unref(icon);
    }
  }

  // Nothing of the pages is kept on disk: their state lives in the app.
  keep_big_blocks_mapped();
  shared_->web_context = new_page_context();
  webkit_web_context_set_sandbox_enabled(shared_->web_context, TRUE);
  webkit_web_context_set_cache_model(shared_->web_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  shared_->web_settings = webkit_settings_new_with_settings(
      "enable-developer-extras", env_on("DESKAPP_DEVTOOLS"),
      "enable-write-console-messages-to-stdout", env_on("DESKAPP_WEB_CONSOLE"),
      "javascript-can-open-windows-automatically", FALSE, "enable-back-forward-navigation-gestures",
      FALSE, nullptr);
  std::weak_ptr<GtkShared> weak = shared_;
  assets_ = std::make_unique<AssetScheme>(
      [weak](WebKitWebView* view, const std::string& path) -> Result<ServedAsset> {
        auto shared = weak.lock();
        BackendHost* current = shared ? shared->host() : nullptr;
        if (current == nullptr) return make_error(ErrorCode::kNotRunning, "the app has ended");
        auto peer = shared->peer_for(view);
        return current->asset_requested(peer ? peer->label() : std::string(), path);
      });
  assets_->install(shared_->web_context);

  shared_->set_host(host);
  feed_ = std::make_unique<DesktopFeed>(shared_);
  workspace_ = std::make_unique<WorkspaceFeed>(shared_);
  shortcuts_ = std::make_unique<GtkShortcuts>(shared_);
  started_ = true;
  return {};
}

void GtkBackend::stop() {
  release();
}

void GtkBackend::release() {
  shortcuts_.reset();
  workspace_.reset();
  feed_.reset();
  instance_.reset();
  if (shared_->web_settings != nullptr) {
    g_object_unref(shared_->web_settings);
    shared_->web_settings = nullptr;
  }
  if (shared_->web_context != nullptr) {
    g_object_unref(shared_->web_context);
    shared_->web_context = nullptr;
  }
  assets_.reset();  // after the context that calls it
  shared_->set_host(nullptr);
}

bool GtkBackend::post(std::function<void()> work) {
  return shared_->loop.post(std::move(work));
}

bool GtkBackend::is_main_thread() const {
  return shared_->loop.is_main_thread();
}

void GtkBackend::run_loop(std::function<void()> on_ready) {
  shared_->loop.run(on_ready);
}

void GtkBackend::quit_loop() {
  shared_->loop.quit();
}

Status GtkBackend::require_main(const char* what) const {
  if (!started_) return make_error(ErrorCode::kNotRunning, "the GTK backend has not started");
  if (!is_main_thread()) {
    return make_error(ErrorCode::kWrongThread, std::string(what) + " runs on the main thread only");
  }
  return {};
}

Result<std::shared_ptr<WindowPeer>> GtkBackend::create_window(const WindowCreate& request) {
  if (auto status = require_main("creating a window"); !status.ok()) return status.error();
  auto peer = GtkWindowPeer::create(shared_, request);
  if (!peer.ok()) return peer.error();
  return std::shared_ptr<WindowPeer>(std::move(peer).value());
}

Result<std::vector<Monitor>> GtkBackend::available_monitors() {
  return shared_->layout().monitors;
}

Result<std::optional<Monitor>> GtkBackend::primary_monitor() {
  DesktopLayout layout = shared_->layout();
  if (!layout.primary || *layout.primary >= layout.monitors.size()) return std::optional<Monitor>();
  return std::optional<Monitor>(layout.monitors[*layout.primary]);
}

Result<std::shared_ptr<TrayPeer>> GtkBackend::create_tray(const TrayIconConfig& config) {
  if (auto status = require_main("creating a tray icon"); !status.ok()) return status.error();
  auto peer = GtkTrayPeer::create(shared_, config);
  if (!peer.ok()) return peer.error();
  std::shared_ptr<TrayPeer> tray = std::move(peer).value();
  std::erase_if(trays_, [](const auto& entry) { return entry.second.expired(); });
  trays_.emplace_back(config.id, tray);
  return tray;
}

std::shared_ptr<TrayPeer> GtkBackend::tray(const std::string& id) const {
  for (const auto& [tray_id, weak] : trays_) {
    if (tray_id == id) {
      if (auto tray = weak.lock()) return tray;
    }
  }
  return nullptr;
}

Status GtkBackend::register_shortcut(const Shortcut& shortcut) {
  if (auto status = require_main("registering a shortcut"); !status.ok()) return status;
  return shortcuts_->grab(shortcut);
}

Status GtkBackend::unregister_shortcut(const Shortcut& shortcut) {
  if (auto status = require_main("unregistering a shortcut"); !status.ok()) return status;
  return shortcuts_->release(shortcut);
}

}  // namespace deskapp::gtk

namespace deskapp::detail {
std::shared_ptr<Backend> make_gtk_backend() {
  return gtk::GtkBackend::create();
}
}  // namespace deskapp::detail
