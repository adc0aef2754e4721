#include "app/menu/pick.hh"

#include <string>

#include <gtk/gtk.h>

#include "words/words.hh"
#include "file/open/open.hh"
#include "lib/bridge/dialogs.hh"
#include "lib/gobject_ptr.hh"
#include "lib/shell.hh"

namespace app::menu {

namespace {

// What the program can open: Markdown and text, bundles, and the formats it imports.
constexpr const char* readable[] = {"md", "markdown", "txt", "textbundle", "textpack", "rtf", "docx", "odt", "pdf", "html", "htm"};

void on_response(GtkNativeDialog* dialog, int response, gpointer data) {
  // The dialog's own reference, made in `pick`, goes with its answer.
  const auto owned = lib::GObjectPtr<GtkNativeDialog>::adopt(dialog);
  auto* shell = static_cast<lib::Shell*>(data);
  if (response == GTK_RESPONSE_ACCEPT) {
    if (lib::GCharPtr path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))); path) {
      file::open::open_path(*shell, path.get(), std::nullopt);
    }
  }
}

}  // namespace

void pick(lib::Shell& shell) {
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, words::say_with("panels.documents").c_str());
  for (const char* extension : readable) gtk_file_filter_add_pattern(filter, lib::bridge::any_case_pattern(extension).c_str());
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), &shell);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace app::menu
