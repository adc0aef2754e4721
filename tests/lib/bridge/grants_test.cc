/*
 * Checks what a page may ask of the shell: which windows hold which operations, which origins are
 * served, and how operation names and event scripts are written. Some tests ask the grants or a
 * parser directly; others send whole requests through the dispatcher of a shell without windows
 * and read the reply text. There a refused operation names the missing permission, while a granted
 * one gets further and fails on the absent window.
 */
#include <gtest/gtest.h>

#include "lib/bridge/events.hh"
#include "lib/bridge/shell_operations.hh"
#include "lib/bridge/transport.hh"
#include "lib/context.hh"
#include "lib/shell.hh"

namespace {

// The context is built once, on first use, and lives until the program ends, so the returned
// reference stays valid.
const lib::Grants& grants() {
  static const lib::Context context = lib::inner();
  return context.grants;
}

TEST(Grants, AllowTheDocumentWindowsTheirOperationsOnly) {
  // The labels mainx and document are near misses: they show that main must match whole and that a
  // document label needs its hyphen and number. A known label is not enough either, as main is
  // refused window|set_size.
  struct Case {
    const char* label;
    const char* operation;
    bool allowed;
  } cases[] = {
      {"main", "window|set_title", true},
      {"document-12", "window|set_title", true},
      {"document-1", "window|set_fullscreen", true},
      {"main", "window|close", true},
      {"main", "window|destroy", true},
      {"document-3", "dialog|open", true},
      {"main", "dialog|save", true},
      {"main", "dialog|message", true},
      {"screenshot-1", "window|set_title", false},
      {"screenshot-1", "dialog|open", false},
      {"main", "window|set_size", false},
      {"main", "window|set_position", false},
      {"main", "window|set_min_size", false},
      {"main", "window|hide", false},
      {"document-2", "updater|download_and_install", false},
      {"main", "updater|check", false},
      {"main", "window-state|restore_state", false},
      {"main", "window-state|filename", false},
      {"mainx", "window|set_title", false},
      {"document", "window|set_title", false},
      {"main", "event|listen", true},
  };
  for (const auto& c : cases) {
    const auto name = lib::bridge::parse_operation(std::string("plugin:") + c.operation);
    ASSERT_TRUE(name.has_value()) << c.operation;
    EXPECT_EQ(grants().allows(c.label, name->component, name->operation), c.allowed) << c.label << " " << c.operation;
  }
}

TEST(Grants, CountNinetyOneOperations) {
  std::size_t count = 0;
  // The total catches a grant added or dropped that the cases above do not name, so a change to
  // the grants has to change this number too.
  for (const auto& [component, operations] : grants().operations) count += operations.size();
  EXPECT_EQ(count, 91u);
}

TEST(Grants, WithholdEventsToOtherWindowsFromPages) {
  // The check takes no window label, so what it withholds is withheld from each window alike.
  EXPECT_TRUE(lib::bridge::is_withheld({"event", "emit"}));
  EXPECT_TRUE(lib::bridge::is_withheld({"event", "emit_to"}));
  EXPECT_FALSE(lib::bridge::is_withheld({"event", "listen"}));
}

TEST(Grants, TheRequestPathRefusesAWindowWithoutTheGrant) {
  lib::Shell shell(lib::inner(), {}, false);
  const auto send = [&](const std::string& name, const std::string& label) {
    // No main loop runs here, so the reply must arrive before dispatch returns.
    std::vector<lib::bridge::Reply> replies;
    shell.dispatcher().dispatch(shell, lib::bridge::Request{name, label, lib::bridge::Json{{"title", "taken"}}, {}, {}, {}},
                                [&](lib::bridge::Reply reply) { replies.push_back(std::move(reply)); });
    EXPECT_EQ(replies.size(), 1u) << name << " " << label;
    // A wrong count above does not stop the test, so an empty list must not be indexed here.
    return replies.empty() ? std::string() : std::string(replies[0].body.begin(), replies[0].body.end());
  };
  EXPECT_EQ(send("plugin:window|set_title", "screenshot-1"), R"("window.set_title not allowed for the window screenshot-1")");
  EXPECT_EQ(send("plugin:window|set_size", "main"), R"("window.set_size not allowed for the window main")");
  // A withheld operation is refused in the same words as one that was not granted.
  EXPECT_EQ(send("plugin:event|emit", "main"), R"("event.emit not allowed for the window main")");
  // A granted operation passes the grants and goes on to the window, here already gone.
  EXPECT_EQ(send("plugin:window|set_title", "document-4"), R"("the window document-4 is gone")");
}

// One table holds the shell's operations beside every module's commands, so a second
// registration of one of their names is refused like any other.
TEST(Grants, TheShellsOperationsShareTheCommandTable) {
  lib::Shell shell(lib::inner(), {}, false);
  auto& table = shell.dispatcher();
  for (const char* name : {"plugin:window|set_title", "plugin:event|listen", "plugin:app|version", "plugin:dialog|save"}) {
    EXPECT_TRUE(table.has(name)) << name;
  }
  EXPECT_THROW(table.add_sync("plugin:window|close", [](lib::bridge::Call&) { return lib::bridge::Outcome::none(); }), std::logic_error);
  std::string text;
  // A name without the bar does not parse as an operation, so it is answered like an unknown
  // command and not as a missing permission.
  table.dispatch(shell, lib::bridge::Request{"plugin:window", "main", {}, {}, {}, {}},
                 [&](lib::bridge::Reply reply) { text.assign(reply.body.begin(), reply.body.end()); });
  EXPECT_EQ(text, R"("Command plugin:window not found")");
}

TEST(Bridge, ServesOnlyTheProgramsOwnOrigin) {
  // A request without an origin counts as the program's own, but the text null, which browsers
  // send for an opaque origin, does not.
  EXPECT_TRUE(lib::bridge::is_own_origin(std::nullopt));
  EXPECT_TRUE(lib::bridge::is_own_origin("lumisoria://app"));
  EXPECT_FALSE(lib::bridge::is_own_origin("null"));
  EXPECT_FALSE(lib::bridge::is_own_origin("https://example.com"));
  // Comparing only the beginning would let this origin pass.
  EXPECT_FALSE(lib::bridge::is_own_origin("lumisoria://app.evil"));
}

TEST(Bridge, WritesEventPayloadsAsJsonNeverAsSplicedText) {
  // The payload tries to close the string and start a call of its own. Its quote must come out
  // escaped, so that the whole stays one string literal; U+2028 is escaped too, because older
  // JavaScript ends a line there.
  const auto script = lib::bridge::event_script("open-file", "x\");alert(1);//\u2028.md");
  EXPECT_EQ(script, R"(window.__lumisoriaEvent && window.__lumisoriaEvent("open-file", "x\");alert(1);//\u2028.md");)");
}

TEST(Bridge, ParsesOperationNames) {
  const auto name = lib::bridge::parse_operation("plugin:window|set_title");
  ASSERT_TRUE(name.has_value());
  EXPECT_EQ(name->component, "window");
  EXPECT_EQ(name->operation, "set_title");
  // Both the plugin: prefix and the bar are required.
  EXPECT_FALSE(lib::bridge::parse_operation("window|set_title").has_value());
  EXPECT_FALSE(lib::bridge::parse_operation("plugin:window").has_value());
}

}  // namespace
