/*
 * Connects the menu model to the windows, the commands and the rest of the program. `build` makes
 * the model and registers it with the shell's states; `install` and `attach` then give the windows
 * their bars, so `build` must come first. A chosen item comes back as its id in `run_command`,
 * which handles some ids natively and sends the others to the front window's page as a "menu"
 * event. The page in turn changes accelerators and optional items through the registered commands.
 */
#include "app/menu/menu.hh"

#include "app/menu/pick.hh"

#include <charconv>
#include <cmath>

#include "app/menu/accelerator.hh"
#include "app/menu/hide.hh"
#include "app/menu/labels.hh"
#include "app/menu/page_first.hh"
#include "app/quit/quit.hh"
#include "dev/dev.hh"
#include "file/new/new.hh"
#include "file/recent/recent.hh"
#include "lib/bridge/dispatcher.hh"
#include "lib/bridge/events.hh"
#include "lib/gobject_ptr.hh"
#include "lib/shell.hh"
#include "shot/preview.hh"
#include "shot/shot.hh"
#include "shot/take.hh"
#include "app/menu/items.hh"
#include "window/documents/documents.hh"
#include "words/words.hh"

namespace app::menu {

namespace {

// The bar is stored on its window under this key, which also marks the window as done for
// `attach`.
constexpr const char* bar_key = "lumisoria-menu-bar";

// The vertical box the bar sits in: the window's own, else one made around its web view.
GtkBox* box_of(GtkWindow* window) {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
  if (child && GTK_IS_BOX(child) && gtk_orientable_get_orientation(GTK_ORIENTABLE(child)) == GTK_ORIENTATION_VERTICAL) {
    return GTK_BOX(child);
  }
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  if (child) {
    // Removing the child drops the window's reference; this one keeps the web view alive until the
    // new box has taken it.
    const auto held = lib::GObjectPtr<GtkWidget>::ref(child);
    gtk_container_remove(GTK_CONTAINER(window), child);
    gtk_box_pack_start(GTK_BOX(box), child, TRUE, TRUE, 0);
  }
  gtk_container_add(GTK_CONTAINER(window), box);
  // GTK 3 widgets start hidden, and a hidden box would hide the web view inside it.
  gtk_widget_show(box);
  return GTK_BOX(box);
}

// An empty string means that no document window is in front. "main" is the answer only while the
// documents state is not registered.
std::string front_label(lib::Shell& shell) {
  if (auto documents = shell.states().find<window::documents::Documents>()) {
    // The label is copied out while the lock is held.
    std::lock_guard lock(documents->lock);
    return documents->front.value_or("");
  }
  return "main";
}

std::optional<std::size_t> recent_index(std::string_view rest) {
  // std::from_chars takes no plus sign, so one is removed first: "+3" gives 3, while "++3", "3x"
  // and an empty text give none.
  if (rest.starts_with('+')) rest.remove_prefix(1);
  std::uint64_t index = 0;
  const auto [end, failure] = std::from_chars(rest.data(), rest.data() + rest.size(), index);
  if (rest.empty() || failure != std::errc{} || end != rest.data() + rest.size()) return std::nullopt;
  if (index > std::numeric_limits<std::size_t>::max()) return std::nullopt;
  return static_cast<std::size_t>(index);
}

// The whole text must be a number of at least 1: "800" and "1e3" pass, "0.5" and "800px" do not.
// std::from_chars also reads "inf" and "nan", hence the test for finite values.
std::optional<double> size_part(std::string_view text) {
  double value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Only sizes a window can take: positive and finite.
  if (text.empty() || failure != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) || value < 1) {
    return std::nullopt;
  }
  return value;
}

// The makers' size items: true when the id was one, whatever came of it.
bool resize_front(lib::Shell& shell, std::string_view rest) {
  const auto colon = rest.find(':');
  // False lets `run_command` go on with the id. From here on the id counts as a size, so a bad
  // number such as "0:600" ends here without reaching the page.
  if (colon == std::string_view::npos) return false;
  const auto width = size_part(rest.substr(0, colon));
  const auto height = size_part(rest.substr(colon + 1));
  if (!width || !height) return true;
  if (auto documents = shell.states().find<window::documents::Documents>()) {
    if (lib::Window* front = window::documents::front(shell)) {
      // GTK takes whole pixels: 800.5 becomes 801.
      gtk_window_resize(front->gtk(), static_cast<int>(std::lround(*width)), static_cast<int>(std::lround(*height)));
    }
  }
  return true;
}

// The scenario items depth first; the first nine get the digits as accelerators.
void append_entries(std::vector<NodePtr>& into, const std::vector<shot::fill::Entry>& entries, int& counted) {
  for (const auto& entry : entries) {
    // A group becomes a submenu led by its own Take All, whose id carries the group's path. Groups
    // take no number themselves, but the count runs on through them: for a scenario, a group of
    // two and another scenario the numbers are 1, then 2 and 3, then 4.
    if (entry.is_group) {
      std::vector<NodePtr> children{make_item("scenarios:" + entry.path, words::say_with("menu.takeAll")),
                                    make_predefined(Kind::separator)};
      append_entries(children, entry.entries, counted);
      // Titles are shown as written, so a "&" in one must not turn into an access key.
      into.push_back(make_submenu("", literal_label(shot::fill::title(entry.title)), std::move(children)));
      continue;
    }
    std::optional<Accel> accel;
    // Counts every scenario, also those past the last accelerator. A string that does not parse
    // just leaves the item without one.
    if (const auto text = shot::fill::accelerator(++counted)) {
      if (auto parsed = parse_accelerator(*text)) accel = parsed.value();
    }
    into.push_back(make_item("scenario:" + entry.path, literal_label(shot::fill::title(entry.title)), accel));
  }
}

}  // namespace

std::vector<NodePtr> scenario_nodes(const std::vector<shot::fill::Entry>& entries) {
  std::vector<NodePtr> nodes;
  // Starts afresh on each call, so a refilled menu is numbered from 1 again.
  int counted = 0;
  append_entries(nodes, entries, counted);
  return nodes;
}

error::Result<MenuBar> build(lib::Shell& shell) {
  // The callback keeps a reference to the shell, which therefore has to outlive the model.
  auto made = make_menus([&shell](const std::string& id) { run_command(shell, id); });
  if (!made) return made.error();
  auto& menus = made.value();
  // From here on the states are found by type: `attach` needs the model, and the commands for
  // items and shortcuts do nothing until these are registered.
  shell.states().manage(menus.recent);
  shell.states().manage(menus.save_copy);
  shell.states().manage(menus.view_items);
  shell.states().manage(menus.model);
  shell.states().manage(menus.labels);
  // `make_menus` fills the makers' menus only when LUMISORIA_MAKERS is defined; otherwise these
  // pointers stay null and the handlers are not registered.
  if (menus.window_sizes) {
    // Weak, so that the handlers stored in the states do not keep the model alive; a call after it
    // is gone does nothing.
    const std::weak_ptr<Model> model = menus.model;
    const NodePtr submenu = menus.window_sizes, size = menus.window_size;
    shell.states().manage(std::make_shared<shot::fill::WindowSizes>(
        shot::fill::WindowSizes{[model, submenu, size](const std::vector<shot::fill::SizeItem>& items) {
                                  const auto held = model.lock();
                                  if (!held) return;
                                  // The size item is the same node on every refill, so the label
                                  // handler below still reaches the one on show. The separators
                                  // are made anew.
                                  std::vector<NodePtr> children{size, make_predefined(Kind::separator)};
                                  for (const auto& item : items) {
                                    if (item.separated) children.push_back(make_predefined(Kind::separator));
                                    children.push_back(make_item(item.id, item.label));
                                  }
                                  held->set_children(submenu, std::move(children));
                                },
                                [model, size](const std::string& text) {
                                  if (const auto held = model.lock()) held->set_label(size, text);
                                }}));
    const NodePtr scenarios = menus.scenarios;
    shell.states().manage(
        std::make_shared<shot::fill::Scenarios>(shot::fill::Scenarios{[model, scenarios](const std::vector<shot::fill::Entry>& entries) {
          const auto held = model.lock();
          if (!held) return;
          // Keeps the first two children, Take All and its separator, and replaces the rest. The
          // submenu must therefore always hold at least these two, as `make_menus` lays it out.
          std::vector<NodePtr> children(scenarios->children.begin(), scenarios->children.begin() + 2);
          for (auto& node : scenario_nodes(entries)) children.push_back(std::move(node));
          held->set_children(scenarios, std::move(children));
        }}));
    shell.states().manage(std::make_shared<shot::fill::Told>());
  }
  if (menus.record_events) {
    const std::weak_ptr<Model> model = menus.model;
    const NodePtr item = menus.record_events;
    auto recording = std::make_shared<dev::Recording>();
    recording->set_text = [model, item](const std::string& text) {
      if (const auto held = model.lock()) held->set_label(item, text);
    };
    shell.states().manage(recording);
  }
  if (menus.shot && menus.stop_taking) {
    const std::weak_ptr<Model> model = menus.model;
    const NodePtr shot_menu = menus.shot, stop = menus.stop_taking;
    shell.states().manage(std::make_shared<shot::take::StopItem>(shot::take::StopItem{[model, shot_menu, stop](bool shown) {
      const auto held = model.lock();
      if (!held) return;
      std::vector<NodePtr> children;
      // Stop is put first and then skipped in the copy, so showing it twice still gives one, and
      // hiding it when absent changes nothing in the list.
      if (shown) children.push_back(stop);
      for (const auto& child : shot_menu->children) {
        if (child != stop) children.push_back(child);
      }
      held->set_children(shot_menu, std::move(children));
    }}));
  }
  return MenuBar{};
}

error::Result<error::Done> install(lib::Shell& shell, const MenuBar&) {
  for (const auto& label : shell.labels()) {
    if (lib::Window* window = shell.window(label)) attach(shell, *window);
  }
  return error::Done{};
}

GtkWidget* bar_of(GtkWindow* window) { return static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(window), bar_key)); }

void attach(lib::Shell& shell, lib::Window& window) {
  const auto model = shell.states().find<Model>();
  // A window that has its bar already is left alone, so a second call adds no second bar.
  if (!model || !window.gtk() || bar_of(window.gtk())) return;
  GtkBox* box = box_of(window.gtk());
  GtkWidget* bar = model->attach(window.gtk(), window.web_view());
  gtk_box_pack_start(box, bar, FALSE, FALSE, 0);
  // The bar was packed at the end, below the web view; this moves it to the top.
  gtk_box_reorder_child(box, bar, 0);
  gtk_widget_show_all(bar);
  // A plain pointer without a reference: the container around the bar owns it.
  g_object_set_data(G_OBJECT(window.gtk()), bar_key, bar);
  // Has to follow the packing and showing: `set_up` looks for the bar among the box's children,
  // and `watch` hides it, which a later gtk_widget_show_all on the bar would not be meant to undo.
  hide::set_up(window.gtk());
  give_page_keys_first(window.gtk(), bar);
}

void run_command(lib::Shell& shell, const std::string& id) {
  constexpr std::string_view size_prefix = "windowSize:";
  // The order of the tests matters: an id that no test takes falls through to the front window.
  if (id.starts_with(size_prefix) && resize_front(shell, std::string_view(id).substr(size_prefix.size()))) return;
#ifdef LUMISORIA_MAKERS
  if (id == "preview") return shot::preview::preview(shell);
  if (id == "recordEvents") return (void)dev::toggle(shell);
  // True means that the id was one of its own and is dealt with.
  if (shot::take::run_command(shell, id)) return;
#endif
  // Handled natively, so these work without any document window.
  if (id == "new") return file::new_window::make_window(shell, std::nullopt);
  if (id == "quit") return app::quit::quit(shell);
  if (id == "clearRecent") return file::recent::set(shell, {}, std::nullopt);
  constexpr std::string_view recent = "recent:";
  if (id.starts_with(recent)) {
    // An id whose rest is no number is not dropped here but goes on to the page like an unknown
    // id.
    if (const auto index = recent_index(std::string_view(id).substr(recent.size()))) {
      file::recent::open_nth(shell, *index);
      return;
    }
  }
  const std::string front = front_label(shell);
  if (!front.empty()) {
    // The page gets the bare id, such as "save", and decides what it means.
    lib::bridge::emit_to(shell, front, "menu", lib::bridge::Json(id));
    return;
  }
  // With no window in front, Open is the one remaining item that still works; other ids end here
  // without effect.
  if (id == "open") pick(shell);
}

void register_commands(lib::bridge::Dispatcher& dispatcher) {
  using lib::bridge::Call;
  using lib::bridge::Outcome;
  dispatcher.add_sync("set_shortcuts", [](Call& call) -> Outcome {
    const auto given = call.args.any("shortcuts");
    // A wrong shape is thrown as an argument failure, while a string that is no accelerator comes
    // back below as the command's error. In both cases no accelerator has changed.
    if (!given.is_object()) throw lib::bridge::ArgumentFailure{"invalid args `shortcuts` for command `set_shortcuts`: expected an object"};
    labels::Shortcuts shortcuts;
    for (const auto& [id, value] : given.items()) {
      if (value.is_null()) {
        // Null removes the accelerator: {"save": null} leaves Save without one, while an id left
        // out of the object keeps its own.
        shortcuts[id] = std::nullopt;
      } else if (value.is_string()) {
        shortcuts[id] = value.get<std::string>();
      } else {
        throw lib::bridge::ArgumentFailure{"invalid args `shortcuts` for command `set_shortcuts`: expected strings or null"};
      }
    }
    if (auto done = labels::set_shortcuts(call.shell, shortcuts); !done) return done.error();
    return Outcome::none();
  });
  // The calling window's accelerators only: keys are recorded where the focus is, and the other
  // windows keep theirs whatever becomes of this one.
  dispatcher.add_sync("hold_shortcuts", [](Call& call) -> Outcome {
    const auto held = call.args.required<bool>("held");
    const auto model = call.shell.states().find<Model>();
    // A calling window that is gone, or a model not yet built, is passed over and the command
    // still succeeds.
    if (lib::Window* window = call.shell.window(call.label); model && window && window->gtk()) model->set_held(window->gtk(), held);
    return Outcome::none();
  });
  dispatcher.add_sync("set_view_item", [](Call& call) -> Outcome {
    const auto id = call.args.required<std::string>("id");
    const auto shown = call.args.required<bool>("shown");
    // An unknown id, or a call before the menu is built, counts as done too.
    if (auto done = app::menu::items::set_view_item(call.shell, id, shown); !done) return done.error();
    return Outcome::none();
  });
}

}  // namespace app::menu
