// The real program with a few commands of its own, so the transport can be proven end to end.
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "words/words.hh"
#include "lib/bridge/dispatcher.hh"
#include "lib/main_loop.hh"
#include "lib/shell.hh"
#include "lib/window.hh"
#include "lib/environment.hh"
#include "app/menu/model.hh"
#include "app/run.hh"
#include "view/print/print.hh"
#include "file/pictures/web.hh"
#include "window/documents/documents.hh"
#include "file/watch/watches.hh"

namespace {

using lib::bridge::Call;
using lib::bridge::Json;
using lib::bridge::Outcome;

void probe_commands(lib::bridge::Dispatcher& commands) {
  // Reports what a raw-body request delivered.
  commands.add_async("probe_raw", [](Call& call) -> Outcome {
    const auto& body = call.args.body();
    std::uint64_t sum = 0;
    for (auto byte : body) sum = sum * 31 + byte;
    return Json{{"size", body.size()},
                {"sum", sum},
                {"path", call.args.header("path").value_or("")},
                {"expected", call.args.header("expected") ? Json(*call.args.header("expected")) : Json(nullptr)}};
  });
  // Sends the raw body back as raw bytes.
  commands.add_async("probe_echo", [](Call& call) -> Outcome { return call.args.body(); });
  // Answers after a delay on a worker, so replies can overtake each other.
  commands.add_async("probe_wait", [](Call& call) -> Outcome {
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(call.args.required<double>("ms"))));
    return call.args.any("value");
  });
  commands.add_sync("probe_fail", [](Call& call) -> Outcome {
    if (call.args.required<bool>("file")) return lib::bridge::Failure{Json{{"kind", "changed"}}};
    return error::Error("plain failure");
  });
  // Later prints go into this PDF file without a dialog.
  commands.add_sync("probe_print_to", [](Call& call) -> Outcome {
    view::print::print_to_file(call.args.required<std::string>("path"));
    return Outcome::none();
  });
  // Whether the window's web view checks spelling, and with which dictionaries it loaded.
  commands.add_sync("probe_spelling", [](Call& call) -> Outcome {
    lib::Window* window = call.shell.window(call.label);
    WebKitWebContext* context = window && window->web_view() ? webkit_web_view_get_context(window->web_view()) : nullptr;
    if (!context) return Json(nullptr);
    Json loaded = Json::array();
    if (const gchar* const* languages = webkit_web_context_get_spell_checking_languages(context)) {
      for (; *languages; ++languages) loaded.push_back(*languages);
    }
    return Json{{"enabled", webkit_web_context_get_spell_checking_enabled(context) != FALSE}, {"languages", loaded}};
  });
  commands.add_sync("probe_label", [](Call& call) -> Outcome { return Json(call.label); });
  // What the calling window's watches follow, so tests change files only once they are watched.
  commands.add_sync("probe_watching", [](Call& call) -> Outcome {
    auto watches = call.shell.states().find<file::watch::Watches>();
    std::lock_guard lock(watches->lock);
    const auto found = watches->windows.find(call.label);
    if (found == watches->windows.end()) return Json{{"document", nullptr}, {"images", false}};
    const auto& owned = found->second;
    return Json{{"document", owned.document ? Json(owned.document->path()) : Json(nullptr)}, {"images", owned.images != nullptr}};
  });
  // Every module's command name, so tests can reach each one; the shell's own operations
  // (some close the window) are left to the tests that choose which to send.
  commands.add_sync("probe_command_names", [&commands](Call&) -> Outcome {
    Json names = Json::array();
    for (const auto& name : commands.names()) {
      if (!name.starts_with("plugin:")) names.push_back(name);
    }
    return names;
  });
  // The title and text of every message dialog shown, for tests that read what the user is told.
  commands.add_sync("probe_messages", [](Call&) -> Outcome {
    Json shown = Json::array();
    GList* windows = gtk_window_list_toplevels();
    for (GList* each = windows; each; each = each->next) {
      if (!GTK_IS_MESSAGE_DIALOG(each->data) || !gtk_widget_get_visible(GTK_WIDGET(each->data))) continue;
      gchar* title = nullptr;
      gchar* text = nullptr;
      g_object_get(each->data, "text", &title, "secondary-text", &text, nullptr);
      shown.push_back({{"title", title ? title : ""}, {"text", text ? text : ""}});
      g_free(title);
      g_free(text);
    }
    g_list_free(windows);
    return shown;
  });
  // The windows as the shell and the registry see them, for tests that cannot drive new windows.
  commands.add_sync("probe_windows", [](Call& call) -> Outcome {
    Json visible = Json::array();
    for (const auto& label : call.shell.labels()) {
      if (lib::Window* window = call.shell.window(label); window && window->is_visible()) visible.push_back(label);
    }
    auto& documents = window::documents::of(call.shell);
    std::lock_guard lock(documents.lock);
    Json registered = Json::object();
    for (const auto& [label, document] : documents.windows) {
      registered[label] = {{"path", document.path ? Json(*document.path) : Json(nullptr)},
                           {"untouched", document.untouched},
                           {"opened", document.opened ? Json(*document.opened) : Json(nullptr)}};
    }
    return Json{{"labels", call.shell.labels()},
                {"visible", visible},
                {"front", documents.front ? Json(*documents.front) : Json(nullptr)},
                {"registered", registered}};
  });
}

// The GtkMenuBar inside a window, found by walking its widgets.
GtkWidget* menu_bar_in(GtkWidget* widget) {
  if (GTK_IS_MENU_BAR(widget)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget* found = nullptr;
  for (GList* each = children; each && !found; each = each->next) found = menu_bar_in(GTK_WIDGET(each->data));
  g_list_free(children);
  return found;
}

// A menu as shown: each item's id, label and accelerator, and a submenu's items below it.
Json menu_tree(GtkWidget* shell) {
  Json items = Json::array();
  GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
  for (GList* each = children; each; each = each->next) {
    GtkWidget* widget = GTK_WIDGET(each->data);
    if (GTK_IS_SEPARATOR_MENU_ITEM(widget)) {
      items.push_back("-");
      continue;
    }
    if (!GTK_IS_MENU_ITEM(widget)) continue;
    Json item{{"id", app::menu::id_of(widget)}, {"label", gtk_menu_item_get_label(GTK_MENU_ITEM(widget))}};
    // The accelerator bound to the item, as its window's group holds it.
    GList* closures = gtk_widget_list_accel_closures(widget);
    for (GList* closure = closures; closure && !item.contains("accel"); closure = closure->next) {
      auto* bound = static_cast<GClosure*>(closure->data);
      GtkAccelKey* key = gtk_accel_group_find(
          gtk_accel_group_from_accel_closure(bound),
          [](GtkAccelKey*, GClosure* found, gpointer wanted) -> gboolean { return found == wanted; }, bound);
      if (!key) continue;
      gchar* name = gtk_accelerator_name(key->accel_key, key->accel_mods);
      item["accel"] = name;
      g_free(name);
    }
    g_list_free(closures);
    if (GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget))) item["items"] = menu_tree(submenu);
    items.push_back(item);
  }
  g_list_free(children);
  return items;
}

// The menu item of an id in a bar, found depth first.
GtkWidget* item_of(GtkWidget* shell, const std::string& id) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
  GtkWidget* found = nullptr;
  for (GList* each = children; each && !found; each = each->next) {
    GtkWidget* widget = GTK_WIDGET(each->data);
    if (!GTK_IS_MENU_ITEM(widget)) continue;
    if (app::menu::id_of(widget) == id) found = widget;
    else if (GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget))) found = item_of(submenu, id);
  }
  g_list_free(children);
  return found;
}

void inspection_commands(lib::bridge::Dispatcher& commands) {
  // The whole menu bar of the calling window, items and submenus as they are now.
  commands.add_sync("probe_menu_tree", [](Call& call) -> Outcome {
    lib::Window* window = call.shell.window(call.label);
    GtkWidget* bar = window ? menu_bar_in(GTK_WIDGET(window->gtk())) : nullptr;
    if (!bar) return Json(nullptr);
    return menu_tree(bar);
  });
  // Chooses a menu item of the calling window's bar, as a click on it would.
  commands.add_sync("probe_choose", [](Call& call) -> Outcome {
    lib::Window* window = call.shell.window(call.label);
    GtkWidget* bar = window ? menu_bar_in(GTK_WIDGET(window->gtk())) : nullptr;
    GtkWidget* item = bar ? item_of(bar, call.args.required<std::string>("id")) : nullptr;
    if (!item) return error::Error("no such menu item");
    gtk_menu_item_activate(GTK_MENU_ITEM(item));
    return Outcome::none();
  });
  // A touchpad pinch on the calling window's web view, as GDK delivers one: a begin at the point,
  // an update per scale, an end; X11 gives GTK 3 no touchpad gestures of its own.
  commands.add_sync("probe_pinch", [](Call& call) -> Outcome {
    lib::Window* window = call.shell.window(call.label);
    GdkWindow* target = window ? gtk_widget_get_window(GTK_WIDGET(window->web_view())) : nullptr;
    GdkDevice* pointer = target ? gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(target))) : nullptr;
    if (!pointer) return error::Error("no web view to pinch");
    const double x = call.args.required<double>("x");
    const double y = call.args.required<double>("y");
    const auto scales = call.args.any("scales");
    const auto send = [&](GdkTouchpadGesturePhase phase, double scale) {
      GdkEvent* event = gdk_event_new(GDK_TOUCHPAD_PINCH);
      event->touchpad_pinch.window = GDK_WINDOW(g_object_ref(target));
      event->touchpad_pinch.send_event = TRUE;
      event->touchpad_pinch.time = GDK_CURRENT_TIME;
      event->touchpad_pinch.phase = phase;
      event->touchpad_pinch.n_fingers = 2;
      event->touchpad_pinch.x = x;
      event->touchpad_pinch.y = y;
      event->touchpad_pinch.scale = scale;
      gdk_event_set_device(event, pointer);
      gdk_event_set_source_device(event, pointer);
      gtk_main_do_event(event);
      gdk_event_free(event);
    };
    send(GDK_TOUCHPAD_GESTURE_PHASE_BEGIN, 1.0);
    double last = 1.0;
    for (const auto& scale : scales) send(GDK_TOUCHPAD_GESTURE_PHASE_UPDATE, last = scale.get<double>());
    send(GDK_TOUCHPAD_GESTURE_PHASE_END, last);
    return Outcome::none();
  });
  // A native catalogue text in the current native language.
  commands.add_sync("probe_say", [](Call& call) -> Outcome { return Json(words::say_with(call.args.required<std::string>("key"))); });
  // The menu bar of a window as shown: whether it is visible and the labels of its menus.
  commands.add_sync("probe_menu", [](Call& call) -> Outcome {
    lib::Window* window = call.shell.window(call.args.optional<std::string>("label").value_or(call.label));
    GtkWidget* bar = window ? menu_bar_in(GTK_WIDGET(window->gtk())) : nullptr;
    if (!bar) return Json(nullptr);
    Json labels = Json::array();
    Json open = Json::array();
    GList* items = gtk_container_get_children(GTK_CONTAINER(bar));
    for (GList* each = items; each; each = each->next) {
      if (!GTK_IS_MENU_ITEM(each->data)) continue;
      labels.push_back(gtk_menu_item_get_label(GTK_MENU_ITEM(each->data)));
      // A menu whose list is on screen takes the keys that follow.
      GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(each->data));
      if (submenu && gtk_widget_get_mapped(submenu)) open.push_back(labels.back());
    }
    g_list_free(items);
    return Json{{"visible", static_cast<bool>(gtk_widget_is_visible(bar))}, {"labels", labels}, {"open", open}};
  });
  // Chooses a menu item by its labels from the bar down, as a click on it would.
  commands.add_sync("probe_choose_path", [](Call& call) -> Outcome {
    lib::Window* window = call.shell.window(call.label);
    GtkWidget* menu = window ? menu_bar_in(GTK_WIDGET(window->gtk())) : nullptr;
    GtkWidget* chosen = nullptr;
    for (const auto& wanted : call.args.required<std::vector<std::string>>("path")) {
      if (!menu) return Json(false);
      chosen = nullptr;
      GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
      for (GList* each = items; each && !chosen; each = each->next) {
        if (!GTK_IS_MENU_ITEM(each->data)) continue;
        std::string label = gtk_menu_item_get_label(GTK_MENU_ITEM(each->data)) ? gtk_menu_item_get_label(GTK_MENU_ITEM(each->data)) : "";
        std::erase(label, '_');
        if (label == wanted) chosen = GTK_WIDGET(each->data);
      }
      g_list_free(items);
      if (!chosen) return Json(false);
      menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(chosen));
    }
    if (!chosen) return Json(false);
    gtk_menu_item_activate(GTK_MENU_ITEM(chosen));
    return Json(true);
  });
  // Runs a script in another window's page and gives its JSON result, for tests whose driver
  // sees only the first window.
  commands.add_async("probe_eval", [](Call& call) -> Outcome {
    const std::string label = call.args.required<std::string>("label");
    const std::string script = call.args.required<std::string>("script");
    auto result = std::make_shared<std::promise<Json>>();
    auto future = result->get_future();
    lib::Shell* shell = &call.shell;
    lib::post_to_main_loop([shell, label, script, result] {
      lib::Window* window = shell->window(label);
      if (!window) {
        result->set_value(Json("no window " + label));
        return;
      }
      auto* held = new std::shared_ptr<std::promise<Json>>(result);
      webkit_web_view_evaluate_javascript(
          window->web_view(), script.c_str(), -1, nullptr, nullptr, nullptr,
          [](GObject* view, GAsyncResult* done, gpointer data) {
            std::unique_ptr<std::shared_ptr<std::promise<Json>>> promise(static_cast<std::shared_ptr<std::promise<Json>>*>(data));
            GError* failure = nullptr;
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), done, &failure);
            if (!value) {
              (*promise)->set_value(Json(std::string("failed: ") + (failure ? failure->message : "")));
              if (failure) g_error_free(failure);
              return;
            }
            char* text = jsc_value_to_json(value, 0);
            (*promise)->set_value(text ? Json::parse(text, nullptr, false) : Json(nullptr));
            g_free(text);
            g_object_unref(value);
          },
          held);
    });
    return future.get();
  });
}

}  // namespace

int main(int argc, char** argv) {
  lib::environment::ProcessVariables variables;
  lib::environment::edit(variables);
  // The tests serve their web pictures from this machine.
  file::web::allow_loopback_for_tests(true);
  app::run(argc, argv, [](lib::bridge::Dispatcher& commands) {
    probe_commands(commands);
    inspection_commands(commands);
  });
}
