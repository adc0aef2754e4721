import { describe, expect, it } from "vitest";
import { keymap } from "@codemirror/view";
import { createState, setCommentsShown, setShortcuts, setSpelling, switchView } from "./setup";
import { editorDefaultKeymap, editorHistoryKeymap, markdownViewKeymap } from "../commands/keymaps";
import { defaultShortcutOptions, shortcutBindings } from "../commands/shortcuts";
import { collapsedLines } from "../markdown/collapsedLines";
import { commentsShown, markdownView } from "./facets";
import { spellingAttributes } from "./spelling";
import { readDocumentSettings, writeDocumentSettings } from "../head/settingsLine";
import { bareView, parsedToEnd } from "./testing";
import { textOf } from "./fileText";
import { EditorView } from "@codemirror/view";
import { setUserShortcuts } from "../../commands";
import { editorHost } from "../host.svelte";

const keysOf = (bindings: readonly { key?: string }[]) => bindings.map((b) => b.key).filter(Boolean);

describe("key bindings", () => {
  it("leave out line moves, line copies and extra carets", () => {
    const keys = keysOf(editorDefaultKeymap);
    for (const key of [
      "Alt-ArrowUp",
      "Alt-ArrowDown",
      "Shift-Alt-ArrowUp",
      "Shift-Alt-ArrowDown",
      "Mod-Alt-ArrowUp",
      "Mod-Alt-ArrowDown",
    ]) {
      expect(keys).not.toContain(key);
    }
    expect(keys).toContain("Mod-a");
  });

  it("take Mod-z, Mod-y and Ctrl-Shift-z without undoing", () => {
    const view = bareView("one");
    view.dispatch({ changes: { from: 3, insert: " two" }, userEvent: "input.type" });
    const taken = editorHistoryKeymap.filter((b) => b.key === "Mod-z" || b.key === "Mod-y" || b.linux === "Ctrl-Shift-z");
    expect(taken).toHaveLength(3);
    for (const binding of taken) expect(binding.run?.(view)).toBe(true);
    expect(view.state.doc.toString()).toBe("one two");
  });

  it.each([
    ["Some words| where", "Some words\n where"],
    ["  |indented", "  \nindented"],
    ["a line|", "a line\n"],
    ["one [two| three]", "one [two\n three]"],
  ])("break %j with Enter into %j, and Backspace gives the text back", (marked, broken) => {
    const caret = marked.indexOf("|");
    const text = marked.replace("|", "");
    const view = bareView(text);
    view.dispatch({ selection: { anchor: caret } });
    const key = (name: string) => editorDefaultKeymap.find((b) => b.key === name)?.run?.(view);
    expect(key("Enter")).toBe(true);
    expect(view.state.doc.toString()).toBe(broken);
    expect(view.state.selection.main.head).toBe(caret + 1);
    expect(key("Backspace")).toBe(true);
    expect(view.state.doc.toString()).toBe(text);
  });

  it("always take Backspace, Tab and Shift-Tab in the Markdown view", () => {
    const view = bareView("", { view: "markdown" });
    for (const key of ["Backspace", "Tab", "Shift-Tab"]) expect(markdownViewKeymap.find((b) => b.key === key)?.run?.(view)).toBe(true);
  });
});

describe("shortcut keymap", () => {
  it("follows the shortcut table: with Ctrl+B given to Italic, Ctrl+B makes a word italic", () => {
    setUserShortcuts({ styles: { bold: "", italic: "Mod+B" } });
    try {
      const combinationOf = editorHost.shortcuts()!.combinationOf;
      const bindings = shortcutBindings({ ...defaultShortcutOptions, combinationOf });
      const view = bareView("a word");
      view.dispatch({ selection: { anchor: 2, head: 6 } });
      expect(bindings.filter((b) => b.key === "Mod-b")).toHaveLength(1);
      expect(bindings.find((b) => b.key === "Mod-b")?.run?.(view)).toBe(true);
      expect(bindings.some((b) => b.key === "Mod-i")).toBe(false);
      expect(view.state.doc.toString()).toBe("a *word*");
    } finally {
      setUserShortcuts({});
    }
  });

  it("binds undo only to the user's combination, and every entry stops the browser's own handling", () => {
    const bindings = shortcutBindings({ ...defaultShortcutOptions, combinationOf: (id) => (id === "undo" ? "Mod+Shift+U" : null) });
    expect(bindings.map((b) => b.key)).toEqual([
      "Mod-Shift-u",
      "Mod-Alt-1",
      "Mod-Alt-2",
      "Mod-Alt-3",
      "Mod-Alt-4",
      "Mod-Alt-5",
      "Mod-Alt-6",
    ]);
    expect(bindings.every((b) => b.preventDefault)).toBe(true);
  });

  it("redoes with Mod-y too while Redo keeps its factory combination, and not once it is redefined", () => {
    const view = bareView("one");
    view.dispatch({ changes: { from: 3, insert: " two" }, userEvent: "input.type" });
    const run = (options: typeof defaultShortcutOptions, key: string) =>
      shortcutBindings(options)
        .find((b) => b.key === key)
        ?.run?.(view);
    expect(run(defaultShortcutOptions, "Mod-z")).toBe(true);
    expect(view.state.doc.toString()).toBe("one");
    const redefined = { ...defaultShortcutOptions, combinationOf: (id: string) => (id === "redo" ? "Mod+Shift+R" : null) };
    expect(run(redefined, "Mod-y")).toBeUndefined();
    expect(view.state.doc.toString()).toBe("one");
    expect(run(defaultShortcutOptions, "Mod-y")).toBe(true);
    expect(view.state.doc.toString()).toBe("one two");
  });

  it("takes Mod+U and does nothing while underline is off; calls the view toggle for Mod+Minus", () => {
    let toggles = 0;
    const bindings = shortcutBindings({ ...defaultShortcutOptions, onToggleMarkdown: () => toggles++ });
    const view = bareView("text");
    expect(bindings.find((b) => b.key === "Mod-u")?.run?.(view)).toBe(true);
    expect(view.state.doc.toString()).toBe("text");
    expect(bindings.find((b) => b.key === "Mod--")?.run?.(view)).toBe(true);
    expect(toggles).toBe(1);
  });

  it("tries the table's Mod+Enter before the task toggle", () => {
    const keys = shortcutBindings(defaultShortcutOptions).map((b) => b.key);
    expect(keys.indexOf("Mod-Enter")).toBeLessThan(keys.lastIndexOf("Mod-Enter"));
  });

  it("replaces the group without touching document or history", () => {
    const view = bareView("a");
    view.dispatch({ changes: { from: 1, insert: "b" } });
    const before = view.state.facet(keymap).length;
    view.dispatch(setShortcuts({ ...defaultShortcutOptions, combinationOf: () => null }));
    expect(view.state.facet(keymap).length).toBe(before);
    expect(view.state.doc.toString()).toBe("ab");
  });
});

describe("style sheets", () => {
  // The view mounts every module it has not seen and never takes one out: a module made anew for each
  // state would add the whole sheet to the page again with each document opened or view switched.
  it("are the same modules for every state made and every view switched to", () => {
    const modules = (state: ReturnType<typeof createState>) => state.facet(EditorView.styleModule);
    const first = createState("# One", { view: "text" });
    const seen = new Set(modules(first));
    const markdown = createState("two", { view: "markdown" });
    for (const module of modules(markdown)) seen.add(module);
    let again = createState("three", { view: "text" });
    again = again.update(switchView(again, "markdown")).state;
    const back = again.update(switchView(again, "page")).state;
    for (const state of [createState("four", { view: "markdown" }), again, back]) {
      expect(modules(state).filter((module) => !seen.has(module))).toEqual([]);
    }
  });
});

describe("groups", () => {
  it("switch the view flag and the editor class with the view", () => {
    let state = createState("text", { view: "text" });
    expect(state.facet(markdownView)).toBe(false);
    state = state.update(switchView(state, "markdown")).state;
    expect(state.facet(markdownView)).toBe(true);
    const classes = (s: typeof state) => s.facet(EditorView.editorAttributes).map((a) => (typeof a === "function" ? null : a.class));
    expect(classes(state)).toContain("cm-markdown");
    state = state.update(switchView(state, "page")).state;
    expect(classes(state)).toContain("cm-text");
  });

  it("move a caret off a hidden blank line when the view hides it, and leave a selection alone", () => {
    const from = (selection: { anchor: number; head?: number }, view: "text" | "page") => {
      const state = createState("One.\n\nTwo.", { view: "markdown" }).update({ selection }).state;
      const { anchor, head } = state.update(switchView(state, view)).state.selection.main;
      return [anchor, head];
    };
    expect(from({ anchor: 5 }, "text")).toEqual([4, 4]);
    expect(from({ anchor: 5 }, "page")).toEqual([4, 4]);
    expect(from({ anchor: 0, head: 5 }, "page")).toEqual([0, 5]);
  });

  it("set the comments flag and the spelling attributes", () => {
    let state = createState("text", { view: "markdown" });
    state = state.update(setCommentsShown(true)).state;
    expect(state.facet(commentsShown)).toBe(true);
    state = state.update(setSpelling({ isChecked: false, isCorrected: true })).state;
    expect(state.facet(EditorView.contentAttributes)).toContainEqual({ spellcheck: "false", autocorrect: "on" });
    expect(spellingAttributes({ isChecked: true, isCorrected: false })).toEqual({ spellcheck: "true", autocorrect: "off" });
  });

  it("give no spelling attributes without spelling options", () => {
    const state = createState("text", { view: "text" });
    expect(state.facet(EditorView.contentAttributes).some((a) => "spellcheck" in a)).toBe(false);
  });

  it("keep a previewed change out of the undo history, and the changes after it in", async () => {
    const { setPreviewing } = await import("./previewing");
    const { undoDepth } = await import("@codemirror/commands");
    const view = bareView("a");
    view.dispatch({ effects: setPreviewing.of(true) });
    view.dispatch({ changes: { from: 1, insert: "b" } });
    view.dispatch({ effects: setPreviewing.of(false) });
    expect([view.state.doc.toString(), undoDepth(view.state)]).toEqual(["ab", 0]);
    view.dispatch({ changes: { from: 2, insert: "c" } });
    expect(undoDepth(view.state)).toBe(1);
  });
});

describe("collapsed lines", () => {
  const lines = (text: string) => {
    const real = parsedToEnd(createState(text, { view: "markdown" }));
    return [...collapsedLines(real, [{ from: 0, to: real.doc.length }]).lines].sort((a, b) => a - b);
  };

  it("collapses the settings line and comment blocks with the blank line that would double a gap", () => {
    expect(lines("<!-- lumisoria -->\n\nText\n\n<!-- note -->\n\nMore")).toEqual([1, 2, 5, 6]);
    expect(lines("Text\n<!-- note -->\n\nMore")).toEqual([2]);
  });

  it("collapses a trailing comment with the blank line before it", () => {
    expect(lines("Text\n\n<!-- note -->")).toEqual([2, 3]);
  });
});

describe("settings line through the editor", () => {
  it.each([
    [
      "replaces a line and keeps a blank line after it",
      "<!-- lumisoria a -->\nText",
      "<!-- lumisoria b -->",
      "<!-- lumisoria b -->\n\nText",
    ],
    ["removes a line with its blank line", "<!-- lumisoria a -->\n\nText", null, "Text"],
    ["removes a last line with the break before it", "Text\n\n---\na: 1\n---", null, "Text\n\n---\na: 1\n---"],
    ["inserts after the frontmatter", "---\na: 1\n---\nText", "<!-- lumisoria -->", "---\na: 1\n---\n<!-- lumisoria -->\n\nText"],
    ["inserts before a blank line with one break", "\nText", "<!-- lumisoria -->", "<!-- lumisoria -->\n\nText"],
    ["appends to a frontmatter-only text", "---\na: 1\n---", "<!-- lumisoria -->", "---\na: 1\n---\n<!-- lumisoria -->"],
  ])("%s", (_name, text, line, expected) => {
    const view = bareView(text);
    const spec = writeDocumentSettings(view.state, line);
    if (spec) view.dispatch(spec);
    expect(view.state.doc.toString()).toBe(expected);
  });

  it("finds a settings line below a long frontmatter", () => {
    const front = [
      "---",
      ...Array.from({ length: 250 }, (_, i) => `k${i}: ${i}`),
      "---",
      "<!-- lumisoria page.size:A4 -->",
      "",
      "Text",
    ].join("\n");
    const view = bareView(front);
    expect(readDocumentSettings(view.state)).toBe("<!-- lumisoria page.size:A4 -->");
    view.dispatch(writeDocumentSettings(view.state, "<!-- lumisoria page.size:A5 -->")!);
    expect(view.state.doc.toString().match(/lumisoria/g)).toHaveLength(1);
  });

  it("labels the write format.document and keeps an unrecorded one out of the history", async () => {
    const { undoDepth } = await import("@codemirror/commands");
    const view = bareView("<!-- lumisoria a -->\r\n\r\nText");
    const tr = view.state.update(writeDocumentSettings(view.state, "<!-- lumisoria b -->", false)!);
    expect(tr.isUserEvent("format.document")).toBe(true);
    expect(undoDepth(tr.state)).toBe(0);
    expect(textOf(tr.state)).toBe("<!-- lumisoria b -->\r\n\r\nText");
  });
});
