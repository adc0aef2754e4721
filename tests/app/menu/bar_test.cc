/*
 * Builds real GTK menu bars and checks their structure, accelerators, labels and later changes.
 * The fixture supplies windows that share one set of menus, and the tests find items by id,
 * inspect the widgets or send key presses. Actions that run are collected in `ran`, and keys that
 * pass the menus are counted in `entry_keys`, so a test can tell which side received a key.
 * Changes go through the shared model and are then checked in the bars of the open windows.
 */
#include <gtest/gtest.h>

#include "app/menu/labels.hh"
#include "app/menu/recent.hh"
#include "menu_fixture.hh"
#include "app/menu/items.hh"

namespace {

using menu_test::accel_of;
using menu_test::bar_in;
using menu_test::child_ids;
using menu_test::item_in;
using menu_test::label_of;
using menu_test::submenu_of;
using Ids = std::vector<std::string>;

class MenuBar : public menu_test::WithBars {};

TEST_F(MenuBar, HoldsTheMenusWithTheirIdsInOrder) {
  GtkWidget* bar = bar_in(make_window());
  // Fatal on purpose, since the checks below would otherwise work on a null widget.
  ASSERT_NE(bar, nullptr);
#ifdef LUMISORIA_MAKERS
  EXPECT_EQ(child_ids(bar), (Ids{"file", "edit", "view", "shot", "dev", "help"}));
  // Stop joins the top only while a run goes on.
  EXPECT_EQ(child_ids(submenu_of(item_in(bar, "shot"))),
            (Ids{"preview", "-", "takePreview", "takeCurrent", "-", "scenarios", "windowSizes"}));
  EXPECT_EQ(child_ids(submenu_of(item_in(bar, "scenarios"))), (Ids{"takeAll", "-"}));
  EXPECT_EQ(child_ids(submenu_of(item_in(bar, "windowSizes"))), (Ids{"windowSize", "-"}));
  EXPECT_EQ(child_ids(submenu_of(item_in(bar, "dev"))), (Ids{"recordEvents"}));
#else
  // Only the makers' build has a Shot or Dev menu.
  EXPECT_EQ(child_ids(bar), (Ids{"file", "edit", "view", "help"}));
#endif
  EXPECT_EQ(child_ids(submenu_of(item_in(bar, "file"))),
            (Ids{"new", "open", "openRecent", "-", "close", "save", "saveAs", "saveCopy", "-", "print", "-", "settings", "quit"}));
  // The editing items and Full Screen are the shell's own, without ids.
  EXPECT_EQ(child_ids(submenu_of(item_in(bar, "edit"))), (Ids{"undo", "redo", "-", "", "", "", "", "-", "findMenu", "-", "insertImage"}));
  EXPECT_EQ(child_ids(submenu_of(item_in(bar, "findMenu"))),
            (Ids{"find", "findReplace", "findNext", "findPrevious", "-", "findSelection", "jumpToSelection"}));
  EXPECT_EQ(child_ids(submenu_of(item_in(bar, "view"))),
            (Ids{"toolbar", "outline", "format", "searchSidebar", "-", "centered", "markdown", "page", "zoom", "-", "note", ""}));
  EXPECT_EQ(child_ids(submenu_of(item_in(bar, "zoom"))),
            (Ids{"zoomIn", "zoomOut", "-", "zoomEditor", "zoomActual", "zoomWidth", "zoomHeight"}));
  EXPECT_EQ(child_ids(submenu_of(item_in(bar, "help"))), (Ids{"terms", "privacy", "-", "about"}));
  // No recent files have been given yet, so the item is there but cannot be opened.
  EXPECT_FALSE(gtk_widget_get_sensitive(item_in(bar, "openRecent")));
  EXPECT_TRUE(gtk_widget_get_sensitive(item_in(bar, "settings")));
}

// Compares accelerators in GTK's own notation, where "<Primary>" is Control on Linux. An empty
// string stands for an item without an accelerator, such as "about".
TEST_F(MenuBar, BindsTheFactoryAccelerators) {
  GtkWidget* bar = bar_in(make_window());
  const std::vector<std::pair<std::string, std::string>> table{
      {"new", "<Primary>n"},           {"saveAs", "<Primary><Shift>s"},    {"settings", "<Primary>comma"},
      {"quit", "<Primary>q"},          {"findReplace", "<Primary><Alt>f"}, {"findSelection", ""},
      {"toolbar", "<Primary><Alt>Up"}, {"markdown", "<Primary>minus"},     {"page", "<Primary>equal"},
      {"note", "<Primary>backslash"},  {"zoomHeight", "<Primary><Alt>7"},  {"about", ""},
  };
  for (const auto& [id, accel] : table) EXPECT_EQ(accel_of(item_in(bar, id)), accel) << id;
}

TEST_F(MenuBar, ShowsButNeverBindsTheEditingCombinations) {
  GtkWindow* window = make_window();
  GtkWidget* edit = submenu_of(item_in(bar_in(window), "edit"));
  GList* children = gtk_container_get_children(GTK_CONTAINER(edit));
  // Copy has no id, so it is taken by position: undo is 0, redo 1, the separator 2, and Copy is
  // the second of the four items after it. Inserting an item before it shifts this index.
  GtkWidget* copy = GTK_WIDGET(g_list_nth_data(children, 4));
  // Frees the list nodes alone; the widgets still belong to the menu.
  g_list_free(children);
  guint key = 0;
  GdkModifierType mods{};
  // Reads the combination drawn in the label, which GTK keeps apart from a bound accelerator. The
  // label must show Ctrl+C while `accel_of` finds nothing bound, because a bound accelerator would
  // take the key before the focused view gets it.
  gtk_accel_label_get_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(copy))), &key, &mods);
  EXPECT_EQ(key, GDK_KEY_c);
  EXPECT_EQ(mods, GDK_CONTROL_MASK);
  EXPECT_EQ(accel_of(copy), "");
  // Ctrl+C, X, V and A go on to the focused view, where the clipboard works.
  for (const guint each : {GDK_KEY_c, GDK_KEY_x, GDK_KEY_v, GDK_KEY_a}) menu_test::press(window, each, GDK_CONTROL_MASK);
  // Each of the four presses reached the view, and none of them ran a menu action.
  EXPECT_EQ(entry_keys, 4);
  EXPECT_TRUE(ran.empty());
}

TEST_F(MenuBar, RunsAnAcceleratorOnceAndKeepsTheKeyFromTheView) {
  GtkWindow* window = make_window();
  // The bar is hidden, as in the program; its accelerators stay live.
  EXPECT_FALSE(gtk_widget_get_visible(bar_in(window)));
  EXPECT_TRUE(menu_test::press(window, GDK_KEY_s, GDK_CONTROL_MASK));
  EXPECT_TRUE(menu_test::press(window, GDK_KEY_Up, GdkModifierType(GDK_CONTROL_MASK | GDK_MOD1_MASK)));
  // Exactly one entry per press: a key handled twice would show up here as a repeated id, and one
  // that also went on to the view would raise `entry_keys`.
  EXPECT_EQ(ran, (Ids{"save", "toolbar"}));
  EXPECT_EQ(entry_keys, 0);
}

TEST_F(MenuBar, LabelsEveryItemInTheLanguage) {
  struct Case {
    const char* language;
    guint file_key;  ///< the File menu's access key
    std::vector<std::pair<std::string, std::string>> labels;
  };
  const std::vector<Case> cases{
      {"en", GDK_KEY_f, {{"file", "_File"}, {"open", "_Open…"}, {"saveAs", "Save _As…"}, {"quit", "E_xit"}, {"about", "_About Lumisoria"}}},
      {"de", GDK_KEY_d, {{"file", "_Datei"}, {"open", "Ö_ffnen…"}, {"page", "S_eitenansicht"}, {"about", "_Über Lumisoria"}}},
      {"ja", GDK_KEY_VoidSymbol, {{"file", "ファイル"}, {"open", "開く…"}, {"about", "Lumisoriaについて"}}},
  };
  for (const auto& each : cases) {
    // The language is set before the menus are built, so this covers the labels given at creation;
    // changing the labels of existing menus is tested separately.
    use_language(each.language);
    auto made = app::menu::make_menus({});
    ASSERT_TRUE(made.ok());
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* bar = made.value().model->attach(GTK_WINDOW(window), nullptr);
    // `attach` returns the bar without placing it, so it is added by hand; destroying the window
    // at the end of the round then destroys the bar with it.
    gtk_container_add(GTK_CONTAINER(window), bar);
    for (const auto& [id, label] : each.labels) EXPECT_EQ(label_of(item_in(bar, id)), label) << each.language << " " << id;
    // Japanese labels carry no access keys.
    const guint mnemonic = gtk_label_get_mnemonic_keyval(GTK_LABEL(gtk_bin_get_child(GTK_BIN(item_in(bar, "file")))));
    // GTK reports GDK_KEY_VoidSymbol for a label without a mnemonic, which is the value expected
    // for Japanese. For "_Datei" it is the lower-case d.
    EXPECT_EQ(mnemonic, each.file_key) << each.language;
    gtk_widget_destroy(window);
  }
}

TEST_F(MenuBar, RelabelsEveryWindowAndItemsOutOfTheBar) {
  GtkWidget* first = bar_in(make_window());
  GtkWidget* second = bar_in(make_window());
  auto& made = menus();
  // One recent file is enough to make the "clearRecent" entry exist, so that its label can be
  // checked as well.
  app::menu::recent::rebuild(*made.model, *made.recent, {"a.md"});
  // Save a Copy is taken out of the bars before the language changes. When it is put back below,
  // its German label shows that relabelling also reached an item that was in no menu at the time.
  ASSERT_TRUE(file::set_save_copy_shown(*made.model, *made.save_copy, false).ok());
  use_language("de");
  app::menu::labels::relabel(*made.model, *made.labels, made.recent.get());
  for (GtkWidget* bar : {first, second}) {
    EXPECT_EQ(label_of(item_in(bar, "file")), "_Datei");
    EXPECT_EQ(label_of(item_in(bar, "save")), "_Speichern");
    EXPECT_EQ(label_of(item_in(bar, "openRecent")), "_Zuletzt verwendet");
    EXPECT_EQ(label_of(item_in(bar, "clearRecent")), "Einträge löschen");
    EXPECT_EQ(item_in(bar, "saveCopy"), nullptr);
  }
  // Full Screen has no id, so it is reached as the last child of the View menu.
  GList* view = gtk_container_get_children(GTK_CONTAINER(submenu_of(item_in(first, "view"))));
  EXPECT_EQ(label_of(GTK_WIDGET(g_list_last(view)->data)), "Vollbild");
  g_list_free(view);
  ASSERT_TRUE(file::set_save_copy_shown(*made.model, *made.save_copy, true).ok());
  EXPECT_EQ(label_of(item_in(first, "saveCopy")), "_Kopie speichern…");
  // A window made after the change shows the new language too.
  EXPECT_EQ(label_of(item_in(bar_in(make_window()), "edit")), "_Bearbeiten");
}

TEST_F(MenuBar, ChangesAcceleratorsInEveryWindow) {
  GtkWindow* first = make_window();
  GtkWindow* second = make_window();
  auto& made = menus();
  // A string replaces the accelerator, and `std::nullopt` removes it. "CmdOrCtrl+Alt+S" reads back
  // as "<Primary><Alt>s" in GTK's notation.
  ASSERT_TRUE(app::menu::labels::set_shortcuts(*made.model, *made.labels, {{"save", "CmdOrCtrl+Alt+S"}, {"find", std::nullopt}}).ok());
  for (GtkWindow* window : {first, second}) {
    EXPECT_EQ(accel_of(item_in(bar_in(window), "save")), "<Primary><Alt>s");
    EXPECT_EQ(accel_of(item_in(bar_in(window), "find")), "");
  }
  // Windows take in changed accelerators when the main loop is idle.
  settle();
  // The old Ctrl+F must be dead, not merely gone from the label. The keys go to the second window
  // and the menu click below to the first, so both are covered.
  EXPECT_FALSE(menu_test::press(second, GDK_KEY_f, GDK_CONTROL_MASK));
  EXPECT_TRUE(menu_test::press(second, GDK_KEY_s, GdkModifierType(GDK_CONTROL_MASK | GDK_MOD1_MASK)));
  EXPECT_EQ(ran, (Ids{"save"}));
  // The item without its accelerator still runs from the menu.
  gtk_menu_item_activate(GTK_MENU_ITEM(item_in(bar_in(first), "find")));
  // `ran` keeps growing through the test, so "save" from the key press is still in front.
  EXPECT_EQ(ran, (Ids{"save", "find"}));
}

TEST_F(MenuBar, RebuildsOpenRecentInEveryWindow) {
  GtkWidget* bar = bar_in(make_window());
  auto& made = menus();
  // The names are chosen for characters with a special meaning: "&" in markup and "_" as a
  // mnemonic mark.
  app::menu::recent::rebuild(*made.model, *made.recent, {"Tom & Jerry.md", "my_notes.md"});
  // This pointer is used again after the second rebuild, so a rebuild has to keep the Open Recent
  // item itself and change what is below it.
  GtkWidget* recent = item_in(bar, "openRecent");
  EXPECT_TRUE(gtk_widget_get_sensitive(recent));
  EXPECT_EQ(child_ids(submenu_of(recent)), (Ids{"recent:0", "recent:1", "-", "clearRecent"}));
  // Names show as written: no access key is taken from them.
  GtkWidget* first = item_in(bar, "recent:0");
  GtkWidget* second = item_in(bar, "recent:1");
  // `gtk_label_get_text` returns the text as displayed, with mnemonic underscores removed. Had the
  // name been parsed for an access key, "my_notes.md" would come back as "mynotes.md".
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(first)))), "Tom & Jerry.md");
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(second)))), "my_notes.md");
  gtk_menu_item_activate(GTK_MENU_ITEM(second));
  // Ids follow the position in the list, so the second file runs as "recent:1".
  EXPECT_EQ(ran, (Ids{"recent:1"}));
  // An empty list also takes away the separator and "clearRecent", and makes the item insensitive
  // again.
  app::menu::recent::rebuild(*made.model, *made.recent, {});
  EXPECT_TRUE(child_ids(submenu_of(recent)).empty());
  EXPECT_FALSE(gtk_widget_get_sensitive(recent));
}

TEST_F(MenuBar, ShowsOptionalItemsInEveryWindow) {
  GtkWidget* bar = bar_in(make_window());
  auto& made = menus();
  // Hiding "page" takes the zoom items with it, which is why "zoomIn" can no longer be found
  // either.
  ASSERT_TRUE(app::menu::items::set_view_item(*made.model, *made.view_items, made.save_copy.get(), "page", false).ok());
  EXPECT_EQ(item_in(bar, "page"), nullptr);
  EXPECT_EQ(item_in(bar, "zoomIn"), nullptr);
  ASSERT_TRUE(app::menu::items::set_view_item(*made.model, *made.view_items, made.save_copy.get(), "page", true).ok());
  // The zoom items must come back with their accelerators, and the full list below checks that
  // "page" and "zoom" return to their old places instead of the end.
  EXPECT_EQ(accel_of(item_in(bar, "zoomIn")), "<Primary><Alt>equal");
  EXPECT_EQ(child_ids(submenu_of(item_in(bar, "view"))),
            (Ids{"toolbar", "outline", "format", "searchSidebar", "-", "centered", "markdown", "page", "zoom", "-", "note", ""}));
}

}  // namespace
