/*
 * Fills the submenu of recent files from a list of names, through the model so that every bar
 * follows.
 */
#include "app/menu/recent.hh"

#include "words/words.hh"
#include "lib/shell.hh"

namespace app::menu::recent {

void rebuild(Model& model, file::recent::Menu& menu, const std::vector<std::string>& names) {
  std::vector<NodePtr> children;
  // The id carries the position in `names`: two names give `recent:0` and `recent:1`, then the
  // separator and the clearing item.
  for (std::size_t index = 0; index < names.size(); ++index) {
    children.push_back(make_item("recent:" + std::to_string(index), literal_label(names[index])));
  }
  if (!names.empty()) {
    children.push_back(make_predefined(Kind::separator));
    children.push_back(make_item("clearRecent", words::say_with("menu.clearRecent")));
  }
  model.set_children(menu.submenu, std::move(children));
  model.set_enabled(menu.submenu, !names.empty());
}

void rebuild(lib::Shell& shell, const std::vector<std::string>& names) {
  // Does nothing unless both states are registered.
  const auto model = shell.states().find<Model>();
  const auto menu = shell.states().find<file::recent::Menu>();
  if (model && menu) rebuild(*model, *menu, names);
}

}  // namespace app::menu::recent
