#include "lib/window.hh"

#include <nlohmann/json.hpp>

#include "lib/bridge/events.hh"
#include "lib/bridge/transport.hh"
#include "lib/gobject_ptr.hh"
#include "lib/main_loop.hh"
#include "lib/page_path.hh"
#include "lib/shell.hh"

namespace lib {

namespace {

// The marker that tells the page it runs inside the program, and which window it is. The top
// frame's own fetch adds the frame key to command requests; a frame's realm has its own fetch,
// without it. A frame of the page's own origin could still call this fetch as `parent.fetch`, so
// it adds no key while such a frame is open anywhere below the page; and it uses only the
// functions it found at start, so no prototype a frame's script replaces ever sees the key.
std::string marker_script(const std::string& label, const std::string& frame_key) {
  const nlohmann::json marker = {{"label", label}};
  const nlohmann::json key = frame_key;
  const nlohmann::json base = std::string(Shell::origin) + bridge::command_prefix;
  const nlohmann::json header = bridge::frame_key_header;
  return "Object.defineProperty(window, '__LUMISORIA__', {value: Object.freeze(" + marker.dump(-1, ' ', true) +
         "), configurable: false, writable: false});"
         "(() => { 'use strict';"
         "const own = window.fetch.bind(window), key = " +
         key.dump() + ", base = " + base.dump() + ", header = " + header.dump() +
         ";"
         "const apply = Reflect.apply, Made = Request, set = Headers.prototype.set, starts = String.prototype.startsWith;"
         "const getter = (of, name) => Object.getOwnPropertyDescriptor(of, name).get;"
         "const urlOf = getter(Request.prototype, 'url'), headersOf = getter(Request.prototype, 'headers');"
         "const count = getter(Object.getOwnPropertyDescriptor(window, 'length') ? window : Window.prototype, 'length');"
         "const refused = () => Promise.reject(new TypeError('A page that holds a frame of its own origin may not call the program.'));"
         // A cross-origin frame's own frames are walked too: one of them may be of this origin.
         "const holdsOwnFrame = (at, depth) => { const length = at === window ? apply(count, window, []) : at.length;"
         "  for (let i = 0; i < length; i++) { const child = at[i];"
         "    try { void child.document; return true; } catch { if (depth > 20 || holdsOwnFrame(child, depth + 1)) return true; } }"
         "  return false; };"
         "Object.defineProperty(window, 'fetch', {configurable: false, writable: false, value: function fetch(input, init) {"
         "const request = new Made(input, init);"
         "if (!apply(starts, apply(urlOf, request, []), [base])) return own(request);"
         "if (holdsOwnFrame(window, 0)) return refused();"
         "apply(set, apply(headersOf, request, []), [header, key]);"
         "return own(request); }}); })();";
}

// Navigation stays within the program's own pages; frames may also hold blank, blob and data
// documents (the print frame loads a blob), which cannot reach the bridge from another origin.
bool is_allowed_address(const char* uri) {
  if (!uri) return false;
  const std::string_view address(uri);
  const std::string own = std::string(Shell::origin) + "/";
  return address.starts_with(own) || address.starts_with("about:") || address.starts_with("blob:" + own) || address.starts_with("data:");
}

constexpr const char* uri_list = "text/uri-list";

// Only drags of files from another program are taken natively; drags within the page (blocks,
// rows, pictures) stay the page's own.
bool is_outside_file_drag(GdkDragContext* context) {
  if (gtk_drag_get_source_widget(context)) return false;
  const GdkAtom wanted = gdk_atom_intern_static_string(uri_list);
  for (GList* each = gdk_drag_context_list_targets(context); each; each = each->next) {
    if (GDK_POINTER_TO_ATOM(each->data) == wanted) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> paths_of_uri_list(const std::string& text) {
  std::vector<std::string> paths;
  g_auto(GStrv) uris = g_uri_list_extract_uris(text.c_str());
  for (gchar** uri = uris; uri && *uri; ++uri) {
    GCharPtr filename(g_filename_from_uri(*uri, nullptr, nullptr));
    if (!filename) continue;
    paths.push_back(path::to_page(filename.get()));
  }
  return paths;
}

Window::Window(Shell& shell, const WindowEntry& entry, const std::string& label, const std::vector<std::string>& scripts)
    : shell_(shell), label_(label) {
  GCharPtr key(g_uuid_string_random());
  frame_key_ = key.get();
  window_ = GTK_WINDOW(gtk_application_window_new(shell.application()));
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window_), FALSE);
  gtk_window_set_title(window_, entry.title.c_str());
  gtk_window_set_default_size(window_, entry.width, entry.height);
  GdkGeometry hints{};
  hints.min_width = entry.min_width;
  hints.min_height = entry.min_height;
  gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_widget_set_name(GTK_WIDGET(window_), label.c_str());

  const auto content = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  std::vector<std::string> all_scripts{marker_script(label, frame_key_)};
  all_scripts.insert(all_scripts.end(), scripts.begin(), scripts.end());
  for (const auto& source : all_scripts) {
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content.get(), script);
    webkit_user_script_unref(script);
  }
  web_view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell.web_context(), "user-content-manager", content.get(),
                                           "is-controlled-by-automation", shell.is_automation() ? TRUE : FALSE, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(web_view_);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(web_view_));
  gtk_widget_show(GTK_WIDGET(web_view_));
  // WebKitGTK keeps a pinch for a zoom of its own, which scales the whole interface and tells the
  // page nothing: the window claims it first and hands it to the page as gesture events.
  pinch_ = GObjectPtr<GtkGesture>::adopt(gtk_gesture_zoom_new(GTK_WIDGET(web_view_)));
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(pinch_.get()), GTK_PHASE_CAPTURE);
  g_signal_connect(pinch_.get(), "begin", G_CALLBACK(on_pinch_begin), this);
  g_signal_connect(pinch_.get(), "scale-changed", G_CALLBACK(on_pinch_scale), this);
  g_signal_connect(pinch_.get(), "end", G_CALLBACK(on_pinch_end), this);

  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);
  g_signal_connect(window_, "notify::scale-factor", G_CALLBACK(on_scale), this);
  g_signal_connect(web_view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(web_view_, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(web_view_, "web-process-terminated", G_CALLBACK(on_web_process_gone), this);
  // Before the web view's own handlers, so a dropped file never becomes a navigation.
  g_signal_connect(web_view_, "drag-motion", G_CALLBACK(on_drag_motion), this);
  g_signal_connect(web_view_, "drag-leave", G_CALLBACK(on_drag_leave), this);
  g_signal_connect(web_view_, "drag-drop", G_CALLBACK(on_drag_drop), this);
  g_signal_connect(web_view_, "drag-data-received", G_CALLBACK(on_drag_data), this);

  const std::string page = std::string(Shell::origin) + "/" + entry.page;
  webkit_web_view_load_uri(web_view_, page.c_str());
  if (entry.visible) show();
}

Window::~Window() {
  if (pinch_.get()) g_signal_handlers_disconnect_by_data(pinch_.get(), this);
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    if (web_view_) g_signal_handlers_disconnect_by_data(web_view_, this);
  }
}

void Window::show() {
  if (!window_) return;
  gtk_widget_show(GTK_WIDGET(window_));
  gtk_window_present(window_);
}

bool Window::is_visible() const { return window_ && gtk_widget_get_visible(GTK_WIDGET(window_)); }

void Window::request_close() {
  if (!window_) return;
  GdkEvent* event = gdk_event_new(GDK_DELETE);
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  event->any.window = gdk_window ? GDK_WINDOW(g_object_ref(gdk_window)) : nullptr;
  event->any.send_event = TRUE;
  gtk_main_do_event(event);
  gdk_event_free(event);
  // A hidden window has no GDK window to receive the event; ask it directly.
  if (!gdk_window && window_) {
    gboolean handled = FALSE;
    g_signal_emit_by_name(window_, "delete-event", nullptr, &handled);
    if (!handled && window_) destroy();
  }
}

void Window::destroy() {
  if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
}

void Window::reload() {
  if (web_view_) webkit_web_view_reload(web_view_);
}

bool Window::is_page_responsive() const { return !web_view_ || webkit_web_view_get_is_web_process_responsive(web_view_); }

void Window::end_page() {
  close_intercepted_ = false;
  if (web_view_) webkit_web_view_terminate_web_process(web_view_);
}

void Window::send_drag(const char* type, const std::vector<std::string>* paths, bool has_position) {
  nlohmann::ordered_json payload = {{"type", type}};
  if (paths) payload["paths"] = *paths;
  payload["position"] = has_position ? nlohmann::ordered_json{{"x", drag_x_}, {"y", drag_y_}} : nullptr;
  bridge::emit_to(shell_, label_, "drag", payload);
}

gboolean Window::on_drag_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer self) {
  auto* window = static_cast<Window*>(self);
  if (!window->drag_taken_ && !is_outside_file_drag(context)) return FALSE;
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  window->drag_x_ = x;
  window->drag_y_ = y;
  if (!window->drag_taken_) {
    // The paths come with the data, which answers in on_drag_data with "enter".
    window->drag_taken_ = true;
    gtk_drag_get_data(widget, context, gdk_atom_intern_static_string(uri_list), time);
  } else {
    window->send_drag("over", nullptr, true);
  }
  return TRUE;
}

void Window::on_drag_leave(GtkWidget* widget, GdkDragContext*, guint, gpointer self) {
  auto* window = static_cast<Window*>(self);
  if (!window->drag_taken_) return;
  g_signal_stop_emission_by_name(widget, "drag-leave");
  // GTK sends a leave just before every drop, so whether the drag really left is known after.
  const std::string label = window->label_;
  Shell* shell = &window->shell_;
  post_to_main_loop([shell, label] {
    Window* found = shell->window(label);
    if (!found || found->dropping_ || !found->drag_taken_) return;
    found->drag_taken_ = false;
    found->send_drag("leave", nullptr, false);
  });
}

gboolean Window::on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer self) {
  auto* window = static_cast<Window*>(self);
  if (!window->drag_taken_) return FALSE;
  window->dropping_ = true;
  window->drag_x_ = x;
  window->drag_y_ = y;
  gtk_drag_get_data(widget, context, gdk_atom_intern_static_string(uri_list), time);
  return TRUE;
}

void Window::on_drag_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint time,
                          gpointer self) {
  auto* window = static_cast<Window*>(self);
  if (!window->drag_taken_) return;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  const guchar* bytes = gtk_selection_data_get_data(data);
  const gint length = gtk_selection_data_get_length(data);
  const std::vector<std::string> paths =
      bytes && length > 0 ? paths_of_uri_list(std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length)))
                          : std::vector<std::string>{};
  if (!window->dropping_) {
    window->send_drag("enter", &paths, true);
    return;
  }
  window->dropping_ = false;
  window->drag_taken_ = false;
  window->send_drag("drop", &paths, true);
  gtk_drag_finish(context, !paths.empty(), FALSE, time);
}

gboolean Window::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<Window*>(self);
  window->shell_.report(*window, WindowEvent::close_requested);
  // The page decides when it has taken over; otherwise the window closes.
  return window->close_intercepted_ ? TRUE : FALSE;
}

void Window::on_destroy(GtkWidget*, gpointer self) {
  auto* window = static_cast<Window*>(self);
  window->shell_.report(*window, WindowEvent::destroyed);
  g_signal_handlers_disconnect_by_data(window->window_, window);
  g_signal_handlers_disconnect_by_data(window->web_view_, window);
  window->window_ = nullptr;
  window->web_view_ = nullptr;
  window->shell_.forget(*window);
}

gboolean Window::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
  auto* window = static_cast<Window*>(self);
  const bool moved = event->x != window->last_x_ || event->y != window->last_y_;
  const bool resized = event->width != window->last_width_ || event->height != window->last_height_;
  window->last_x_ = event->x;
  window->last_y_ = event->y;
  window->last_width_ = event->width;
  window->last_height_ = event->height;
  if (resized) window->shell_.report(*window, WindowEvent::resized);
  if (moved) window->shell_.report(*window, WindowEvent::moved);
  return FALSE;
}

gboolean Window::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<Window*>(self);
  window->shell_.report(*window, WindowEvent::focus_gained);
  return FALSE;
}

gboolean Window::on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<Window*>(self);
  window->shell_.report(*window, WindowEvent::focus_lost);
  return FALSE;
}

void Window::on_pinch_begin(GtkGesture* gesture, GdkEventSequence*, gpointer self) {
  gtk_gesture_set_state(gesture, GTK_EVENT_SEQUENCE_CLAIMED);
  static_cast<Window*>(self)->send_pinch("gesturestart", 1.0);
}

void Window::on_pinch_scale(GtkGestureZoom*, gdouble scale, gpointer self) {
  static_cast<Window*>(self)->send_pinch("gesturechange", scale);
}

void Window::on_pinch_end(GtkGesture* gesture, GdkEventSequence*, gpointer self) {
  static_cast<Window*>(self)->send_pinch("gestureend", gtk_gesture_zoom_get_scale_delta(GTK_GESTURE_ZOOM(gesture)));
}

// The pinch as WebKit's gesture events elsewhere: its scale since it began and the point between
// the fingers (the last one known once they have lifted). Only numbers go into the script.
void Window::send_pinch(const char* type, double scale) {
  double x = 0, y = 0;
  if (gtk_gesture_get_bounding_box_center(pinch_.get(), &x, &y)) {
    pinch_x_ = x;
    pinch_y_ = y;
  }
  const nlohmann::json pinch{{"type", type}, {"scale", scale}, {"x", pinch_x_}, {"y", pinch_y_}};
  const std::string script =
      "((pinch) => { const event = new Event(pinch.type, { bubbles: true, cancelable: true });"
      " Object.assign(event, { scale: pinch.scale, clientX: pinch.x, clientY: pinch.y });"
      " (document.elementFromPoint(pinch.x, pinch.y) ?? document).dispatchEvent(event); })(" +
      pinch.dump() + ")";
  webkit_web_view_evaluate_javascript(web_view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void Window::on_scale(GObject*, GParamSpec*, gpointer self) {
  auto* window = static_cast<Window*>(self);
  window->shell_.report(*window, WindowEvent::scale_changed);
}

gboolean Window::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    if (!is_allowed_address(webkit_uri_request_get_uri(request))) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

void Window::on_web_process_gone(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
  auto* window = static_cast<Window*>(self);
  // A page that is gone cannot answer a close request, so the window closes without asking.
  window->close_intercepted_ = false;
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  const std::string label = window->label_;
  Shell* shell = &window->shell_;
  post_to_main_loop([shell, label] {
    if (Window* found = shell->window(label)) shell->report(*found, WindowEvent::page_gone);
  });
}

GtkWidget* Window::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

}  // namespace lib
