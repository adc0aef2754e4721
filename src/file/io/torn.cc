/*
 * Asks the user, one dialog at a time, whether to write the kept copy back for each save that
 * `write::torn_saves` reports. `offer_torn_saves` reads the list once and `ask` shows its first
 * entry; the response handler settles that entry and calls `ask` again until the list is empty.
 * `ask` returns while its dialog is still open, so what the handler needs lives on the heap in an
 * `Asked`, freed together with the signal connection.
 */
#include "file/io/torn.hh"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <gtk/gtk.h>

#include "file/io/save.hh"
#include "file/io/write.hh"
#include "lib/page_path.hh"
#include "lib/shell.hh"
#include "lib/window.hh"
#include "words/words.hh"

namespace file::io {

namespace {

// Positive numbers, since GTK's own responses, such as the one for a closed dialog, are negative.
enum Answer { put_back = 1, keep = 2 };

// The text of a kept copy; nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // An empty copy gives an empty vector rather than nothing, so an empty old text can still be put
  // back.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Asks about one torn save, then the next.
void ask(lib::Shell& shell, std::shared_ptr<std::vector<write::TornSave>> left) {
  if (left->empty()) return;
  const write::TornSave save = left->front();
  // Taken off before the answer comes, so an entry whose write fails is not asked about again in
  // this round.
  left->erase(left->begin());
  lib::Window* main = shell.window(shell.context().manifest.window.label);
  const std::string shown_path = lib::path::display(lib::path::to_page(save.path));
  const std::string name = lib::path::display(lib::path::to_page(std::filesystem::path(save.path).filename().string()));
  const std::string title = words::say_with("messages.torn.title", {{"name", name}});
  // The title passes through "%s" because a file name may hold a "%", which would otherwise be
  // read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(main ? main->gtk() : nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_WARNING,
                                             GTK_BUTTONS_NONE, "%s", title.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  const std::string copy = lib::path::display(lib::path::to_page(save.copy));
  const std::string text = words::say_with("messages.torn.text", {{"path", shown_path}, {"copy", copy}});
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), words::say_with("messages.torn.keep").c_str(), keep);
  gtk_dialog_add_button(GTK_DIALOG(dialog), words::say_with("messages.torn.putBack").c_str(), put_back);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), put_back);
  struct Asked {
    lib::Shell& shell;
    write::TornSave save;
    std::shared_ptr<std::vector<write::TornSave>> left;
  };
  auto* asked = new Asked{shell, save, std::move(left)};
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkDialog* shown, int response, gpointer data) {
        auto* answered = static_cast<Asked*>(data);
        // Destroying the dialog frees what it was given; the next question needs these.
        lib::Shell& owner = answered->shell;
        const auto rest = answered->left;
        // Every response but `put_back` counts as keeping the file as it stands, closing the
        // dialog included.
        bool is_kept = true;
        if (response == put_back) {
          const auto old = contents(answered->save.copy);
          // A copy that cannot be written back stays, and so does its record: the next start asks again.
          if (!old || !write::write_atomic(answered->save.path, *old, io_of(owner))) {
            gtk_widget_destroy(GTK_WIDGET(shown));
            ask(owner, rest);
            return;
          }
          is_kept = false;
        }
        // Must follow the write, so that the save is settled only once the old text is back in
        // place.
        write::settle_torn_save(answered->save, is_kept);
        gtk_widget_destroy(GTK_WIDGET(shown));
        ask(owner, rest);
      }),
      asked, [](gpointer data, GClosure*) { delete static_cast<Asked*>(data); }, GConnectFlags(0));
  gtk_widget_show(dialog);
}

}  // namespace

void offer_torn_saves(lib::Shell& shell) {
  // Taken from `io_of`, so it is the same folder that `write_file` and `write_bytes` are
  // registered with.
  const std::string folder = io_of(shell).keep_folder;
  auto torn = std::make_shared<std::vector<write::TornSave>>(write::torn_saves(folder));
  ask(shell, std::move(torn));
}

}  // namespace file::io
