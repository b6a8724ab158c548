/* The bare GTK 3 + WebKitGTK program the memory benchmark measures the app
 * against: the app's windows (a main window, a hidden panel, and on SIGUSR1
 * a full-screen shield) showing the web build from a URI scheme of its own,
 * every view related to the first so that all share one web process.
 *
 *   bare_webkit WEB_DIST_FOLDER [hidden]
 *
 * With "hidden" the main window is built but never shown, as the app's main
 * window after the user closed it. */
#include <gio/gio.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static const char* dist;
static WebKitWebView* first;

static void serve(WebKitURISchemeRequest* request, gpointer unused) {
  (void)unused;
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (path == NULL || g_strcmp0(path, "/") == 0) path = "/index.html";
  char* file = g_build_filename(dist, path, NULL);
  GFile* handle = g_file_new_for_path(file);
  GError* error = NULL;
  GFileInputStream* stream = g_file_read(handle, NULL, &error);
  if (stream == NULL) {
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  } else {
    char* type = g_content_type_guess(file, NULL, 0, NULL);
    char* mime = g_content_type_get_mime_type(type);
    webkit_uri_scheme_request_finish(request, G_INPUT_STREAM(stream), -1, mime);
    g_free(mime);
    g_free(type);
    g_object_unref(stream);
  }
  g_object_unref(handle);
  g_free(file);
}

static GtkWidget* open_window(const char* title, const char* query, int width, int height) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), title);
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  GtkWidget* view;
  if (first != NULL) {
    view = webkit_web_view_new_with_related_view(first);
  } else {
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    webkit_web_context_register_uri_scheme(context, "bare", serve, NULL, NULL);
    webkit_security_manager_register_uri_scheme_as_secure(
        webkit_web_context_get_security_manager(context), "bare");
    view = webkit_web_view_new_with_context(context);
    first = WEBKIT_WEB_VIEW(view);
  }
  gtk_container_add(GTK_CONTAINER(window), view);
  char* uri = g_strconcat("bare://localhost/index.html", query, NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
  g_free(uri);
  gtk_widget_show(view);
  return window;
}

static gboolean lock(gpointer unused) {
  (void)unused;
  /* As the app's shield: undecorated, transparent, above, the monitor's size. */
  GdkRectangle area;
  gdk_monitor_get_geometry(gdk_display_get_primary_monitor(gdk_display_get_default()), &area);
  GtkWidget* shield = open_window("Curtain Shield", "?view=shield", area.width, area.height);
  gtk_window_set_decorated(GTK_WINDOW(shield), FALSE);
  gtk_window_set_keep_above(GTK_WINDOW(shield), TRUE);
  gtk_widget_set_visual(shield, gdk_screen_get_rgba_visual(gtk_widget_get_screen(shield)));
  gtk_widget_set_app_paintable(shield, TRUE);
  GdkRGBA clear = {0, 0, 0, 0};
  webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(shield))), &clear);
  gtk_window_move(GTK_WINDOW(shield), area.x, area.y);
  gtk_widget_show(shield);
  return G_SOURCE_REMOVE;
}

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 3 && g_strcmp0(argv[2], "hidden") == 0)) {
    g_printerr("usage: bare_webkit WEB_DIST_FOLDER [hidden]\n");
    return 2;
  }
  dist = argv[1];
  const gboolean hidden = argc == 3;
  gtk_init(&argc, &argv);
  GtkWidget* main_window = open_window("Bare main", "", 960, 700);
  if (!hidden) gtk_widget_show(main_window);
  open_window("Bare panel", "?view=tray", 340, 528); /* built, never shown */
  g_unix_signal_add(SIGUSR1, lock, NULL);
  gtk_main();
  return 0;
}
