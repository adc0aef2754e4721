/*
 * Takes optional items out of the View and File submenus and puts them back where they belong.
 * Each change copies the submenu's children, edits the copy and hands the whole list to the model.
 * A hidden item lives on in `ViewItems` or `SaveCopy`, so the same node returns. The overloads
 * that take the shell look these states up and do nothing while they are missing.
 */
#include "app/menu/items.hh"

#include <algorithm>
#include <iterator>

#include "lib/shell.hh"

namespace {

using app::menu::NodePtr;
using Children = std::vector<NodePtr>;

// Gives -1 when nothing matches, and an empty id matches nothing. Callers that add 1 thus get 0,
// the front of the submenu.
std::ptrdiff_t index_of(const Children& children, const std::string& id) {
  const auto found = std::find_if(children.begin(), children.end(), [&](const NodePtr& child) { return !id.empty() && child->id == id; });
  return found == children.end() ? -1 : std::distance(children.begin(), found);
}

// Compares the nodes themselves, not their ids.
bool holds(const Children& children, const NodePtr& node) { return std::find(children.begin(), children.end(), node) != children.end(); }

// Where a View item comes back, in the submenu's current children.
std::size_t place_of(const Children& children, const std::string& id) {
  if (id == "format") return static_cast<std::size_t>(index_of(children, "outline") + 1);
  // Right before the last child, which in the View menu is Full Screen.
  if (id == "note") return children.empty() ? 0 : children.size() - 1;
  std::vector<std::string> before;
  for (const char* each : app::menu::items::viewItemOrder) {
    if (id == each) break;
    before.emplace_back(each);
  }
  // Backwards, to find the last shown item that goes before this one. For "page" that is Markdown
  // if shown, else Centered.
  for (auto at = children.size(); at-- > 0;) {
    if (std::find(before.begin(), before.end(), children[at]->id) != before.end()) return at + 1;
  }
  const auto search = index_of(children, "searchSidebar");
  // None of the earlier ones is shown: two places past Search skips Search and the separator. With
  // Search at 3 the item goes to 5; the bound keeps the place inside a shorter list.
  return search < 0 ? 0 : std::min(children.size(), static_cast<std::size_t>(search + 2));
}

}  // namespace

namespace app::menu::items {

error::Result<error::Done> set_view_item(app::menu::Model& model, ViewItems& items, file::SaveCopy* save_copy, const std::string& id,
                                         bool shown) {
  if (id == "saveCopy") return save_copy ? file::set_save_copy_shown(model, *save_copy, shown) : error::Done{};
  const auto found = std::find_if(items.items.begin(), items.items.end(), [&](const NodePtr& item) { return item->id == id; });
  if (found == items.items.end()) return error::Done{};
  const NodePtr& item = *found;
  Children children = items.view->children;
  const bool present = holds(children, item);
  // Asking for the state it is already in leaves the model untouched, so an item is never inserted
  // twice.
  if (present == shown) return error::Done{};
  if (!shown) {
    std::erase(children, item);
    if (id == "page") std::erase(children, items.zoom);
  } else {
    const auto at = children.begin() + static_cast<std::ptrdiff_t>(place_of(children, id));
    const auto inserted = children.insert(at, item);
    // Uses the iterator the first insertion returned, since that insertion may have moved the
    // vector's storage and made `at` invalid.
    if (id == "page" && !holds(children, items.zoom)) children.insert(inserted + 1, items.zoom);
  }
  model.set_children(items.view, std::move(children));
  return error::Done{};
}

error::Result<error::Done> set_view_item(lib::Shell& shell, const std::string& id, bool shown) {
  const auto model = shell.states().find<app::menu::Model>();
  const auto items = shell.states().find<ViewItems>();
  if (!model || !items) return error::Done{};
  // May be missing; it is then passed as null, which matters for "saveCopy" alone.
  const auto save_copy = shell.states().find<file::SaveCopy>();
  return set_view_item(*model, *items, save_copy.get(), id, shown);
}

}  // namespace app::menu::items

namespace file {

error::Result<error::Done> set_save_copy_shown(app::menu::Model& model, SaveCopy& save_copy, bool shown) {
  Children children = save_copy.file->children;
  if (holds(children, save_copy.item) == shown) return error::Done{};
  if (!shown) {
    std::erase(children, save_copy.item);
  } else {
    // Without Save As in the menu, -1 + 1 puts the item at the front.
    children.insert(children.begin() + (index_of(children, "saveAs") + 1), save_copy.item);
  }
  model.set_children(save_copy.file, std::move(children));
  return error::Done{};
}

error::Result<error::Done> set_save_copy_shown(lib::Shell& shell, bool shown) {
  const auto model = shell.states().find<app::menu::Model>();
  const auto save_copy = shell.states().find<SaveCopy>();
  if (!model || !save_copy) return error::Done{};
  return set_save_copy_shown(*model, *save_copy, shown);
}

}  // namespace file
