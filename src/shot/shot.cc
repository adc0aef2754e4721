#include "shot/shot.hh"

#include <charconv>
#include <cmath>

#include <gtk/gtk.h>

#include "lib/shell.hh"
#include "lib/window.hh"
#include "shot/scenarios/scenarios.hh"

namespace shot {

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
  arrived_.notify_one();
}

std::optional<Delivery> Channel::receive(std::chrono::milliseconds wait) {
  std::unique_lock hold(lock_);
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
    items.push_back({"windowSize:" + shortest(width) + ":" + shortest(height), size_label(width, height), !items.empty()});
  }
  return items;
}

bool is_news(Told& told, const std::optional<std::string>& failure) {
  std::lock_guard hold(told.lock);
  const bool news = failure && told.failure != failure;
  told.failure = failure;
  return news;
}

void list(lib::Shell& shell) {
  const auto sizes = shell.states().find<WindowSizes>();
  if (!sizes) return;
  auto config = scenarios::load();
  const auto told = shell.states().find<Told>();
  const std::optional<std::string> failure = config ? std::nullopt : std::optional(config.error().message);
  if (told && is_news(*told, failure)) take::tell(shell, *failure);
  if (!config) return;
  sizes->set_items(size_items(scenarios::shots::window_sizes(config.value())));
}

void show_size(lib::Shell& shell, lib::Window& window) {
  const auto sizes = shell.states().find<WindowSizes>();
  GtkWindow* gtk = window.gtk();
  if (!sizes || !gtk || !gtk_window_is_active(gtk)) return;
  // GTK 3 gives the size in logical pixels.
  int width = 0, height = 0;
  gtk_window_get_size(gtk, &width, &height);
  sizes->show(size_label(width, height));
}

}  // namespace fill

namespace take {

void tell(lib::Shell&, const std::string& message) {
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "Shot");
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

}  // namespace take

}  // namespace shot
