/*
 * Checks when the hidden menu bar appears and disappears in response to the keyboard. Synthetic
 * key events with chosen modifiers and times go to a window, and the tests then look at whether
 * the bar and its File menu are visible. Tests that open a menu deactivate the menu shell
 * afterwards, which hides the bar again.
 */
#include <gtest/gtest.h>

#include "app/menu/hide.hh"
#include "menu_fixture.hh"

namespace {

using menu_test::bar_in;
using menu_test::press;

class MenuHide : public menu_test::WithBars {
protected:
  // An event's state holds the modifiers from just before it, so the press carries none and the
  // release carries Alt.
  static void tap_alt(GtkWindow* window) {
    press(window, GDK_KEY_Alt_L, GdkModifierType(0));
    press(window, GDK_KEY_Alt_L, GDK_MOD1_MASK, GDK_KEY_RELEASE);
  }
  static bool shown(GtkWindow* window) { return gtk_widget_get_visible(bar_in(window)); }
  // The submenu widget is visible while the menu is popped up, so this tells an open menu from a
  // bar that is merely shown.
  static bool file_open(GtkWindow* window) {
    GtkWidget* file = app::menu::hide::first(bar_in(window));
    return gtk_widget_get_visible(gtk_menu_item_get_submenu(GTK_MENU_ITEM(file)));
  }
};

TEST_F(MenuHide, AnAltTapShowsTheBarAndTheNextHidesIt) {
  GtkWindow* window = make_window();
  EXPECT_FALSE(shown(window));
  tap_alt(window);
  EXPECT_TRUE(shown(window));
  tap_alt(window);
  EXPECT_FALSE(shown(window));
}

TEST_F(MenuHide, AltWithAnotherKeyOrShiftTogglesNothing) {
  GtkWindow* window = make_window();
  press(window, GDK_KEY_Alt_L, GdkModifierType(0));
  // The Tab between press and release makes Alt part of a combination, so the release no longer
  // counts as a tap.
  press(window, GDK_KEY_Tab, GDK_MOD1_MASK);
  press(window, GDK_KEY_Alt_L, GDK_MOD1_MASK, GDK_KEY_RELEASE);
  EXPECT_FALSE(shown(window));
  // Shift held while Alt goes down.
  press(window, GDK_KEY_Alt_L, GDK_SHIFT_MASK);
  press(window, GDK_KEY_Alt_L, GdkModifierType(GDK_SHIFT_MASK | GDK_MOD1_MASK), GDK_KEY_RELEASE);
  EXPECT_FALSE(shown(window));
}

TEST_F(MenuHide, AltWithALetterOrF10OpensAMenu) {
  GtkWindow* window = make_window();
  // An upper-case F finds the same menu as the lower-case letter, as it would with Caps Lock on; a
  // letter that no menu uses gives null.
  EXPECT_EQ(app::menu::hide::lettered(bar_in(window), GDK_KEY_F), app::menu::hide::first(bar_in(window)));
  EXPECT_EQ(app::menu::hide::lettered(bar_in(window), GDK_KEY_q), nullptr);
  EXPECT_TRUE(press(window, GDK_KEY_f, GDK_MOD1_MASK));
  settle();
  EXPECT_TRUE(shown(window));
  EXPECT_TRUE(file_open(window));
  gtk_menu_shell_deactivate(GTK_MENU_SHELL(bar_in(window)));
  EXPECT_FALSE(shown(window));
  // F10 opens the menu only without modifiers, so neither of these two presses may show the bar.
  press(window, GDK_KEY_F10, GDK_SHIFT_MASK);
  press(window, GDK_KEY_F10, GDK_CONTROL_MASK);
  EXPECT_FALSE(shown(window));
  EXPECT_TRUE(press(window, GDK_KEY_F10, GdkModifierType(0)));
  EXPECT_TRUE(shown(window));
  gtk_menu_shell_deactivate(GTK_MENU_SHELL(bar_in(window)));
}

// The web view hands a key the page left unhandled back to the window after the keys that came
// in meanwhile, with its own time.
TEST_F(MenuHide, AKeyHandedBackLateCountsForNothing) {
  GtkWindow* window = make_window();
  // Alt+F held while the page was busy: its Alt press comes back after the F.
  press(window, GDK_KEY_Alt_L, GdkModifierType(0), GDK_KEY_PRESS, 1000);
  EXPECT_TRUE(press(window, GDK_KEY_f, GDK_MOD1_MASK, GDK_KEY_PRESS, 1020));
  settle();
  // The press stamped 1000 is older than the F at 1020. If it started a new tap, the release at
  // 1050 would complete it and hide the bar.
  press(window, GDK_KEY_Alt_L, GdkModifierType(0), GDK_KEY_PRESS, 1000);
  press(window, GDK_KEY_Alt_L, GDK_MOD1_MASK, GDK_KEY_RELEASE, 1050);
  settle();
  EXPECT_TRUE(shown(window));
  EXPECT_TRUE(file_open(window));
  gtk_menu_shell_deactivate(GTK_MENU_SHELL(bar_in(window)));
  EXPECT_FALSE(shown(window));
  // An Alt tap whose press and release both come back after it.
  press(window, GDK_KEY_Alt_L, GdkModifierType(0), GDK_KEY_PRESS, 2000);
  press(window, GDK_KEY_Alt_L, GDK_MOD1_MASK, GDK_KEY_RELEASE, 2010);
  EXPECT_TRUE(shown(window));
  // The same pair with the same times again: counted twice, it would undo the first tap and hide
  // the bar.
  press(window, GDK_KEY_Alt_L, GdkModifierType(0), GDK_KEY_PRESS, 2000);
  press(window, GDK_KEY_Alt_L, GDK_MOD1_MASK, GDK_KEY_RELEASE, 2010);
  EXPECT_TRUE(shown(window));
  // A new tap still works, so ignoring the late keys left no state behind.
  tap_alt(window);
  EXPECT_FALSE(shown(window));
}

TEST_F(MenuHide, JapaneseLabelsHaveNoAccessKeys) {
  use_language("ja");
  GtkWindow* window = make_window();
  // With no letter to match, the key is left unhandled and the bar stays hidden. F10 needs no
  // letter and still opens the menu.
  EXPECT_FALSE(press(window, GDK_KEY_f, GDK_MOD1_MASK));
  EXPECT_FALSE(shown(window));
  EXPECT_TRUE(press(window, GDK_KEY_F10, GdkModifierType(0)));
  gtk_menu_shell_deactivate(GTK_MENU_SHELL(bar_in(window)));
}

}  // namespace
