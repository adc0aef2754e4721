// The shared states the menu builder registers, through which other code changes the bar later.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/menu/model.hh"
#include "error.hh"

namespace app::menu {

/// Every labelled node with its label key, in the order the builder made them.
struct Labels {
  using Pairs = std::vector<std::pair<std::string, NodePtr>>;
  Pairs items;     ///< plain items
  Pairs submenus;  ///< Open Recent and every submenu
  Pairs systems;   ///< the Full Screen item
};

}  // namespace app::menu

namespace file::recent {

/// The Open Recent submenu.
struct Menu {
  app::menu::NodePtr submenu;
};

}  // namespace file::recent

namespace file {

/// The File submenu and its optional Save Copy item.
struct SaveCopy {
  app::menu::NodePtr file;
  app::menu::NodePtr item;
};

}  // namespace file

namespace app::menu::items {

/// The View submenu's optional items (`centered`, `markdown`, `page`, `note`, `format`), the View
/// submenu and the Zoom submenu.
struct ViewItems {
  std::vector<app::menu::NodePtr> items;
  app::menu::NodePtr view;
  app::menu::NodePtr zoom;
};

}  // namespace app::menu::items

namespace app::menu {

/// Everything `build` makes, before it is registered with the shell.
struct Menus {
  std::shared_ptr<Model> model;
  std::shared_ptr<Labels> labels;
  std::shared_ptr<file::recent::Menu> recent;
  std::shared_ptr<file::SaveCopy> save_copy;
  std::shared_ptr<app::menu::items::ViewItems> view_items;
  /// The makers' Window Size submenu and its size item; none in an ordinary build.
  NodePtr window_sizes;
  NodePtr window_size;
  /// The makers' Scenarios submenu; none in an ordinary build.
  NodePtr scenarios;
  /// The makers' Dev menu item that starts and stops recording; none in an ordinary build.
  NodePtr record_events;
  /// The makers' Shot menu and its Stop item, shown while a run goes on.
  NodePtr shot;
  NodePtr stop_taking;
};

/// Builds the model from the menu table with labels in the current language.
error::Result<Menus> make_menus(Model::Run run);

}  // namespace app::menu
