// The reference the program's figures are held against: a bare GTK window holding a WebKitGTK
// view, shown once its page has loaded. Not part of the program; the benchmarks build it.
//   bare URI [URI]  (a second URI opens a second window beside the first, in the same way)
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer window) {
  if (event == WEBKIT_LOAD_FINISHED) gtk_widget_show_all(GTK_WIDGET(window));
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
  if (argc < 2) return g_printerr("usage: bare URI [URI]\n"), 2;
  for (int i = 1; i < argc; i++) open_window(argv[i]);
  gtk_main();
  return 0;
}
