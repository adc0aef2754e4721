/*
 * Checks the helpers behind the page's file and message dialogs, first as plain functions and then
 * on real GTK widgets. The plain tests turn JSON arguments into patterns, button lists and
 * filters, and chosen paths into a reply the page can read. The on-screen tests build a native
 * chooser over a throwaway window, inspect or click it, then release the chooser before destroying
 * the window.
 */
#include "lib/bridge/dialogs.hh"
#include "lib/page_path.hh"

#include <gtest/gtest.h>

namespace {

using lib::bridge::Json;

TEST(Dialogs, MatchExtensionsInAnyLetterCase) {
  EXPECT_EQ(lib::bridge::any_case_pattern("md"), "*.[mM][dD]");
  // A digit has no letter case, so it stays bare instead of becoming a bracket pair.
  EXPECT_EQ(lib::bridge::any_case_pattern("mp4"), "*.[mM][pP]4");
  EXPECT_EQ(lib::bridge::any_case_pattern(""), "*.");
}

TEST(Dialogs, ShowTheGivenButtonsInTheirOrder) {
  using Buttons = std::vector<std::pair<std::string, std::string>>;
  // The keys are given as cancel, no, yes and come back as yes, no, cancel, so the order follows
  // each button's role and not the argument.
  EXPECT_EQ(lib::bridge::message_buttons(Json{{"cancel", "Cancel"}, {"no", "Don’t Save"}, {"yes", "Save"}}),
            (Buttons{{"yes", "Save"}, {"no", "Don’t Save"}, {"cancel", "Cancel"}}));
  EXPECT_EQ(lib::bridge::message_buttons(Json{{"ok", "Close Anyway"}, {"cancel", "Cancel"}}),
            (Buttons{{"ok", "Close Anyway"}, {"cancel", "Cancel"}}));
  // Without a record, or with a label that is not a string, a single OK button remains, so the
  // dialog can still be dismissed.
  EXPECT_EQ(lib::bridge::message_buttons(nullptr), (Buttons{{"ok", "OK"}}));
  EXPECT_EQ(lib::bridge::message_buttons(Json{{"ok", 3}}), (Buttons{{"ok", "OK"}}));
}

// Wraps a filters value as the arguments of the open command, whose name then appears in the
// failure texts.
lib::bridge::Args dialog_args(Json filters) {
  return lib::bridge::Args("plugin:dialog|open", Json{{"filters", std::move(filters)}}, {}, {});
}

TEST(Dialogs, RefuseFiltersOfAnotherShapeBeforeShowingAnything) {
  const std::string prefix = "invalid args `filters` for command `plugin:dialog|open`: expected ";
  const std::pair<Json, std::string> refused[] = {
      {Json::parse(R"([{"name": 5}])"), "a string as a filter's name, found the integer 5"},
      {Json::parse("[5]"), "a filter record, found the integer 5"},
      {"md", "a list of filters, found a string"},
      {Json::parse(R"({"name": "Docs"})"), "a list of filters, found a record"},
      {Json::parse(R"([{"extensions": "md"}])"), "a list of strings as a filter's extensions, found a string"},
      {Json::parse(R"([{"extensions": ["md", 5]}])"), "a string as an extension, found the integer 5"},
  };
  for (const auto& [filters, expected] : refused) {
    try {
      lib::bridge::parse_filters(dialog_args(filters));
      // Reached only when a bad shape was accepted. The failure is not fatal, so the remaining
      // shapes are still tried.
      ADD_FAILURE() << filters.dump();
    } catch (const lib::bridge::ArgumentFailure& failure) {
      EXPECT_EQ(failure.message, prefix + expected) << filters.dump();
    }
  }
  // An empty record is a valid filter without extensions and keeps its place in the list, while
  // null means no filters at all.
  const auto parsed = lib::bridge::parse_filters(dialog_args(Json::parse(R"([{"name": "Docs", "extensions": ["md", "txt"]}, {}])")));
  ASSERT_EQ(parsed.size(), 2u);
  EXPECT_EQ(parsed[0].name, "Docs");
  EXPECT_EQ(parsed[0].extensions, (std::vector<std::string>{"md", "txt"}));
  EXPECT_TRUE(parsed[1].extensions.empty());
  EXPECT_TRUE(lib::bridge::parse_filters(dialog_args(nullptr)).empty());
}

TEST(Dialogs, AChosenPathThatIsNotUtf8ReachesThePageLosslessly) {
  // The byte e9 followed by a dot is not valid UTF-8, so this name cannot be put into JSON text as
  // it stands.
  const auto chosen = lib::bridge::chosen_paths({"/tmp/notes.md", "/tmp/caf\xe9.md"}, true);
  ASSERT_FALSE(chosen.is_failure());
  const auto shown = chosen.json();
  ASSERT_EQ(shown.size(), 2U);
  EXPECT_EQ(shown[0], Json("/tmp/notes.md"));
  // Never the replacement character: the page's text decodes to the very bytes chosen.
  EXPECT_EQ(shown[1].get<std::string>().find("\uFFFD"), std::string::npos);
  EXPECT_EQ(lib::path::from_page(shown[1].get<std::string>()), "/tmp/caf\xe9.md");
  // The reply can be written.
  EXPECT_EQ(lib::bridge::reply_of(chosen).status, 200);
  // With the flag false the reply is one bare string, or null when nothing was chosen; with true
  // it is an array.
  EXPECT_EQ(lib::bridge::chosen_paths({"/tmp/café.md"}, false).json(), Json("/tmp/café.md"));
  EXPECT_EQ(lib::bridge::chosen_paths({"/a", "/b"}, true).json(), Json::parse(R"(["/a", "/b"])"));
  EXPECT_TRUE(lib::bridge::chosen_paths({}, false).json().is_null());
}

// Needs a display; skipped without one (run under a virtual display by CTest).
TEST(DialogsOnScreen, FileDialogsAreModalOverTheirWindowAndSavingConfirmsOverwrites) {
  // Unlike gtk_init, this returns false when no display can be opened instead of ending the
  // process, which makes the skip possible.
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  for (const bool saving : {true, false}) {
    GtkFileChooserNative* dialog = lib::bridge::make_file_dialog("Open", GTK_WINDOW(window), saving);
    EXPECT_TRUE(gtk_native_dialog_get_modal(GTK_NATIVE_DIALOG(dialog))) << saving;
    EXPECT_EQ(gtk_native_dialog_get_transient_for(GTK_NATIVE_DIALOG(dialog)), GTK_WINDOW(window)) << saving;
    EXPECT_EQ(gtk_file_chooser_get_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog)), saving) << saving;
    // A native dialog is no widget and is not destroyed with its parent window, so its reference
    // has to be dropped here.
    g_object_unref(dialog);
  }
  gtk_widget_destroy(window);
}

// Needs a display; skipped without one.
TEST(DialogsOnScreen, AnActivatedAcceptButtonClicksWithoutWaitingForATimer) {
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkFileChooserNative* dialog = lib::bridge::make_file_dialog("Save", GTK_WINDOW(window), true);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  lib::bridge::click_accept_at_once();
  GtkWidget* accept = nullptr;
  GList* all = gtk_window_list_toplevels();
  // The native chooser does not hand out the GTK dialog it shows, so the accept button is found by
  // searching the toplevels for a visible file chooser.
  for (GList* each = all; each; each = each->next) {
    if (GTK_IS_FILE_CHOOSER_DIALOG(each->data) && gtk_widget_get_visible(GTK_WIDGET(each->data))) {
      accept = gtk_dialog_get_widget_for_response(GTK_DIALOG(each->data), GTK_RESPONSE_ACCEPT);
    }
  }
  // The caller owns the list but not the widgets in it, so only the links are freed.
  g_list_free(all);
  ASSERT_TRUE(GTK_IS_BUTTON(accept));
  int clicks = 0;
  // The plus turns the lambda into a plain function pointer, which the cast inside G_CALLBACK
  // needs.
  g_signal_connect(accept, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) { ++*static_cast<int*>(data); }), &clicks);
  gtk_widget_activate(accept);
  // Only what is due now runs: GTK's own release of the press waits for a timer.
  for (int turn = 0; turn < 1000 && clicks == 0 && g_main_context_pending(nullptr); ++turn) g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(clicks, 1);
  gtk_native_dialog_hide(GTK_NATIVE_DIALOG(dialog));
  g_object_unref(dialog);
  gtk_widget_destroy(window);
}

}  // namespace
