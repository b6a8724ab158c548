// The page side of a window: the bridge (window.__DESKAPP__ and its
// message handler), replies and events as scripts, and what a page may open.
#include "deskapp/page.h"
#include "gtk_window.h"

#include <memory>

namespace deskapp::gtk {
namespace {

constexpr const char* kHandler = "deskapp";
constexpr const char* kTransport =
    "function (m) { window.webkit.messageHandlers.deskapp.postMessage(m); }";
constexpr int kCrashReloads = 3;

}  // namespace

// ---- the bridge --------------------------------------------------------------

void GtkWindowPeer::install_bridge() {
  std::string bridge = page_bridge_script(label_, kTransport);
  WebKitUserScript* script =
      webkit_user_script_new(bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, script);
  webkit_user_script_unref(script);
  // This view's own handler: whatever a message says, it comes from here.
  g_signal_connect(content_, "script-message-received::deskapp", G_CALLBACK(&on_message), this);
  webkit_user_content_manager_register_script_message_handler(content_, kHandler);
}

void GtkWindowPeer::remove_bridge() {
  webkit_user_content_manager_unregister_script_message_handler(content_, kHandler);
  webkit_user_content_manager_remove_all_scripts(content_);
}

void GtkWindowPeer::connect_page_signals() {
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&on_decide_policy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(&on_load_changed), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(&on_context_menu), this);
  g_signal_connect(view_, "permission-request", G_CALLBACK(&on_permission), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&on_process_gone), this);
}

// ---- scripts -----------------------------------------------------------------

void GtkWindowPeer::run_script(const std::string& script) {
  if (destroyed_ || view_ == nullptr) return;
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void GtkWindowPeer::post_script(std::string script, std::uint64_t generation, bool any_generation) {
  auto shared = shared_.lock();
  if (!shared) return;
  std::weak_ptr<GtkWindowPeer> weak = weak_from_this();
  shared->loop.post([weak, script = std::move(script), generation, any_generation] {
    auto self = weak.lock();
    if (!self || self->destroyed_) return;
    // A reply belongs to the document that asked; a page loaded since then
    // numbers its calls anew.
    if (!any_generation && generation != self->generation_) return;
    self->run_script(script);
  });
}

void GtkWindowPeer::deliver_event(const std::string& event, const std::string& payload_text) {
  if (destroyed_) return;
  post_script(page_event_script(event, payload_text), 0, true);
}

void GtkWindowPeer::handle_message(const std::string& text) {
  auto shared = shared_.lock();
  if (!shared || destroyed_) return;
  // Only the app's own documents get an answer.
  const gchar* uri = webkit_web_view_get_uri(view_);
  if (uri == nullptr || !shared->policy.allows(uri)) return;
  auto message = parse_page_message(text);
  if (!message.ok()) {
    g_warning("deskapp: the window \"%s\" sent an unreadable message: %s", label_.c_str(),
              message.error().message.c_str());
    return;
  }
  std::weak_ptr<GtkWindowPeer> weak = weak_from_this();
  const std::uint64_t id = message.value().id;
  const std::uint64_t generation = generation_;
  PageInvoke call;
  call.command = std::move(message.value().command);
  call.args_text = std::move(message.value().args_text);
  call.reply = [weak, id, generation](bool ok, const std::string& json_text) {
    if (auto self = weak.lock())
      self->post_script(page_reply_script(id, ok, json_text), generation, false);
  };
  shared->post_host([label = label_, call = std::move(call)](BackendHost& host) mutable {
    host.page_invoked(label, std::move(call));
  });
}

// ---- page signals ------------------------------------------------------------

void GtkWindowPeer::on_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                               gpointer self) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (value == nullptr || !jsc_value_is_string(value)) return;
  gchar* text = jsc_value_to_string(value);
  static_cast<GtkWindowPeer*>(self)->handle_message(text);
  g_free(text);
}

gboolean GtkWindowPeer::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                         WebKitPolicyDecisionType type, gpointer self) {
  auto* peer = static_cast<GtkWindowPeer*>(self);
  auto shared = peer->shared_.lock();
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (shared && uri != nullptr && shared->policy.allows(uri)) {
        webkit_policy_decision_use(decision);
      } else {
        ++peer->refused_;
        g_message("deskapp: the window \"%s\" may not open %s", peer->label_.c_str(),
                  uri != nullptr ? uri : "(no address)");
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      // Every window is the app's to open.
      ++peer->refused_;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      // What a view cannot show is not downloaded either.
      if (!webkit_response_policy_decision_is_mime_type_supported(
              WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

void GtkWindowPeer::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* peer = static_cast<GtkWindowPeer*>(self);
  if (event == WEBKIT_LOAD_COMMITTED) ++peer->generation_;
  if (event != WEBKIT_LOAD_FINISHED) return;
  // A new document starts out visible.
  if (peer->visibility_ != PageVisibility::kVisible) {
    peer->run_script(page_visibility_script(peer->visibility_));
  }
  if (peer->opaque_cover_) {
    peer->look_for_page();  // it counts as loaded once it shows
  } else if (auto shared = peer->shared_.lock()) {
    shared->view_loaded(peer);
  }
}

gboolean GtkWindowPeer::on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                        WebKitHitTestResult*, gpointer) {
  return TRUE;  // no browser menu over the app's pages
}

gboolean GtkWindowPeer::on_permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

void GtkWindowPeer::on_process_gone(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                    gpointer self) {
  auto* peer = static_cast<GtkWindowPeer*>(self);
  g_warning("deskapp: the web process of the window \"%s\" ended (reason %d)", peer->label_.c_str(),
            static_cast<int>(reason));
  peer->process_gone_ = true;
  if (peer->config_.transparent) peer->set_opaque_cover(true);
  // A crashed page comes back a few times; a page that keeps crashing stays blank.
  if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API && peer->crashes_ < kCrashReloads) {
    ++peer->crashes_;
    peer->revive_pending_ = true;
  }
  if (auto shared = peer->shared_.lock()) shared->web_process_ended(peer->label_);
}

// ---- the opaque cover --------------------------------------------------------

namespace {

// Resolves true once something is drawn in the middle of the page and two
// frames have gone by.
constexpr const char* kPageShown = R"JS(
  const hit = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
  if (!hit || hit === document.documentElement || hit === document.body) return false;
  await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
  return true;
)JS";
constexpr guint kLookAgainMs = 50;

struct PageLook {
  std::weak_ptr<GtkWindowPeer> peer;
  std::uint64_t generation;
};

}  // namespace

void GtkWindowPeer::set_opaque_cover(bool on) {
  if (opaque_cover_ == on || window_ == nullptr) return;
  opaque_cover_ = on;
  gtk_widget_queue_draw(GTK_WIDGET(window_));
}

gboolean GtkWindowPeer::on_draw(GtkWidget*, cairo_t* cr, gpointer self) {
  if (static_cast<GtkWindowPeer*>(self)->opaque_cover_) {
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
  }
  return FALSE;  // the page draws over it
}

void GtkWindowPeer::look_for_page() {
  if (destroyed_ || view_ == nullptr) return;
  auto* look = new PageLook{weak_from_this(), generation_};
  webkit_web_view_call_async_javascript_function(view_, kPageShown, -1, nullptr, nullptr, nullptr,
                                                 nullptr, &on_page_looked, look);
}

void GtkWindowPeer::on_page_looked(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PageLook> look(static_cast<PageLook*>(data));
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  const bool shown = value != nullptr && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
  if (value != nullptr) g_object_unref(value);
  if (error != nullptr) g_error_free(error);
  auto self = look->peer.lock();
  // A document loaded since then looks for itself.
  if (!self || self->destroyed_ || !self->opaque_cover_ || self->generation_ != look->generation)
    return;
  if (shown) {
    self->set_opaque_cover(false);
    if (auto shared = self->shared_.lock()) shared->view_loaded(self.get());
    return;
  }
  g_timeout_add(
      kLookAgainMs,
      [](gpointer data) -> gboolean {
        std::unique_ptr<PageLook> again(static_cast<PageLook*>(data));
        auto peer = again->peer.lock();
        if (peer && peer->opaque_cover_ && peer->generation_ == again->generation)
          peer->look_for_page();
        return G_SOURCE_REMOVE;
      },
      look.release());
}

}  // namespace deskapp::gtk
