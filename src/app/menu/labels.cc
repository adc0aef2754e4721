/*
 * Changes accelerators and label texts of a menu that is already built. Both work on the nodes
 * that `Labels` kept while the menu was made and send their changes through the model. The
 * overloads that take the shell find these states first and succeed without doing anything when
 * one is missing.
 */
#include "app/menu/labels.hh"

#include <vector>

#include "dev/dev.hh"
#include "words/words.hh"
#include "lib/shell.hh"

namespace app::menu::labels {

error::Result<error::Done> set_shortcuts(Model& model, const Labels& labels, const Shortcuts& shortcuts) {
  // Every change is parsed before any is made, so a bad string leaves the bar as it was.
  std::vector<std::pair<const NodePtr*, std::optional<Accel>>> changes;
  for (const auto& [key, node] : labels.items) {
    const auto found = shortcuts.find(node->id);
    // The walk goes over the kept items, so an id in the map that belongs to none of them is
    // ignored without an error.
    if (found == shortcuts.end()) continue;
    if (!found->second) {
      changes.emplace_back(&node, std::nullopt);
      continue;
    }
    auto accel = parse_accelerator(*found->second);
    // Nothing has reached the model yet, so returning here needs no undoing.
    if (!accel) return accel.error();
    changes.emplace_back(&node, accel.value());
  }
  for (const auto& [node, accel] : changes) model.set_accel(*node, accel);
  return error::Done{};
}

error::Result<error::Done> set_shortcuts(lib::Shell& shell, const Shortcuts& shortcuts) {
  const auto model = shell.states().find<Model>();
  const auto labels = shell.states().find<Labels>();
  if (!model || !labels) return error::Done{};
  return set_shortcuts(*model, *labels, shortcuts);
}

void relabel(Model& model, const Labels& labels, const file::recent::Menu* recent) {
  for (const auto* list : {&labels.items, &labels.submenus, &labels.systems}) {
    for (const auto& [key, node] : *list) model.set_label(node, words::say_with(key));
  }
  if (!recent) return;
  // Clear Menu is not among the kept labels, so it is looked up by id in the submenu's current
  // children; the other children keep their text.
  for (const auto& child : recent->submenu->children) {
    if (child->kind == Kind::item && child->id == "clearRecent") model.set_label(child, words::say_with("menu.clearRecent"));
  }
}

error::Result<error::Done> relabel(lib::Shell& shell) {
  const auto model = shell.states().find<Model>();
  const auto labels = shell.states().find<Labels>();
  if (!model || !labels) return error::Done{};
  const auto recent = shell.states().find<file::recent::Menu>();
  relabel(*model, *labels, recent.get());
  return error::Done{};
}

}  // namespace app::menu::labels

namespace app::menu {

void relabel(lib::Shell& shell) {
  (void)labels::relabel(shell);
  // The recording item's text follows the recording state, so it is relabelled apart.
  (void)dev::relabel(shell);
}

}  // namespace app::menu
