/*
 * Opens a document window on a screenshot scene and looks after it. preview() loads the scenario
 * files, builds the scene and checks its page size before it asks for a window, so a failure in
 * these steps is told and no window opens. preview_script() turns the scene into script for the
 * page, set_for_scene() gives a window the scene's size and theme, and close_replaced() retires
 * older previews listed in the shell's documents, which are read under their lock.
 */
#include "shot/preview.hh"

#include <gtk/gtk.h>

#include "file/new/new.hh"
#include "lib/shell.hh"
#include "lib/window.hh"
#include "shot/picture.hh"
#include "shot/scenarios/shots.hh"
#include "shot/shot.hh"
#include "window/appearance/appearance.hh"
#include "window/documents/documents.hh"
#include "words/current.hh"

namespace shot::preview {

using scenarios::Json;

error::Result<std::pair<double, double>> page_size(const Json& scene) {
  auto size = picture::frame::page_size(scene);
  if (!size) return size.error();
  return std::pair{size.value().width, size.value().height};
}

std::pair<double, double> window_size_of(const Json& scene) {
  auto size = page_size(scene);
  return size ? size.value() : std::pair{1440.0, 900.0};
}

std::string preview_script(const Json& scene) {
  // Paths in a scene may hold bytes that are not UTF-8; they are replaced, never thrown on.
  const std::string compact = scene.dump(-1, ' ', false, Json::error_handler_t::replace);
  // Dumping the JSON text a second time quotes and escapes it as one string literal:
  // {"theme":"dark"} becomes "{\"theme\":\"dark\"}". The page therefore stores text, which it has
  // to parse.
  const std::string literal = Json(compact).dump(-1, ' ', false, Json::error_handler_t::replace);
  // The develop.opened mark limits this to the first load in a session, so a reload does not
  // overwrite the stored scene. Frames inside the page are passed over, and an exception from the
  // storage is swallowed.
  return "try { if (window === top && !sessionStorage.getItem('develop.opened')) { sessionStorage.setItem('develop.opened', '1'); "
         "sessionStorage.setItem('develop.scene', " +
         literal + ") } } catch {}";
}

void preview(lib::Shell& shell) {
  auto config = scenarios::load();
  if (!config) return take::tell(shell, config.error().message);
  auto scene = scenarios::shots::preview_scene(config.value(), words::language());
  if (!scene) return take::tell(shell, scene.error().message);
  if (auto size = page_size(scene.value()); !size) return take::tell(shell, size.error().message);
  file::new_window::make_window(shell, std::nullopt, scene.value());
}

void set_for_scene(lib::Window& window, const Json& scene) {
  const auto size = window_size_of(scene);
  if (GtkWindow* gtk = window.gtk()) gtk_window_resize(gtk, static_cast<int>(size.first), static_cast<int>(size.second));
  const auto theme = scene.is_object() ? scene.find("theme") : scene.end();
  // A null or missing theme, as when the preview chose none, leaves the window's appearance alone.
  if (theme != scene.end() && theme->is_string()) window::appearance::paint(window, *theme == "dark");
}

void close_replaced(lib::Shell& shell, const std::string& label) {
  std::vector<std::pair<std::string, bool>> kept;
  {
    auto& documents = window::documents::of(shell);
    std::lock_guard lock(documents.lock);
    const auto found = documents.windows.find(label);
    if (found == documents.windows.end()) return;
    // The exchange empties the list, so a second call for the same label closes nothing. Windows
    // are only noted here and are closed after the lock is released.
    for (const auto& replaced : std::exchange(found->second.replaces, {})) {
      const auto other = documents.windows.find(replaced);
      if (other == documents.windows.end() || !other->second.preview) continue;
      kept.emplace_back(replaced, !other->second.path && !other->second.untouched);
    }
  }
  for (const auto& [replaced, is_edited] : kept) {
    lib::Window* window = shell.window(replaced);
    if (!window) continue;
    // An edited preview may ask to be saved: it comes forward first.
    if (is_edited && window->gtk()) gtk_window_present(window->gtk());
    window->request_close();
  }
}

}  // namespace shot::preview
