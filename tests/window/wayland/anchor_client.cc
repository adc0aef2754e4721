// A minimal Wayland client with the program's interposer: a window that gets 60 pixels narrower
// while its right edge is anchored ("anchored"), or without anchoring ("plain"). The test reads
// the requests it sends from the client library's debug log.
#include <cstdio>
#include <cstring>

#include <gdk/gdkwayland.h>
#include <gtk/gtk.h>

#include "window/wayland/anchor.hh"

namespace {

constexpr int start_width = 600, narrower = 540, height = 300;

struct Run {
  GtkWindow* window = nullptr;
  bool anchored = false;
  bool resized = false;
};

gboolean narrow(gpointer data) {
  auto* run = static_cast<Run*>(data);
  if (run->anchored) window::wayland::anchor(run->window, true);
  gtk_window_resize(run->window, narrower, height);
  run->resized = true;
  return G_SOURCE_REMOVE;
}

gboolean end(gpointer data) {
  auto* run = static_cast<Run*>(data);
  if (run->anchored) window::wayland::anchor(run->window, false);
  std::fprintf(stderr, "client: done\n");
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

// The first frame at each width: narrow after the first, end after the narrower one is drawn.
gboolean drawn(GtkWidget* widget, cairo_t*, gpointer data) {
  auto* run = static_cast<Run*>(data);
  const int width = gtk_widget_get_allocated_width(widget);
  if (!run->resized) g_idle_add(narrow, run);
  else if (width == narrower) g_timeout_add(100, end, run);
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  Run run;
  run.anchored = argc > 1 && std::strcmp(argv[1], "anchored") == 0;
  if (!gtk_init_check(&argc, &argv) || !GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default())) {
    std::fprintf(stderr, "client: no Wayland display\n");
    return 77;
  }
  run.window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_default_size(run.window, start_width, height);
  GtkWidget* area = gtk_drawing_area_new();
  gtk_container_add(GTK_CONTAINER(run.window), area);
  g_signal_connect(area, "draw", G_CALLBACK(drawn), &run);
  gtk_widget_show_all(GTK_WIDGET(run.window));
  gtk_main();
  return 0;
}
