/*
 * Checks that holding a window's menu accelerators affects that window alone and ends when it
 * should. The tests make windows through the shared fixture, hold one through the model, press
 * Ctrl+S and see whether the "save" command runs. Release comes by an explicit call, by a signal
 * from the watched page or by the window's destruction. A log handler counts GTK warnings all the
 * while, so unbalanced bookkeeping shows even where the keys behave.
 */
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include "lib/gobject_ptr.hh"
#include "menu_fixture.hh"

namespace {

using Ids = std::vector<std::string>;

// Counts what GTK complains of, such as an accelerator group taken off a window twice.
class MenuHold : public menu_test::WithBars {
protected:
  void SetUp() override {
    WithBars::SetUp();
    handler_ = g_log_set_handler(
        "Gtk", GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL),
        [](const gchar*, GLogLevelFlags, const gchar*, gpointer count) { ++*static_cast<int*>(count); }, &complaints);
  }
  void TearDown() override {
    // The handler writes to a member of this fixture, so it has to be removed before the object
    // goes away.
    WithBars::TearDown();
    if (handler_) g_log_remove_handler("Gtk", handler_);
  }

  bool save(GtkWindow* window) {
    const auto before = ran.size();
    menu_test::press(window, GDK_KEY_s, GDK_CONTROL_MASK);
    // Exactly one new id must appear, so a key that ran the command twice would count as a failure
    // too.
    return ran.size() == before + 1 && ran.back() == "save";
  }

  int complaints = 0;
  std::vector<lib::GObjectPtr<GtkWidget>> kept;

private:
  guint handler_ = 0;
};

TEST_F(MenuHold, HoldsOnlyTheRecordingWindowsAcceleratorsUntilLetGo) {
  GtkWindow* recording = make_window();
  GtkWindow* other = make_window();
  menus().model->set_held(recording, true);
  // Holds are not counted: after two of them a single release gives the keys back.
  menus().model->set_held(recording, true);
  EXPECT_FALSE(save(recording));
  EXPECT_EQ(entry_keys, 1) << "the key goes on to the page";
  EXPECT_TRUE(save(other));
  menus().model->set_held(recording, false);
  menus().model->set_held(recording, false);
  EXPECT_TRUE(save(recording));
  EXPECT_EQ(complaints, 0);
}

TEST_F(MenuHold, GivesTheKeysBackWhenThePageLoadsAgainOrItsProcessEnds) {
  const std::vector<std::pair<const char*, void (*)(WebKitWebView*)>> endings{
      {"reload", [](WebKitWebView* page) { g_signal_emit_by_name(page, "load-changed", WEBKIT_LOAD_STARTED); }},
      {"crash", [](WebKitWebView* page) { g_signal_emit_by_name(page, "web-process-terminated", WEBKIT_WEB_PROCESS_CRASHED); }},
  };
  for (const auto& [name, end] : endings) {
    auto* page = WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new()));
    GtkWindow* window = make_window(page);
    menus().model->set_held(window, true);
    EXPECT_FALSE(save(window)) << name;
    // A page that only finishes loading still holds them.
    g_signal_emit_by_name(page, "load-changed", WEBKIT_LOAD_FINISHED);
    EXPECT_FALSE(save(window)) << name;
    end(page);
    EXPECT_TRUE(save(window)) << name;
    // The bar outlives its page without touching it.
    g_object_unref(page);
  }
  EXPECT_EQ(complaints, 0);
}

TEST_F(MenuHold, LeavesTheOtherWindowsKeysWhenTheRecordingWindowIsDestroyed) {
  GtkWindow* recording = make_window();
  GtkWindow* other = make_window();
  menus().model->set_held(recording, true);
  // The fixture's TearDown destroys each window it made, this one included, so the extra reference
  // keeps that pointer valid until then.
  kept.push_back(lib::GObjectPtr<GtkWidget>::ref(GTK_WIDGET(recording)));
  gtk_widget_destroy(GTK_WIDGET(recording));
  EXPECT_EQ(menus().model->bar_count(), 1u);
  EXPECT_TRUE(save(other));
  EXPECT_EQ(complaints, 0);
}

}  // namespace
