// What the parts of the GTK backend share: the loop, the host, the web
// context, the desktop's layout and the open windows. Members marked "main
// thread" are touched there only; the rest is safe from any thread.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "deskapp/backend.h"
#include "desktop_layout.h"
#include "gtk_loop.h"
#include "origin_policy.h"

namespace deskapp::gtk {

class GtkWindowPeer;

class GtkShared {
 public:
  GtkLoop loop;

  void set_host(BackendHost* host);
  BackendHost* host() const;
  // Queues a call of the host to the main loop, so that the host sees what
  // GTK reports as a later event, never from inside a GTK signal. Dropped
  // when the backend has stopped by then.
  void post_host(std::function<void(BackendHost&)> call);

  void set_layout(DesktopLayout layout);
  DesktopLayout layout() const;

  // ---- main thread ----
  WebKitWebContext* web_context = nullptr;
  WebKitSettings* web_settings = nullptr;
  OriginPolicy policy;
  std::string tray_prefix;  // the indicator ids' prefix: the app's identifier

  void add_peer(const std::shared_ptr<GtkWindowPeer>& peer);
  void remove_peer(const GtkWindowPeer* peer);
  std::shared_ptr<GtkWindowPeer> peer_for(WebKitWebView* view) const;
  std::shared_ptr<GtkWindowPeer> peer_labelled(std::string_view label) const;
  // A view of an open window of the web-process group `group`, for a new
  // view to share its web process; null when there is none.
  WebKitWebView* related_view(std::string_view group) const;
  // The web process behind the view `label` ended: on a later turn every
  // view that reported it meanwhile comes back, in one new web process, and
  // the host hears of them once.
  void web_process_ended(const std::string& label);
  // Something that decides whether a window can be seen changed (shown,
  // hidden, moved, minimised, kept above, opened, closed): on a later turn
  // every page hears whether its window is visible, hidden or covered.
  void windows_moved();
  // A view finished loading its page (one that covers what is under it:
  // its page shows).
  void view_loaded(const GtkWindowPeer* peer);

 private:
  mutable std::mutex mutex_;
  BackendHost* host_ = nullptr;
  DesktopLayout layout_;
  std::vector<std::weak_ptr<GtkWindowPeer>> peers_;  // main thread
  void revive(const std::vector<std::string>& labels);
  void report_visibility();
  bool visibility_pending_ = false;  // main thread
  void revive_waiting();

  std::vector<std::string> ended_views_;               // main thread
  std::weak_ptr<GtkWindowPeer> leader_;                // the first view back, loading
  std::vector<std::weak_ptr<GtkWindowPeer>> waiting_;  // views to come back after it
};

}  // namespace deskapp::gtk
