// One menu model for the whole program, shown by a menu bar of its own in every window. Every
// change goes through the model, which carries it into each window's bar, so later windows and
// earlier ones show the same labels, accelerators and items.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app/menu/accelerator.hh"

namespace app::menu {

/// What a node of the model is; the last five are the shell's predefined items.
enum class Kind { item, submenu, separator, cut, copy, paste, select_all, full_screen };

/// One entry of the model. Nodes are shared: one that is taken out of its submenu stays alive in
/// the states that hold it and keeps its label and accelerator for when it comes back.
struct Node {
  Kind kind = Kind::item;
  std::string id;              ///< menu command id of items and submenus
  std::string label;           ///< catalogue form, "&" before the access key
  std::optional<Accel> accel;  ///< the accelerator that runs the item
  bool enabled = true;
  std::vector<std::shared_ptr<Node>> children;  ///< a submenu's current children
};
using NodePtr = std::shared_ptr<Node>;

/// Makes a plain item.
NodePtr make_item(std::string id, std::string label, std::optional<Accel> accel = std::nullopt);
/// Makes a submenu with its children.
NodePtr make_submenu(std::string id, std::string label, std::vector<NodePtr> children);
/// Makes a separator or a predefined item.
NodePtr make_predefined(Kind kind, std::string label = {});

/// The menu id a widget of a bar was made for; empty for separators and predefined items.
std::string id_of(GtkWidget* widget);

/// The model and the bars that show it.
class Model {
public:
  /// Receives the id of every chosen item, on the main thread.
  using Run = std::function<void(const std::string&)>;

  Model(std::vector<NodePtr> menus, Run run);
  ~Model();
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  /// The submenus of the bar, in order.
  const std::vector<NodePtr>& menus() const { return menus_; }

  /// Makes a bar for a window and adds its accelerator group to the window. The bar lives as
  /// long as its widget; the caller packs it. Cut, Copy, Paste and Select All act on the web view.
  GtkWidget* attach(GtkWindow* window, WebKitWebView* web_view);
  /// The number of bars alive.
  std::size_t bar_count() const { return bars_.size(); }

  /// Changes a node's label in every bar.
  void set_label(const NodePtr& node, std::string label);
  /// Changes or removes a node's accelerator in every bar.
  void set_accel(const NodePtr& node, std::optional<Accel> accel);
  /// Holds a window's accelerators off (while its page records keys) or gives them back. A page
  /// that loads again or ends gives them back by itself.
  void set_held(GtkWindow* window, bool held);
  /// Enables or disables a node in every bar.
  void set_enabled(const NodePtr& node, bool enabled);
  /// Replaces a submenu's children in every bar.
  void set_children(const NodePtr& submenu, std::vector<NodePtr> children);

  /// @internal Runs a chosen item.
  void run(const std::string& id) const;

private:
  struct Bar;
  void forget(Bar* bar);

  std::vector<NodePtr> menus_;
  Run run_;
  std::vector<std::unique_ptr<Bar>> bars_;
};

}  // namespace app::menu
