// The CSS state of each window on the main thread, and the watches that keep it current.
#include <map>
#include <memory>

#include "lib/bridge/events.hh"
#include "lib/gobject_ptr.hh"
#include "lib/shell.hh"
#include "window/appearance/appearance.hh"

namespace window::appearance {

namespace {

// One above GTK's application priority, so these rules win over the theme's.
constexpr unsigned provider_priority = GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1;

// Made by frame_of and erased by removed. The provider is referenced both here and by the screen
// it was added to, so dropping the frame alone does not end its rules.
struct Frame {
  lib::GObjectPtr<GtkCssProvider> provider;
  GdkScreen* screen = nullptr;
  std::unique_ptr<Resizing> resizing;
  Look look;
};

// By window label; main thread only.
std::map<std::string, Frame>& frames() {
  // Map nodes stay where they are when other labels come or go, so the pointer frame_of returns
  // holds until that label is erased.
  static std::map<std::string, Frame> table;
  return table;
}

// Rebuilds the whole sheet from the look and replaces what the provider held before. It finds the
// frame by label because timers and idle steps call it too, and a label without a frame is
// ignored.
void load(const std::string& label) {
  auto found = frames().find(label);
  if (found == frames().end()) return;
  Frame& frame = found->second;
  // Read from the timer at each load, so a colour change in the middle of a resize keeps the page
  // colour showing.
  frame.look.resizing = frame.resizing && frame.resizing->is_resizing();
  const std::string text = style_text(label, frame.look);
  // A rule GTK cannot read leaves the theme's own look.
  gtk_css_provider_load_from_data(frame.provider.get(), text.c_str(), -1, nullptr);
}

// A signal connection gets its own copy of the label, which free_label releases when the closure
// goes. Handlers therefore do not depend on one another's lifetime.
gchar* copy_of(const std::string& label) { return g_strdup(label.c_str()); }
void free_label(gpointer data, GClosure*) { g_free(data); }

gboolean resized(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  auto found = frames().find(static_cast<const char*>(data));
  if (found != frames().end()) found->second.resizing->configured(event->width, event->height);
  // FALSE lets GTK go on with its own handling of the event.
  return FALSE;
}

void removed(GtkWidget*, gpointer data) {
  const std::string label = static_cast<const char*>(data);
  auto found = frames().find(label);
  if (found == frames().end()) return;
  // The screen must let go of the provider before the frame is erased. Otherwise the old rules
  // would stay active, and a later window with the same label, such as a new "main", would match
  // them too.
  if (found->second.screen)
    gtk_style_context_remove_provider_for_screen(found->second.screen, GTK_STYLE_PROVIDER(found->second.provider.get()));
  frames().erase(found);
}

// The corner watch on the window's header bar.
struct Watch {
  std::string label;
  // A radius is not negative, so the first draw differs from -1 and is reported even when the
  // radius is 0.
  int last = -1;
};

void collect_header_bar(GtkWidget* child, gpointer found) {
  // The forall walk covers direct children, internal ones included, but does not descend further.
  // If several are header bars, the last one visited wins.
  if (GTK_IS_HEADER_BAR(child)) *static_cast<GtkWidget**>(found) = child;
}

gboolean drawn(GtkWidget* bar, cairo_t*, gpointer data) {
  auto* watch = static_cast<Watch*>(data);
  GtkStyleContext* context = gtk_widget_get_style_context(bar);
  GValue value = G_VALUE_INIT;
  gtk_style_context_get_property(context, "border-radius", gtk_style_context_get_state(context), &value);
  // A value of another type counts as square corners.
  const int radius = G_VALUE_HOLDS_INT(&value) ? g_value_get_int(&value) : 0;
  g_value_unset(&value);
  if (radius == watch->last) return FALSE;
  // Stored before the idle step runs, so further draws with the same radius do not queue it again.
  // With radius 12, the first draw queues a change and the second stops at the comparison above.
  watch->last = radius;
  struct Change {
    std::string label;
    int radius;
  };
  // Not inside the draw handler: reloading the style there would draw again at once.
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer owned) -> gboolean {
        const auto* change = static_cast<Change*>(owned);
        // The window may have been destroyed between the draw and this step, so the frame is
        // looked up again.
        if (auto found = frames().find(change->label); found != frames().end()) {
          found->second.look.corners = change->radius;
          load(change->label);
        }
        lib::bridge::emit_to(lib::Shell::instance(), change->label, "corners", change->radius);
        return G_SOURCE_REMOVE;
      },
      new Change{watch->label, radius}, [](gpointer owned) { delete static_cast<Change*>(owned); });
  return FALSE;
}

void watch_corners(GtkWidget* window, gpointer data) {
  // An unrealized window connects this same function to "realize" and comes back here once it is
  // realized.
  if (!gtk_widget_get_realized(window)) {
    g_signal_connect_data(window, "realize", G_CALLBACK(watch_corners), copy_of(static_cast<const char*>(data)), free_label,
                          G_CONNECT_DEFAULT);
    return;
  }
  // Copied first, because the disconnect below frees `data` when this runs as the signal handler.
  // When frame_of calls it directly, no handler carries that pointer, so nothing is freed and
  // frame_of releases its own copy.
  const std::string label = static_cast<const char*>(data);
  // Connected once: a window realised again keeps the watch it has. This frees `data`.
  g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(watch_corners), data);
  GtkWidget* bar = nullptr;
  gtk_container_forall(GTK_CONTAINER(window), collect_header_bar, &bar);
  // Without a header bar there is nothing to watch, and the stored radius stays 0.
  if (!bar) return;
  g_signal_connect_data(
      bar, "draw", G_CALLBACK(drawn), new Watch{label, -1}, [](gpointer owned, GClosure*) { delete static_cast<Watch*>(owned); },
      G_CONNECT_DEFAULT);
}

// The state of a window, made on its first colour change; null without a GTK window or screen.
Frame* frame_of(lib::Shell& shell, const std::string& label) {
  if (auto found = frames().find(label); found != frames().end()) return &found->second;
  lib::Window* window = shell.window(label);
  GtkWindow* gtk = window ? window->gtk() : nullptr;
  GdkScreen* screen = gtk ? gtk_widget_get_screen(GTK_WIDGET(gtk)) : nullptr;
  if (!screen) return nullptr;
  // Inserted after the checks above, so a window that is not ready leaves no half-made entry and
  // the next colour change tries again.
  Frame& frame = frames()[label];
  frame.provider = lib::GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new());
  // Captures the label and not the frame, so the callback goes through the lookup in load.
  frame.resizing = std::make_unique<Resizing>([label] { load(label); });
  frame.screen = screen;
  // The rules are added for the whole screen and select by this name, as in "window#main". Without
  // it they would match nothing.
  gtk_widget_set_name(GTK_WIDGET(gtk), label.c_str());
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(frame.provider.get()), provider_priority);
  g_signal_connect_data(gtk, "configure-event", G_CALLBACK(resized), copy_of(label), free_label, G_CONNECT_DEFAULT);
  g_signal_connect_data(gtk, "destroy", G_CALLBACK(removed), copy_of(label), free_label, G_CONNECT_DEFAULT);
  gchar* watched = copy_of(label);
  watch_corners(GTK_WIDGET(gtk), watched);
  g_free(watched);
  return &frame;
}

}  // namespace

void change_title_bar(lib::Shell& shell, const std::string& label, const Rgb& colour, bool fading) {
  Frame* frame = frame_of(shell, label);
  if (!frame) return;
  frame->look.title_bar = colour;
  // Stays in the look until the next title-bar change, so reloads for other reasons keep the same
  // transition.
  frame->look.fading = fading;
  load(label);
}

void change_background(lib::Shell& shell, const std::string& label, const Rgb& colour) {
  Frame* frame = frame_of(shell, label);
  if (!frame) return;
  // The style text uses this colour while the window is being resized, so a change at rest shows
  // at the next resize.
  frame->look.background = colour;
  load(label);
}

int corners_of(const std::string& label) {
  const auto found = frames().find(label);
  return found == frames().end() ? 0 : found->second.look.corners;
}

}  // namespace window::appearance
