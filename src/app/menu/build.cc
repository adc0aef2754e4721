// The menu table: File, Edit, View and Help with their ids, label keys and factory accelerators.
#include "app/menu/states.hh"

#include "words/words.hh"

namespace app::menu {

namespace {

// Makes the nodes and keeps each labelled one with its label key, in the order of making.
class Maker {
public:
  // Keeps a reference, so the Labels must outlive the Maker; `make_menus` holds them in a shared
  // pointer for that time.
  explicit Maker(Labels& labels) : labels_(labels) {}

  // The label key follows from the id: "save" is labelled by "menu.save".
  NodePtr item(const std::string& id, const char* accelerator = nullptr) { return item_said(id, "menu." + id, accelerator); }

  // For an item whose label key differs from its id, as "quit" with "menu.exit". A string that
  // does not parse does not stop the building: the item is made without an accelerator and the
  // error waits in `failure_`.
  NodePtr item_said(const std::string& id, const std::string& key, const char* accelerator) {
    std::optional<Accel> accel;
    if (accelerator) {
      auto parsed = parse_accelerator(accelerator);
      if (!parsed) failure_ = parsed.error();
      else accel = parsed.value();
    }
    auto node = make_item(id, words::say_with(key), accel);
    // Relabelling and `set_shortcuts` both walk this list, so an item made past the Maker is
    // reached by neither.
    labels_.items.emplace_back(key, node);
    return node;
  }

  NodePtr menu(const std::string& id, std::vector<NodePtr> children) {
    const std::string key = "menu." + id;
    auto node = make_submenu(id, words::say_with(key), std::move(children));
    keep_menu(key, node);
    return node;
  }

  // Apart from `menu` because Open Recent is made directly, before the Maker's other nodes, and
  // still has to be relabelled.
  void keep_menu(const std::string& key, const NodePtr& submenu) { labels_.submenus.emplace_back(key, submenu); }

  // The label is the full screen text whatever the kind, so another system item would need its own
  // key. The nodes that come straight from `make_predefined`, such as Cut and Copy, are not kept
  // and so not relabelled.
  NodePtr keep_system(Kind kind) {
    auto node = make_predefined(kind, words::say_with("menu.fullScreen"));
    labels_.systems.emplace_back("menu.fullScreen", node);
    return node;
  }

  // Worth reading only after the last item is made; a later failure replaces an earlier one.
  const std::optional<error::Error>& failure() const { return failure_; }

private:
  Labels& labels_;
  std::optional<error::Error> failure_;
};

NodePtr separator() { return make_predefined(Kind::separator); }

}  // namespace

// Builds from the inside out: items first, then the submenus that take them, then the list of top
// menus for the model. The state structs filled on the way hold the very nodes that are in the
// tree. The code that shows and hides items compares pointers, so a second node with the same id
// would not do.
error::Result<Menus> make_menus(Model::Run run) {
  Menus made;
  made.labels = std::make_shared<Labels>();
  Maker maker(*made.labels);

  auto open_recent = make_submenu("openRecent", words::say_with("menu.openRecent"), {});
  // Starts disabled, as it has no entries yet.
  open_recent->enabled = false;
  made.recent = std::make_shared<file::recent::Menu>(file::recent::Menu{open_recent});
  maker.keep_menu("menu.openRecent", open_recent);

  auto new_item = maker.item("new", "CmdOrCtrl+N");
  auto open = maker.item("open", "CmdOrCtrl+O");
  auto close = maker.item("close", "CmdOrCtrl+W");
  auto save = maker.item("save", "CmdOrCtrl+S");
  auto save_as = maker.item("saveAs", "CmdOrCtrl+Shift+S");
  auto save_copy = maker.item("saveCopy", "CmdOrCtrl+Shift+E");
  auto print = maker.item("print", "CmdOrCtrl+P");
  auto settings = maker.item("settings", "CmdOrCtrl+Comma");
  auto quit = maker.item_said("quit", "menu.exit", "CmdOrCtrl+Q");
  auto file = maker.menu(
      "file", {new_item, open, open_recent, separator(), close, save, save_as, save_copy, separator(), print, separator(), settings, quit});
  // Carries both the submenu and the item, since a hidden Save Copy is no longer among the File
  // menu's children and could not be found there.
  made.save_copy = std::make_shared<file::SaveCopy>(file::SaveCopy{file, save_copy});

  auto find = maker.menu("findMenu", {maker.item("find", "CmdOrCtrl+F"), maker.item("findReplace", "Alt+CmdOrCtrl+F"),
                                      maker.item("findNext", "CmdOrCtrl+G"), maker.item("findPrevious", "CmdOrCtrl+Shift+G"), separator(),
                                      maker.item("findSelection"), maker.item("jumpToSelection", "CmdOrCtrl+J")});
  auto undo = maker.item("undo", "CmdOrCtrl+Z");
  auto redo = maker.item("redo", "CmdOrCtrl+Shift+Z");
  auto edit =
      maker.menu("edit", {undo, redo, separator(), make_predefined(Kind::cut), make_predefined(Kind::copy), make_predefined(Kind::paste),
                          make_predefined(Kind::select_all), separator(), find, separator(), maker.item("insertImage")});

  auto markdown = maker.item("markdown", "CmdOrCtrl+Minus");
  auto page = maker.item("page", "CmdOrCtrl+Equal");
  auto note = maker.item("note", "CmdOrCtrl+Backslash");
  auto zoom = maker.menu("zoom", {maker.item("zoomIn", "Alt+CmdOrCtrl+Equal"), maker.item("zoomOut", "Alt+CmdOrCtrl+Minus"), separator(),
                                  maker.item("zoomEditor", "Alt+CmdOrCtrl+0"), maker.item("zoomActual", "Alt+CmdOrCtrl+9"),
                                  maker.item("zoomWidth", "Alt+CmdOrCtrl+8"), maker.item("zoomHeight", "Alt+CmdOrCtrl+7")});
  auto format = maker.item("format", "Alt+CmdOrCtrl+ArrowRight");
  auto centered = maker.item("centered");
  auto toolbar = maker.item("toolbar", "Alt+CmdOrCtrl+ArrowUp");
  auto outline = maker.item("outline", "Alt+CmdOrCtrl+ArrowLeft");
  auto search = maker.item("searchSidebar", "CmdOrCtrl+Shift+F");
  auto full_screen = maker.keep_system(Kind::full_screen);
  // `place_of` in items.cc counts on this order: Format follows Outline, the group after the
  // separator starts two places past Search, and Note goes right before the last child, Full
  // Screen. Change both together.
  auto view =
      maker.menu("view", {toolbar, outline, format, search, separator(), centered, markdown, page, zoom, separator(), note, full_screen});
  // Zoom stands outside the list because it has no switch of its own: it comes and goes with Page.
  made.view_items =
      std::make_shared<app::menu::items::ViewItems>(app::menu::items::ViewItems{{centered, markdown, page, note, format}, view, zoom});

  auto help = maker.menu("help", {maker.item("terms"), maker.item("privacy"), separator(), maker.item("about")});
  std::vector<NodePtr> menus{file, edit, view, help};
#ifdef LUMISORIA_MAKERS
  // The size item shows the focused window's size; the scenarios' sizes follow the separator.
  made.window_size = make_item("windowSize", "");
  // Made without the Maker, so relabelling leaves the size text alone.
  made.window_size->enabled = false;
  // The handler in `build` refills this submenu with the same size item, a new separator and then
  // the sizes.
  made.window_sizes = maker.menu("windowSizes", {made.window_size, separator()});
  // Take All leads the scenarios, as it leads every group's submenu; the scenarios follow.
  made.scenarios = maker.menu("scenarios", {maker.item("takeAll"), separator()});
  // Stop joins the menu's top while a run goes on.
  made.stop_taking = maker.item("stopTaking");
  // Stop is left out here; the handler in `build` puts it in front of these children when asked.
  made.shot = maker.menu("shot", {maker.item("preview"), separator(), maker.item("takePreview"), maker.item("takeCurrent"), separator(),
                                  made.scenarios, made.window_sizes});
  // Inserting before the last entry keeps Help at the end: File, Edit, View, Shot, Help, and after
  // the next insertion Dev stands between Shot and Help.
  menus.insert(menus.end() - 1, made.shot);
  // Its text follows the recording state, so it is kept apart from the catalogue's relabelling.
  made.record_events = make_item("recordEvents", words::say_with("menu.startRecording"), parse_accelerator("CmdOrCtrl+Shift+R").value());
  menus.insert(menus.end() - 1, maker.menu("dev", {made.record_events}));
#endif
  // One check covers every accelerator given to the Maker above; on failure no model is made.
  if (maker.failure()) return *maker.failure();

  made.model = std::make_shared<Model>(std::move(menus), std::move(run));
  return made;
}

}  // namespace app::menu
