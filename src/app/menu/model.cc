/*
 * Builds GTK menu bars from a tree of shared nodes and keeps them in step with it. Each `Bar` maps
 * node addresses to the widgets made for them; a change is stored in the node and carried to the
 * bars where that node is found, so a node not on show just keeps its new value. A chosen plain
 * item goes from the id on its widget through `Model::run` to the callback, while predefined items
 * act on the bar's own window or web view. Signal handlers hold raw pointers to the model or bar,
 * so both are disconnected before either is freed.
 */
#include "app/menu/model.hh"
#include "lib/gobject_ptr.hh"

#include <algorithm>

#include <glib.h>

namespace app::menu {

namespace {

constexpr const char* id_key = "lumisoria-menu-id";
constexpr const char* kind_key = "lumisoria-menu-kind";

// The shell's own labels of its predefined editing items, in GTK's translation.
const char* shell_label(Kind kind) {
  switch (kind) {
    case Kind::cut: return g_dgettext("gtk30", "Cu_t");
    case Kind::copy: return g_dgettext("gtk30", "_Copy");
    case Kind::paste: return g_dgettext("gtk30", "_Paste");
    case Kind::select_all: return g_dgettext("gtk30", "Select _All");
    default: return "";
  }
}

// The combinations WebKit binds for its editing commands; the items only show them.
Accel shown_accel(Kind kind) {
  switch (kind) {
    case Kind::cut: return {GDK_KEY_x, GDK_CONTROL_MASK};
    case Kind::copy: return {GDK_KEY_c, GDK_CONTROL_MASK};
    case Kind::paste: return {GDK_KEY_v, GDK_CONTROL_MASK};
    case Kind::select_all: return {GDK_KEY_a, GDK_CONTROL_MASK};
    default: return {};
  }
}

// Null marks a kind as not an editing one; `is_editing` and `on_predefined` both decide by it, so
// a new editing kind needs its command here.
const char* editing_command(Kind kind) {
  switch (kind) {
    case Kind::cut: return WEBKIT_EDITING_COMMAND_CUT;
    case Kind::copy: return WEBKIT_EDITING_COMMAND_COPY;
    case Kind::paste: return WEBKIT_EDITING_COMMAND_PASTE;
    case Kind::select_all: return WEBKIT_EDITING_COMMAND_SELECT_ALL;
    default: return nullptr;
  }
}

bool is_editing(Kind kind) { return editing_command(kind) != nullptr; }

}  // namespace

NodePtr make_item(std::string id, std::string label, std::optional<Accel> accel) {
  auto node = std::make_shared<Node>();
  node->id = std::move(id);
  node->label = std::move(label);
  node->accel = accel;
  return node;
}

NodePtr make_submenu(std::string id, std::string label, std::vector<NodePtr> children) {
  auto node = make_item(std::move(id), std::move(label));
  node->kind = Kind::submenu;
  node->children = std::move(children);
  return node;
}

// Only the full screen item carries an accelerator in its node. The editing kinds take label and
// keys from `shell_label` and `shown_accel` when a widget is made, so a label passed for them is
// not displayed.
NodePtr make_predefined(Kind kind, std::string label) {
  auto node = std::make_shared<Node>();
  node->kind = kind;
  node->label = std::move(label);
  if (kind == Kind::full_screen) node->accel = Accel{GDK_KEY_F11, GdkModifierType(0)};
  return node;
}

std::string id_of(GtkWidget* widget) {
  const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(widget), id_key));
  return id ? id : "";
}

/// The widgets of one window's bar.
struct Model::Bar {
  Model* model = nullptr;
  GtkWindow* window = nullptr;
  WebKitWebView* web_view = nullptr;
  GtkWidget* bar = nullptr;
  lib::GObjectPtr<GtkAccelGroup> group;
  bool held = false;                        ///< the group is taken off the window
  std::map<const Node*, GtkWidget*> items;  ///< the menu item showing each node
  std::map<const Node*, GtkWidget*> menus;  ///< the menu holding each submenu's children

  static void on_item(GtkMenuItem* item, gpointer model) { static_cast<Model*>(model)->run(id_of(GTK_WIDGET(item))); }

  // Editing kinds return early; what is left toggles full screen. The state is read from the GDK
  // window at each click, so a change made by the window manager counts too; a window not yet
  // realized has no GDK window and is taken as not full screen.
  static void on_predefined(GtkMenuItem* item, gpointer self) {
    auto* bar = static_cast<Bar*>(self);
    const auto kind = static_cast<Kind>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), kind_key)));
    if (const char* command = editing_command(kind)) {
      if (bar->web_view) webkit_web_view_execute_editing_command(bar->web_view, command);
      return;
    }
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(bar->window));
    const bool is_full = gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN);
    if (is_full) {
      gtk_window_unfullscreen(bar->window);
    } else {
      gtk_window_fullscreen(bar->window);
    }
  }

  // `held` mirrors whether the group is off the window. The early return keeps repeated calls from
  // adding or removing the group twice.
  void hold(bool wanted) {
    if (held == wanted) return;
    held = wanted;
    if (held) {
      gtk_window_remove_accel_group(window, group.get());
    } else {
      gtk_window_add_accel_group(window, group.get());
    }
  }

  // A page that loads again or whose process ended can no longer let go of the keys it held.
  static void on_load(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    if (event == WEBKIT_LOAD_STARTED) static_cast<Bar*>(self)->hold(false);
  }
  static void on_ended(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) { static_cast<Bar*>(self)->hold(false); }

  // The weak pointer keeps the address of the `web_view` field and the handlers keep `this`, so a
  // bar must never move in memory; `bars_` stores unique pointers for that reason.
  void watch_page() {
    if (!web_view) return;
    // The view may go before the bar: the pointer is cleared when it is finalized.
    g_object_add_weak_pointer(G_OBJECT(web_view), reinterpret_cast<gpointer*>(&web_view));
    g_signal_connect(web_view, "load-changed", G_CALLBACK(on_load), this);
    g_signal_connect(web_view, "web-process-terminated", G_CALLBACK(on_ended), this);
  }

  // `forget` frees the bar, so `self` must not be touched after it.
  static void on_destroy(GtkWidget*, gpointer self) {
    auto* bar = static_cast<Bar*>(self);
    bar->model->forget(bar);
  }

  void add_accel(GtkWidget* widget, const std::optional<Accel>& accel) {
    if (accel && accel->key) gtk_widget_add_accelerator(widget, "activate", group.get(), accel->key, accel->mods, GTK_ACCEL_VISIBLE);
  }

  // Recurses through `fill` for submenus. Separators are not entered in `items`, so later label or
  // state changes pass them by.
  GtkWidget* make(const NodePtr& node) {
    if (node->kind == Kind::separator) {
      GtkWidget* separator = gtk_separator_menu_item_new();
      gtk_widget_show(separator);
      return separator;
    }
    const std::string label = is_editing(node->kind) ? shell_label(node->kind) : mnemonic_label(node->label);
    GtkWidget* widget = gtk_menu_item_new_with_mnemonic(label.c_str());
    gtk_widget_set_sensitive(widget, node->enabled);
    items[node.get()] = widget;
    switch (node->kind) {
      case Kind::item:
        // The widget owns this copy of the id and frees it with itself.
        g_object_set_data_full(G_OBJECT(widget), id_key, g_strdup(node->id.c_str()), g_free);
        g_signal_connect(widget, "activate", G_CALLBACK(on_item), model);
        add_accel(widget, node->accel);
        break;
      case Kind::submenu: {
        g_object_set_data_full(G_OBJECT(widget), id_key, g_strdup(node->id.c_str()), g_free);
        GtkWidget* menu = gtk_menu_new();
        gtk_menu_set_accel_group(GTK_MENU(menu), group.get());
        menus[node.get()] = menu;
        fill(menu, node->children);
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), menu);
        break;
      }
      default:
        g_object_set_data(G_OBJECT(widget), kind_key, GINT_TO_POINTER(static_cast<int>(node->kind)));
        g_signal_connect(widget, "activate", G_CALLBACK(on_predefined), this);
        if (is_editing(node->kind)) {
          // Shown, never bound: the key goes on to the web view, whose own bindings cut, copy,
          // paste and select, and whose page sees the key and the clipboard events.
          const Accel shown = shown_accel(node->kind);
          gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(widget))), shown.key, shown.mods);
        } else {
          add_accel(widget, node->accel);
        }
        break;
    }
    gtk_widget_show(widget);
    return widget;
  }

  void fill(GtkWidget* menu, const std::vector<NodePtr>& children) {
    for (const auto& child : children) gtk_menu_shell_append(GTK_MENU_SHELL(menu), make(child));
  }

  // Drops the map entries of a whole subtree without touching widgets. `menus.erase` returns 1
  // only for a submenu shown here, which is what starts the descent.
  void forget_nodes(const std::vector<NodePtr>& nodes) {
    for (const auto& node : nodes) {
      items.erase(node.get());
      if (menus.erase(node.get())) forget_nodes(node->children);
    }
  }

  // The entries go first, while `children` still lists the nodes the widgets were made from. GTK
  // returns a separate list, so destroying widgets during the walk does not disturb it.
  void clear(GtkWidget* menu, const std::vector<NodePtr>& children) {
    forget_nodes(children);
    GList* widgets = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* each = widgets; each; each = each->next) gtk_widget_destroy(GTK_WIDGET(each->data));
    g_list_free(widgets);
  }

  // Plain items were connected with the model as data and predefined ones with the bar, hence two
  // calls per widget. `web_view` is null if the view went first, and there is then nothing to undo
  // on it.
  void disconnect() {
    if (web_view) {
      g_signal_handlers_disconnect_by_data(web_view, this);
      g_object_remove_weak_pointer(G_OBJECT(web_view), reinterpret_cast<gpointer*>(&web_view));
      web_view = nullptr;
    }
    g_signal_handlers_disconnect_by_data(bar, this);
    for (const auto& [node, widget] : items) {
      g_signal_handlers_disconnect_by_data(widget, model);
      g_signal_handlers_disconnect_by_data(widget, this);
    }
  }
};

Model::Model(std::vector<NodePtr> menus, Run run) : menus_(std::move(menus)), run_(std::move(run)) {}

// The widgets belong to their windows and can outlive the model; without this a later click would
// call into freed memory.
Model::~Model() {
  for (const auto& bar : bars_) {
    bar->disconnect();
  }
}

GtkWidget* Model::attach(GtkWindow* window, WebKitWebView* web_view) {
  auto bar = std::make_unique<Bar>();
  bar->model = this;
  bar->window = window;
  bar->web_view = web_view;
  // The group must exist before `make` runs, because accelerators are bound into it there.
  bar->group = lib::GObjectPtr<GtkAccelGroup>::adopt(gtk_accel_group_new());
  bar->bar = gtk_menu_bar_new();
  for (const auto& menu : menus_) gtk_menu_shell_append(GTK_MENU_SHELL(bar->bar), bar->make(menu));
  gtk_window_add_accel_group(window, bar->group.get());
  g_signal_connect(bar->bar, "destroy", G_CALLBACK(Bar::on_destroy), bar.get());
  bar->watch_page();
  // Read before the move below, which leaves `bar` null.
  GtkWidget* widget = bar->bar;
  bars_.push_back(std::move(bar));
  return widget;
}

void Model::forget(Bar* bar) {
  const auto found = std::find_if(bars_.begin(), bars_.end(), [&](const auto& each) { return each.get() == bar; });
  if (found == bars_.end()) return;
  bar->disconnect();
  // A held group is already off the window and must not be removed again.
  if (!bar->held) gtk_window_remove_accel_group(bar->window, bar->group.get());
  bars_.erase(found);
}

void Model::set_label(const NodePtr& node, std::string label) {
  node->label = std::move(label);
  if (is_editing(node->kind)) return;
  const std::string text = mnemonic_label(node->label);
  for (const auto& bar : bars_) {
    if (const auto found = bar->items.find(node.get()); found != bar->items.end()) {
      gtk_menu_item_set_label(GTK_MENU_ITEM(found->second), text.c_str());
    }
  }
}

// The old combination is looked up in the node, so the node is updated only after the loop. Going
// from Ctrl+S to Ctrl+D, each bar first unbinds Ctrl+S and then binds Ctrl+D; storing the new
// value earlier would leave Ctrl+S bound. An empty `accel` only unbinds.
void Model::set_accel(const NodePtr& node, std::optional<Accel> accel) {
  if (is_editing(node->kind)) return;
  for (const auto& bar : bars_) {
    const auto found = bar->items.find(node.get());
    if (found == bar->items.end()) continue;
    if (node->accel) gtk_widget_remove_accelerator(found->second, bar->group.get(), node->accel->key, node->accel->mods);
    bar->add_accel(found->second, accel);
  }
  node->accel = accel;
}

void Model::set_held(GtkWindow* window, bool held) {
  for (const auto& bar : bars_) {
    if (bar->window == window) bar->hold(held);
  }
}

void Model::set_enabled(const NodePtr& node, bool enabled) {
  node->enabled = enabled;
  for (const auto& bar : bars_) {
    if (const auto found = bar->items.find(node.get()); found != bar->items.end()) {
      gtk_widget_set_sensitive(found->second, enabled);
    }
  }
}

// Works in two passes because `clear` needs the old children and `fill` the new ones. Replacing A,
// B with B, C destroys both old widgets in every bar, then makes new ones for B and C; B gets its
// label, accelerator and state back from its node.
void Model::set_children(const NodePtr& submenu, std::vector<NodePtr> children) {
  for (const auto& bar : bars_) {
    if (const auto found = bar->menus.find(submenu.get()); found != bar->menus.end()) {
      bar->clear(found->second, submenu->children);
    }
  }
  submenu->children = std::move(children);
  for (const auto& bar : bars_) {
    if (const auto found = bar->menus.find(submenu.get()); found != bar->menus.end()) {
      bar->fill(found->second, submenu->children);
    }
  }
}

void Model::run(const std::string& id) const {
  // Calling an empty `std::function` would throw, so a model without a callback ignores choices.
  if (run_) run_(id);
}

}  // namespace app::menu
