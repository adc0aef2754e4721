/*
 * Passes pictures between threads through a locked queue, turns loaded scenarios and window sizes
 * into menu items, and shows failure dialogs. Filling starts in list, which looks for the
 * Scenarios state before it reads the configuration, then hands what entries and size_items built
 * to the callbacks kept in the shell's states. A failed load leaves the menu's earlier items
 * standing and reaches tell only when is_news finds it differs from the last one.
 */
#include "shot/shot.hh"

#include <charconv>
#include <cmath>

#include <gtk/gtk.h>

#include "lib/shell.hh"
#include "lib/window.hh"
#include "shot/scenarios/scenarios.hh"

namespace shot {

using scenarios::Json;

namespace {

std::string shortest(double value) {
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

// nearbyint rounds in the current mode: to nearest, a half to the even number.
std::string whole(double value) { return std::to_string(static_cast<long long>(std::nearbyint(value))); }

}  // namespace

void Channel::send(Delivery delivery) {
  {
    std::lock_guard hold(lock_);
    deliveries_.push_back(std::move(delivery));
  }
  // Notified after the lock is released, so the woken receiver does not run straight into a held
  // mutex.
  arrived_.notify_one();
}

std::optional<Delivery> Channel::receive(std::chrono::milliseconds wait) {
  std::unique_lock hold(lock_);
  // The predicate covers spurious wake-ups and a delivery queued before the wait began; false
  // means the time ran out with the queue still empty.
  if (!arrived_.wait_for(hold, wait, [this] { return !deliveries_.empty(); })) return std::nullopt;
  Delivery delivery = std::move(deliveries_.front());
  deliveries_.pop_front();
  return delivery;
}

namespace fill {

std::string size_label(double width, double height) { return whole(width) + " \xC3\x97 " + whole(height); }

std::vector<SizeItem> size_items(const std::vector<scenarios::shots::Size>& sizes) {
  std::vector<SizeItem> items;
  for (const auto& [width, height] : sizes) {
    // The last field is read before the push, so the first item gets false and the later ones
    // true.
    items.push_back({"windowSize:" + shortest(width) + ":" + shortest(height), size_label(width, height), !items.empty()});
  }
  return items;
}

std::vector<Entry> entries(const scenarios::Config& config) {
  std::vector<Entry> top;
  for (const auto& scenario : config.scenarios) {
    const auto found = scenario.find("rowOf");
    // A member of a row is listed under the row's own groups and name, which gives the members one
    // common path.
    const Json& source = found != scenario.end() && found->is_object() ? *found : scenario;
    const auto path = scenarios::path_of(source);
    if (!path) continue;
    std::vector<Entry>* list = &top;
    std::string group_path;
    const auto groups = source.find("groups");
    if (groups != source.end() && groups->is_string()) {
      const std::string& text = groups->get_ref<const std::string&>();
      for (std::size_t start = 0; start <= text.size();) {
        // npos is clamped to the text's length, so the last part ends there and the next start,
        // one past it, ends the loop. "a..b" yields the same groups as "a.b".
        const std::size_t end = std::min(text.find('.', start), text.size());
        const std::string part = text.substr(start, end - start);
        start = end + 1;
        if (part.empty()) continue;
        group_path = group_path.empty() ? part : group_path + "." + part;
        // Only the last entry counts, so a group split by others gets a submenu per run.
        if (list->empty() || !list->back().is_group || list->back().path != group_path) {
          list->push_back(Entry{true, part, group_path, {}});
        }
        // The pointer stays valid because, until the next scenario starts again from top, only the
        // list it points to grows.
        list = &list->back().entries;
      }
    }
    // Neighbours with an equal path collapse into one item; this is how a row becomes a single
    // entry.
    if (list->empty() || list->back().is_group || list->back().path != *path) {
      list->push_back(Entry{false, source["name"].get<std::string>(), *path, {}});
    }
  }
  return top;
}

std::string title(const std::string& name) {
  std::string result;
  for (std::size_t start = 0; start <= name.size();) {
    const std::size_t end = std::min(name.find('-', start), name.size());
    const std::string part = name.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    // The first character upper-cased as Unicode has it; the rest stays as written.
    const char* rest = g_utf8_next_char(part.c_str());
    // Upper-casing can lengthen the text ("ß" becomes "SS"), so GLib returns a new string that has
    // to be freed here.
    gchar* first = g_utf8_strup(part.c_str(), rest - part.c_str());
    if (!result.empty()) result += ' ';
    result += first;
    result += rest;
    g_free(first);
  }
  return result;
}

std::optional<std::string> accelerator(int counted) {
  if (counted < 1 || counted > 9) return std::nullopt;
  return "Alt+CmdOrCtrl+Shift+" + std::to_string(counted);
}

bool is_news(Told& told, const std::optional<std::string>& failure) {
  // Comparing and storing happen under one lock, so two threads with the same failure cannot both
  // find it new.
  std::lock_guard hold(told.lock);
  const bool news = failure && told.failure != failure;
  told.failure = failure;
  return news;
}

void list(lib::Shell& shell) {
  const auto menu = shell.states().find<Scenarios>();
  if (!menu) return;
  auto config = scenarios::load();
  const auto told = shell.states().find<Told>();
  const std::optional<std::string> failure = config ? std::nullopt : std::optional(config.error().message);
  if (told && is_news(*told, failure)) take::tell(shell, *failure);
  if (!config) return;
  menu->set_entries(entries(config.value()));
  if (const auto sizes = shell.states().find<WindowSizes>()) sizes->set_items(size_items(scenarios::shots::window_sizes(config.value())));
}

void show_size(lib::Shell& shell, lib::Window& window) {
  const auto sizes = shell.states().find<WindowSizes>();
  GtkWindow* gtk = window.gtk();
  // An inactive window must not overwrite the size shown for the focused one.
  if (!sizes || !gtk || !gtk_window_is_active(gtk)) return;
  // GTK 3 gives the size in logical pixels.
  int width = 0, height = 0;
  gtk_window_get_size(gtk, &width, &height);
  sizes->show(size_label(width, height));
}

}  // namespace fill

namespace take {

void tell(lib::Shell&, const std::string& message) {
  // The message goes in as an argument to "%s", so a percent sign in it is not read as a format.
  // Being GTK, this belongs on the main thread.
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "Shot");
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

}  // namespace take

}  // namespace shot
