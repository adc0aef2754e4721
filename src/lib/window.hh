// A shell window: one GTK window holding one web view, known by its label.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "lib/context.hh"
#include "lib/gobject_ptr.hh"

namespace lib {

/// The events a window reports to the shell's window-event handler.
enum class WindowEvent {
  resized,
  moved,
  close_requested,
  destroyed,
  focus_gained,
  focus_lost,
  scale_changed,
  theme_changed,
  files_dropped,
  page_gone,  ///< the web process died; the page can answer nothing until it loads again
};

/// The local paths of a text/uri-list, in order; comments and addresses that are not files are left out.
std::vector<std::string> paths_of_uri_list(const std::string& text);

class Shell;

/// A window made from a window entry, with its web view; lives until GTK destroys it.
class Window {
public:
  Window(Shell& shell, const WindowEntry& entry, const std::string& label, const std::vector<std::string>& scripts);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const std::string& label() const { return label_; }
  /// The key the page's top frame adds to its command requests; frames of their own (script-made
  /// blank or blob frames) send none, so the bridge can tell them from the page.
  const std::string& frame_key() const { return frame_key_; }
  GtkWindow* gtk() const { return window_; }
  WebKitWebView* web_view() const { return web_view_; }

  /// Shows the window and gives it the focus.
  void show();
  bool is_visible() const;
  /// Asks the window to close, as its close button would.
  void request_close();
  /// Destroys the window without asking its page.
  void destroy();
  /// Loads the page again from the start.
  void reload();
  /// Whether the page's web process still answers (it stops while a script runs on and on).
  bool is_page_responsive() const;
  /// Ends the page's web process; a close request then closes the window without asking it.
  void end_page();

  /// Whether the page takes over close requests (then the shell only tells it).
  void set_close_intercepted(bool intercepted) { close_intercepted_ = intercepted; }
  bool is_close_intercepted() const { return close_intercepted_; }

private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);
  static void on_scale(GObject*, GParamSpec*, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
  static void on_web_process_gone(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  static gboolean on_drag_motion(GtkWidget*, GdkDragContext*, gint x, gint y, guint time, gpointer self);
  static void on_drag_leave(GtkWidget*, GdkDragContext*, guint time, gpointer self);
  static gboolean on_drag_drop(GtkWidget*, GdkDragContext*, gint x, gint y, guint time, gpointer self);
  static void on_drag_data(GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData*, guint info, guint time, gpointer self);
  void send_drag(const char* type, const std::vector<std::string>* paths, bool has_position);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer);
  static void on_pinch_begin(GtkGesture*, GdkEventSequence*, gpointer self);
  static void on_pinch_scale(GtkGestureZoom*, gdouble scale, gpointer self);
  static void on_pinch_end(GtkGesture*, GdkEventSequence*, gpointer self);
  void send_pinch(const char* type, double scale);
  static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer);

  Shell& shell_;
  std::string label_;
  std::string frame_key_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* web_view_ = nullptr;
  GObjectPtr<GtkGesture> pinch_;
  double pinch_x_ = 0, pinch_y_ = 0;
  int last_x_ = G_MININT, last_y_ = G_MININT, last_width_ = -1, last_height_ = -1;
  bool close_intercepted_ = false;
  // A drag of files from outside the program, which the window takes instead of the page.
  bool drag_taken_ = false;
  bool dropping_ = false;
  int drag_x_ = 0, drag_y_ = 0;
};

}  // namespace lib
