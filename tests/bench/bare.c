// The reference the program's figures are held against: a bare GTK window holding a WebKitGTK
// view, shown once its page has loaded. Not part of the program; the benchmarks build it.
//   bare URI [URI]  (a second URI opens a second window beside the first, in the same way)
//   bare --find TERM URI  (once shown, WebKit's own find counts TERM, case-insensitive; prints
//   {"count":N,"ms":T} with T from the request to the count, and quits)
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char* find_term = NULL;
static gint64 find_start = 0;

static void on_counted(WebKitFindController* finder, guint count, gpointer data) {
  (void)finder, (void)data;
  printf("{\"count\":%u,\"ms\":%.1f}\n", count, (g_get_monotonic_time() - find_start) / 1000.0);
  fflush(stdout);
  gtk_main_quit();
}

static gboolean start_find(gpointer view) {
  WebKitFindController* finder = webkit_web_view_get_find_controller(WEBKIT_WEB_VIEW(view));
  g_signal_connect(finder, "counted-matches", G_CALLBACK(on_counted), NULL);
  find_start = g_get_monotonic_time();
  webkit_find_controller_count_matches(finder, find_term, WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE, G_MAXUINT);
  return G_SOURCE_REMOVE;
}

static void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer window) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  gtk_widget_show_all(GTK_WIDGET(window));
  // Once the shown window has had its first frames, as a user's find would come.
  if (find_term) g_timeout_add(1000, start_find, view);
}

static void open_window(const char* uri) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1000, 760);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load), window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  int first = 1;
  if (argc >= 4 && strcmp(argv[1], "--find") == 0) find_term = argv[2], first = 3;
  if (argc <= first) return g_printerr("usage: bare URI [URI] | bare --find TERM URI\n"), 2;
  for (int i = first; i < argc; i++) open_window(argv[i]);
  gtk_main();
  return 0;
}
