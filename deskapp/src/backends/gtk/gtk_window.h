// One web-view window of the GTK backend: a GtkWindow holding one
// WebKitWebView, with the page bridge (window.__DESKAPP__) injected at
// document start and a script-message handler of its own, so that every
// invocation carries this view's label.
//
// GTK is touched on the main thread only. Queries from other threads read a
// copy of the window's state that the GTK signals keep current.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "deskapp/backend.h"
#include "gtk_shared.h"
#include "window_visibility.h"

namespace deskapp::gtk {

class GtkWindowPeer final : public WindowPeer, public std::enable_shared_from_this<GtkWindowPeer> {
 public:
  // Main thread. Refuses a page outside the allowed origins.
  static Result<std::shared_ptr<GtkWindowPeer>> create(const std::shared_ptr<GtkShared>& shared,
                                                       const WindowCreate& request);
  ~GtkWindowPeer() override;

  Status show() override;
  Status hide() override;
  Status minimize() override;
  Status unminimize() override;
  Status set_focus() override;
  Status set_position(Position position) override;
  Status set_size(Size inner_size) override;
  Status set_title(const std::string& title) override;
  Status set_content_protected(bool on) override;
  Status set_ignore_cursor_events(bool ignore) override;
  Status set_always_on_top(bool on) override;
  Status start_dragging() override;
  Status toggle_maximize() override;
  Result<bool> is_visible() override;
  Result<bool> is_minimized() override;
  Result<bool> is_focused() override;
  Result<PhysicalPosition> outer_position() override;
  Result<PhysicalSize> inner_size() override;
  Result<double> scale_factor() override;
  void deliver_event(const std::string& event, const std::string& payload_text) override;
  void destroy() override;

  // ---- main thread ----
  const std::string& label() const { return label_; }
  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  bool kept_above() const { return kept_above_; }
  const std::string& web_process_group() const { return config_.web_process_group; }
  // The page's web process ended and the page is not back yet.
  bool process_gone() const { return process_gone_; }
  // Navigations the origin policy refused so far.
  int refused_navigations() const { return refused_; }
  void run_script(const std::string& script);
  // Where the window is and whether it is shown, for judging what covers it.
  WindowPlace place() const;
  // Tells the page when its window became visible, hidden or covered.
  void report_visibility(PageVisibility visibility);
  // After its web process ended: the page again in a new view, sharing the
  // web process of `related` (none: a new one). Answers the view that now
  // serves the window (`related` when this one is not coming back).
  WebKitWebView* revive(WebKitWebView* related);

 private:
  struct Snapshot {
    bool visible = false;
    bool minimized = false;
    bool focused = false;
    PhysicalPosition position;
    PhysicalSize inner_size;
    double scale = 1;
  };

  GtkWindowPeer(std::shared_ptr<GtkShared> shared, const WindowCreate& request);
  void build(const std::string& url);
  WebKitWebView* new_view(WebKitWebView* related);
  void connect_view_signals();
  void apply_position(Position position);
  void apply_size(Size size);
  Size clamped(Size logical) const;
  void refresh_geometry();
  // Runs `op` on the main thread's window; kNotFound once destroyed.
  template <typename Op>
  Status change(Op op);
  template <typename T, typename Get>
  Result<T> query(Get get) const;
  // The page side (gtk_window_page.cpp).
  void install_bridge();
  void remove_bridge();
  void connect_page_signals();
  void post_script(std::string script, std::uint64_t generation, bool any_generation);
  void handle_message(const std::string& text);
  // A transparent window whose page is gone paints itself opaque until the
  // page shows again, so that what it covers stays covered.
  void set_opaque_cover(bool on);
  void look_for_page();

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_realize(GtkWidget* window, gpointer);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState*, gpointer self);
  static void on_active(GObject*, GParamSpec*, gpointer self);
  static void on_scale(GObject*, GParamSpec*, gpointer self);
  static void on_view_allocate(GtkWidget*, GdkRectangle*, gpointer self);
  static gboolean on_map_changed(GtkWidget*, GdkEvent*, gpointer self);
  static void on_message(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                   gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                  WebKitHitTestResult*, gpointer);
  static gboolean on_permission(WebKitWebView*, WebKitPermissionRequest*, gpointer);
  static void on_process_gone(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  static gboolean on_draw(GtkWidget*, cairo_t*, gpointer self);
  static void on_page_looked(GObject* view, GAsyncResult* result, gpointer data);

  const std::weak_ptr<GtkShared> shared_;
  const std::string label_;
  const WindowConfig config_;
  const macsim::NativeWindowHandle native_;

  // main thread
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  GtkWidget* header_ = nullptr;
  std::uint64_t generation_ = 0;  // documents committed so far
  int refused_ = 0;
  int crashes_ = 0;
  bool opaque_cover_ = false;
  bool revive_pending_ = false;
  bool kept_above_ = false;
  bool process_gone_ = false;
  PageVisibility visibility_ = PageVisibility::kVisible;  // what the page was told
  std::string url_;                                       // the first page

  std::atomic<bool> destroyed_{false};
  mutable std::mutex mutex_;
  Snapshot snapshot_;
};

}  // namespace deskapp::gtk
