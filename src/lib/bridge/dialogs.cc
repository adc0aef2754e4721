#include "lib/bridge/dialogs.hh"

#include <memory>

#include "lib/gobject_ptr.hh"
#include "lib/page_path.hh"
#include "lib/shell.hh"

namespace lib::bridge {

namespace {

// What a dialog needs when it answers; freed with the dialog.
struct Pending {
  Dispatcher::Respond respond;
  std::vector<std::string> labels;  // by response id
  bool multiple = false;
  // A file dialog's filters as shown; a save dialog tells the chosen one when `with_filter`.
  std::vector<GtkFileFilter*> shown;
  bool with_filter = false;
};

// The index of the dialog's current filter among those shown, or -1.
int current_filter(GtkFileChooser* chooser, const Pending& pending) {
  GtkFileFilter* current = gtk_file_chooser_get_filter(chooser);
  for (std::size_t i = 0; i < pending.shown.size(); ++i) {
    if (pending.shown[i] == current) return static_cast<int>(i);
  }
  return -1;
}

GtkMessageType message_type(const std::string& kind) {
  if (kind == "error") return GTK_MESSAGE_ERROR;
  if (kind == "warning") return GTK_MESSAGE_WARNING;
  return GTK_MESSAGE_INFO;
}

void answer(Pending* pending, Json value) {
  auto respond = std::move(pending->respond);
  if (respond) respond(reply_of(Outcome(std::move(value))));
}

void on_message_response(GtkDialog* dialog, int response, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  Json pressed = nullptr;
  if (response >= 0 && static_cast<std::size_t>(response) < pending->labels.size()) pressed = pending->labels[response];
  answer(pending, pressed);
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void on_file_response(GtkNativeDialog* dialog, int response, gpointer data) {
  // The dialog's own reference, made when it was shown, goes with its answer.
  const auto owned = GObjectPtr<GtkNativeDialog>::adopt(dialog);
  auto* pending = static_cast<Pending*>(data);
  Outcome chosen = Outcome::none();
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    std::vector<std::string> names;
    for (GSList* each = files; each; each = each->next) names.emplace_back(static_cast<char*>(each->data));
    g_slist_free_full(files, g_free);
    chosen = chosen_paths(names, pending->multiple);
    if (pending->with_filter && !chosen.is_failure() && chosen.json().is_string()) {
      const int filter = current_filter(GTK_FILE_CHOOSER(dialog), *pending);
      chosen = Json{{"path", chosen.json()}, {"filter", filter < 0 ? Json(nullptr) : Json(filter)}};
    }
  }
  auto respond = std::move(pending->respond);
  if (respond) respond(reply_of(chosen));
}

// GTK holds a button activated from the keyboard pressed for a quarter second before it clicks, and
// a file dialog activates its accept button twice for one Return (again once it has checked the
// name): half a second before every save began. The press ends at once instead, as a key release
// ends it.
void click_at_once(GtkButton* button, gpointer) {
  // Once the activation has returned: the click may close the dialog, which must not happen
  // inside the dialog's own handling of the key.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        const auto held = GObjectPtr<GtkWidget>::adopt(static_cast<GtkWidget*>(data));
        GtkWidget* widget = held.get();
        GdkWindow* window = gtk_widget_get_window(widget);
        if (!window || !gtk_widget_get_realized(widget)) return G_SOURCE_REMOVE;
        GdkEvent* release = gdk_event_new(GDK_KEY_RELEASE);
        release->key.window = GDK_WINDOW(g_object_ref(window));
        release->key.send_event = TRUE;
        release->key.time = GDK_CURRENT_TIME;
        release->key.keyval = GDK_KEY_Return;
        gtk_widget_event(widget, release);
        gdk_event_free(release);
        return G_SOURCE_REMOVE;
      },
      g_object_ref(button), nullptr);
}

std::vector<GtkFileFilter*> add_filters(GtkFileChooser* chooser, const std::vector<Filter>& filters) {
  std::vector<GtkFileFilter*> added;
  for (const auto& each : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, each.name.c_str());
    // Extensions match in any letter case.
    for (const auto& extension : each.extensions) gtk_file_filter_add_pattern(filter, any_case_pattern(extension).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
    added.push_back(filter);
  }
  return added;
}

}  // namespace

std::string any_case_pattern(const std::string& extension) {
  std::string pattern = "*.";
  for (char c : extension) {
    if (g_ascii_isalpha(c)) {
      pattern += '[';
      pattern += g_ascii_tolower(c);
      pattern += g_ascii_toupper(c);
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

std::vector<Filter> parse_filters(const Args& args) {
  const Json filters = args.value("filters");
  if (filters.is_null()) return {};
  const auto refuse = [&](const std::string& expected, const Json& found) -> std::vector<Filter> {
    throw ArgumentFailure{"invalid args `filters` for command `" + args.command() + "`: expected " + expected + ", found " +
                          type_name(found)};
  };
  if (!filters.is_array()) return refuse("a list of filters", filters);
  std::vector<Filter> parsed;
  for (const auto& each : filters) {
    if (!each.is_object()) return refuse("a filter record", each);
    Filter filter;
    if (const auto name = each.find("name"); name != each.end() && !name->is_null()) {
      if (!name->is_string()) return refuse("a string as a filter's name", *name);
      filter.name = name->get<std::string>();
    }
    if (const auto extensions = each.find("extensions"); extensions != each.end() && !extensions->is_null()) {
      if (!extensions->is_array()) return refuse("a list of strings as a filter's extensions", *extensions);
      for (const auto& extension : *extensions) {
        if (!extension.is_string()) return refuse("a string as an extension", extension);
        filter.extensions.push_back(extension.get<std::string>());
      }
    }
    parsed.push_back(std::move(filter));
  }
  return parsed;
}

Outcome chosen_paths(const std::vector<std::string>& paths, bool multiple) {
  // The page carries paths as text: a name that is not UTF-8 goes in its lossless form.
  std::vector<std::string> shown;
  for (const auto& path : paths) shown.push_back(path::to_page(path));
  if (multiple) return Json(shown);
  if (shown.empty()) return Outcome::none();
  return Json(shown.front());
}

std::vector<std::pair<std::string, std::string>> message_buttons(const Json& buttons) {
  std::vector<std::pair<std::string, std::string>> shown;
  if (!buttons.is_object()) return {{"ok", "OK"}};
  for (const char* key : {"yes", "no", "ok", "cancel"}) {
    if (buttons.contains(key) && buttons[key].is_string()) shown.emplace_back(key, buttons[key].get<std::string>());
  }
  if (shown.empty()) shown.emplace_back("ok", "OK");
  return shown;
}

GtkFileChooserNative* make_file_dialog(const std::string& title, GtkWindow* parent, bool saving) {
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title.c_str(), parent, saving ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  // Modal, so keys typed while it is open never reach the document behind it.
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  if (saving) gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
  return dialog;
}

// The dialogs GTK makes for native file dialogs (none through a portal).
void click_accept_at_once() {
  GList* all = gtk_window_list_toplevels();
  for (GList* each = all; each; each = each->next) {
    if (!GTK_IS_FILE_CHOOSER_DIALOG(each->data)) continue;
    GtkWidget* accept = gtk_dialog_get_widget_for_response(GTK_DIALOG(each->data), GTK_RESPONSE_ACCEPT);
    if (!GTK_IS_BUTTON(accept) || g_object_get_data(G_OBJECT(accept), "lumisoria-click")) continue;
    g_object_set_data(G_OBJECT(accept), "lumisoria-click", GINT_TO_POINTER(1));
    g_signal_connect(accept, "activate", G_CALLBACK(click_at_once), nullptr);
  }
  g_list_free(all);
}

void show_dialog(Shell& shell, const std::string& label, const std::string& operation, const Args& args, Dispatcher::Respond respond) {
  Window* window = shell.window(label);
  GtkWindow* parent = window ? window->gtk() : nullptr;
  const auto defaults = shell.states().find<DialogDefaults>();
  // Every argument is read before anything is shown, so a refused one leaves the reply to the caller.
  std::string title = args.optional<std::string>("title").value_or("");
  const std::string text = args.optional<std::string>("message").value_or("");
  const std::string kind = args.optional<std::string>("kind").value_or("info");
  const bool multiple = args.optional<bool>("multiple").value_or(false);
  const bool with_filter = args.optional<bool>("withFilter").value_or(false);
  auto default_path = args.optional<std::string>("defaultPath");
  if (default_path) default_path = path::from_page(*default_path);
  const auto filters = parse_filters(args);
  const Json buttons = args.value("buttons");
  if (!buttons.is_null() && !buttons.is_object()) {
    throw ArgumentFailure{"invalid args `buttons` for command `" + args.command() + "`: expected a record, found " + type_name(buttons)};
  }
  const auto shown = message_buttons(buttons);
  if (operation != "message" && operation != "open" && operation != "save") {
    throw ArgumentFailure{"dialog." + operation + " is not available"};
  }
  auto* pending = new Pending{std::move(respond), {}, false, {}, false};
  const auto free_pending = [](gpointer data, GClosure*) { delete static_cast<Pending*>(data); };

  if (operation == "message") {
    GtkWidget* dialog = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               message_type(kind), GTK_BUTTONS_NONE, "%s", title.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    if (!text.empty()) gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
    // Each response id indexes the labels.
    for (const auto& [key, text_label] : shown) {
      pending->labels.push_back(text_label);
      GtkWidget* button = gtk_dialog_add_button(GTK_DIALOG(dialog), text_label.c_str(), static_cast<int>(pending->labels.size() - 1));
      gtk_button_set_use_underline(GTK_BUTTON(button), FALSE);
    }
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), 0);
    g_signal_connect_data(dialog, "response", G_CALLBACK(on_message_response), pending, free_pending, GConnectFlags(0));
    gtk_widget_show(dialog);
    return;
  }

  const bool saving = operation == "save";
  pending->multiple = !saving && multiple;
  if (title.empty() && defaults && defaults->title) title = defaults->title(operation);
  GtkFileChooserNative* dialog = make_file_dialog(title, parent, saving);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, pending->multiple);
  pending->shown = add_filters(chooser, filters);
  pending->with_filter = saving && with_filter;
  // Without a folder of its own the chooser opens on "Recent"; it starts where the document is.
  if (defaults && defaults->folder) {
    const std::string folder = defaults->folder(label);
    if (!folder.empty() && g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  }
  if (const auto& path = default_path) {
    GCharPtr folder(g_path_get_dirname(path->c_str()));
    GCharPtr name(g_path_get_basename(path->c_str()));
    if (g_file_test(folder.get(), G_FILE_TEST_IS_DIR) && std::string_view(folder.get()) != ".") {
      gtk_file_chooser_set_current_folder(chooser, folder.get());
    }
    if (saving) gtk_file_chooser_set_current_name(chooser, name.get());
    else if (g_file_test(path->c_str(), G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, path->c_str());
  }
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_file_response), pending, free_pending, GConnectFlags(0));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  click_accept_at_once();
}

}  // namespace lib::bridge
