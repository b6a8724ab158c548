// The GTK 3 + WebKitGTK 4.1 backend on X11: windows are GtkWindows with
// one WebKitWebView each, pages come from the app's own URI scheme, the
// tray icon is an Ayatana AppIndicator, global shortcuts are keybinder
// grabs, and the real desktop feeds macsim (see desktop_feed.h).
//
// The thread that builds the app (and so initialises GTK) must be the one
// that runs it: GTK and WebKit belong to one thread.
#pragma once

#include <memory>
#include <string>

#include "deskapp/backend.h"
#include "gtk_shared.h"

namespace deskapp::gtk {

class AssetScheme;
class DesktopFeed;
class WorkspaceFeed;
class GtkShortcuts;
class SingleInstance;

class GtkBackend final : public Backend, public std::enable_shared_from_this<GtkBackend> {
 public:
  static std::shared_ptr<GtkBackend> create();
  ~GtkBackend() override;

  std::string name() const override { return "gtk"; }
  Status start(BackendHost* host) override;
  void stop() override;
  bool post(std::function<void()> work) override;
  bool is_main_thread() const override;
  void run_loop(std::function<void()> on_ready) override;
  void quit_loop() override;
  Result<std::shared_ptr<WindowPeer>> create_window(const WindowCreate& request) override;
  Result<std::vector<Monitor>> available_monitors() override;
  Result<std::optional<Monitor>> primary_monitor() override;
  Result<std::shared_ptr<TrayPeer>> create_tray(const TrayIconConfig& config) override;
  Status register_shortcut(const Shortcut& shortcut) override;
  Status unregister_shortcut(const Shortcut& shortcut) override;

  // For the GUI tests (main thread).
  const std::shared_ptr<GtkShared>& shared() const { return shared_; }
  DesktopFeed* desktop_feed() const { return feed_.get(); }
  WorkspaceFeed* workspace_feed() const { return workspace_.get(); }
  std::shared_ptr<TrayPeer> tray(const std::string& id) const;

 private:
  GtkBackend();
  Status require_main(const char* what) const;
  void release();

  std::shared_ptr<GtkShared> shared_;
  bool started_ = false;
  std::unique_ptr<SingleInstance> instance_;
  std::unique_ptr<AssetScheme> assets_;
  std::unique_ptr<DesktopFeed> feed_;
  std::unique_ptr<WorkspaceFeed> workspace_;
  std::unique_ptr<GtkShortcuts> shortcuts_;
  std::vector<std::pair<std::string, std::weak_ptr<TrayPeer>>> trays_;  // main thread
};

}  // namespace deskapp::gtk

namespace deskapp::detail {
// The GTK backend as make_default_backend hands it out.
std::shared_ptr<Backend> make_gtk_backend();
}  // namespace deskapp::detail
