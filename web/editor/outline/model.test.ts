import { describe, expect, it, vi } from "vitest";
import { undo } from "@codemirror/commands";
import { Text, type EditorState, type TransactionSpec } from "@codemirror/state";
import { bareView, parsedToEnd, replacing } from "../core/testing";
import { createState } from "../core/setup";
import { KeptEntries, outlineEntries } from "./entries";
import { dropLevel, moveSection, setLevelSpec, type DropTarget } from "./model";
import { OutlineModel } from "./controller";
import { moveBlockDown, moveBlockUp } from "../moves";

const stateOf = (text: string) => parsedToEnd(createState(text, { view: "text" }));
const apply = (state: EditorState, spec: TransactionSpec | null) => (spec ? state.update(spec).state.doc.toString() : null);

describe("outline entries", () => {
  it("takes plain titles, numbers repeated ones and skips headings inside blocks or of marks only", () => {
    const state = stateOf(
      [
        "# T",
        "",
        '## **Bold** `code` [link](https://x.example "t") \\*star\\*',
        "",
        "##",
        "",
        "> # Quoted",
        "",
        "- # Listed",
        "",
        "# T",
        "",
        "Setext",
        "------",
        "",
        "### T ###",
      ].join("\n"),
    );
    expect(outlineEntries(state).map(({ id, title, level }) => [id, title, level])).toEqual([
      ["T", "T", 1],
      ["Bold code link *star*", "Bold code link *star*", 2],
      ["T 2", "T", 1],
      ["Setext", "Setext", 2],
      ["T 3", "T", 3],
    ]);
  });

  it("starts a heading's block at its settings comment, and at its own line without one", () => {
    const text = [
      "Intro",
      "",
      "<!-- align:center -->",
      "# Styled",
      "",
      "Setext",
      "===",
      "",
      "- item",
      "",
      "## Plain",
      "Text",
      "## Next",
    ].join("\n");
    const entries = outlineEntries(stateOf(text));
    expect(entries.map(({ title, from, block }) => [title, text.slice(from, from + 3), text.slice(block, block + 4)])).toEqual([
      ["Styled", "# S", "<!--"],
      ["Setext", "Set", "Sete"],
      ["Plain", "## ", "## P"],
      ["Next", "## ", "## N"],
    ]);
  });

  it("reads the lines at its headings only, not every block of a long document", () => {
    const body = Array.from({ length: 3000 }, (_, i) => (i % 1000 === 0 ? `# Part ${i}` : `Paragraph ${i}.`));
    const state = stateOf(body.join("\n\n"));
    const lineAt = vi.spyOn(Text.prototype, "lineAt");
    try {
      expect(outlineEntries(state)).toHaveLength(3);
      expect(lineAt.mock.calls.length).toBeLessThan(100);
    } finally {
      lineAt.mockRestore();
    }
  });
});

describe("kept outline entries", () => {
  const start = ["<!-- {} -->", "# One", "", "Text.", "", "## Two", "", "Para", "", "# One", "", "End."].join("\n");
  // Each edit as [find, replace] in the text above: the kept entries must equal a fresh read.
  const edits: [string, string, string][] = [
    ["typing at the end", "End.", "End. More"],
    ["a new heading", "Text.", "Text.\n\n### Three"],
    ["a heading's title", "## Two", "## Twin"],
    ["a paragraph becoming a setext heading", "Para", "Para\n===="],
    ["a fence swallowing the rest", "Text.", "Text.\n\n```"],
    ["a heading removed", "## Two\n\n", ""],
    ["the settings comment removed", "<!-- {} -->\n", ""],
    ["a duplicate title renamed", "# One\n\nEnd.", "# Uno\n\nEnd."],
  ];
  it.each(edits)("follow %s as a fresh read does", (_name, find, replace) => {
    const kept = new KeptEntries();
    let state = stateOf(start);
    kept.of(state);
    const tr = state.update(replacing(state, find, replace));
    kept.follow([tr]);
    state = tr.state;
    const fresh = outlineEntries(parsedToEnd(createState(state.doc.toString(), { view: "text" })));
    expect(kept.of(state)).toEqual(fresh);
  });
});

const sections = ["# A", "", "Text a.", "", "## A1", "", "Text a1.", "", "# B", "", "Text b.", "", "# C", "", "Text c."].join("\n");

describe("moving sections", () => {
  const deep = ["# Top", "", "## Two", "", "### Three", "", "# Other", "", "##### Five", "", "###### Six"].join("\n");

  it.each<[string, string, number, DropTarget, string | null]>([
    [
      "a section below the next, with its sub-section",
      sections,
      0,
      { index: 2, position: "after" },
      ["# B", "", "Text b.", "", "# A", "", "Text a.", "", "## A1", "", "Text a1.", "", "# C", "", "Text c."].join("\n"),
    ],
    [
      "the last section before the first",
      sections,
      3,
      { index: 0, position: "before" },
      ["# C", "", "Text c.", "", "# A", "", "Text a.", "", "## A1", "", "Text a1.", "", "# B", "", "Text b."].join("\n"),
    ],
    [
      "onto a heading: its first sub-section, one level deeper",
      sections,
      3,
      { index: 2, position: "onto" },
      ["# A", "", "Text a.", "", "## A1", "", "Text a1.", "", "# B", "", "Text b.", "", "## C", "", "Text c."].join("\n"),
    ],
    [
      "to the document's end",
      sections,
      1,
      { index: 3, position: "after" },
      ["# A", "", "Text a.", "", "# B", "", "Text b.", "", "# C", "", "Text c.", "", "# A1", "", "Text a1."].join("\n"),
    ],
    [
      "onto itself only changes its level",
      sections,
      1,
      { index: 0, position: "after" },
      ["# A", "", "Text a.", "", "# A1", "", "Text a1.", "", "# B", "", "Text b.", "", "# C", "", "Text c."].join("\n"),
    ],
    ["a level 2 with a level 3 onto a level 5 with a level 6 below it: refused", deep, 1, { index: 4, position: "onto" }, null],
    [
      "the same without the level 6: a level 6 with a level 7, refused too",
      deep.replace("\n\n###### Six", ""),
      1,
      { index: 4, position: "onto" },
      null,
    ],
    ["into its own section: refused", sections, 0, { index: 1, position: "after" }, null],
    [
      "a section with a heading of marks only in it, which is body text as in block moves",
      ["# A", "", "Text a.", "", "#", "", "Loose.", "", "# B", "", "Text b."].join("\n"),
      0,
      { index: 1, position: "after" },
      ["# B", "", "Text b.", "", "# A", "", "Text a.", "", "#", "", "Loose."].join("\n"),
    ],
  ])("%s", (_name, text, moved, target, expected) => {
    const state = stateOf(text);
    const spec = moveSection(state, outlineEntries(state), moved, target);
    expect(apply(state, spec)).toBe(expected);
    if (!spec) return;
    // The caret goes with the moved heading, at its text.
    const after = state.update(spec).state;
    const title = outlineEntries(state)[moved].title;
    expect(after.sliceDoc(after.selection.main.head, after.selection.main.head + title.length)).toBe(title);
  });

  it("is one undoable step tagged as a block move, never joined with the move before", () => {
    const view = bareView(sections);
    const move = (moved: number, target: DropTarget) => {
      const spec = moveSection(view.state, outlineEntries(view.state), moved, target);
      expect(spec?.userEvent).toBe("move.block");
      view.dispatch(spec!);
    };
    move(0, { index: 2, position: "after" });
    const once = view.state.doc.toString();
    move(0, { index: 3, position: "after" });
    expect(view.state.doc.toString()).not.toBe(once);
    undo(view);
    expect(view.state.doc.toString()).toBe(once);
    undo(view);
    expect(view.state.doc.toString()).toBe(sections);
  });

  it.each<[string, string, number, DropTarget, -1 | 1]>([
    ["down past the next section", ["# A", "", "a", "", "# B", "", "b"].join("\n"), 0, { index: 1, position: "after" }, 1],
    ["up past the previous section", ["# A", "", "a", "", "# B", "", "b"].join("\n"), 1, { index: 0, position: "before" }, -1],
    [
      "with two blank lines and a line end at the end",
      ["# A", "", "a", "", "", "# B", "", "b", ""].join("\n"),
      0,
      { index: 1, position: "after" },
      1,
    ],
    [
      "ending in a list, before a list",
      ["# A", "", "1. x", "2. y", "", "# B", "", "1. z"].join("\n"),
      1,
      { index: 0, position: "before" },
      -1,
    ],
    ["with sub-sections", ["# A", "", "## A1", "", "# B", "", "## B1", "", "b"].join("\n"), 0, { index: 2, position: "after" }, 1],
    [
      "with its settings comment",
      ["<!-- align:center -->", "# A", "", "a", "", "# B", "", "b"].join("\n"),
      0,
      { index: 1, position: "after" },
      1,
    ],
  ])("gives the text of the keyboard move: %s", (_name, text, moved, target, direction) => {
    const state = stateOf(text);
    const view = bareView(text);
    view.dispatch({ selection: { anchor: outlineEntries(state)[moved].from } });
    (direction < 0 ? moveBlockUp : moveBlockDown)(view);
    expect(apply(state, moveSection(state, outlineEntries(state), moved, target))).toBe(view.state.doc.toString());
  });

  it("gives the level of the next deeper heading to a drop onto a heading", () => {
    const entries = outlineEntries(stateOf(["# A", "", "### A3", "", "# B"].join("\n")));
    expect(dropLevel(entries, 2, { index: 0, position: "onto" })).toBe(3);
    expect(dropLevel(entries, 2, { index: 1, position: "onto" })).toBe(4);
  });
});

describe("renaming and levels", () => {
  it("keeps previews out of the history: one undo after a rename restores the text", () => {
    const view = bareView(sections);
    const model = new OutlineModel(() => view);
    model.startRename(1);
    model.previewRename("Fir");
    model.previewRename("First part");
    expect(view.state.doc.line(5).text).toBe("## First part");
    model.finishRename("First part");
    expect(view.state.doc.line(5).text).toBe("## First part");
    undo(view);
    expect(view.state.doc.toString()).toBe(sections);
  });

  it("cancels with null, an empty or an unchanged text, leaving the text as it was", () => {
    for (const text of [null, "  ", "A1"]) {
      const view = bareView(sections);
      const model = new OutlineModel(() => view);
      model.startRename(1);
      model.previewRename("Other");
      model.finishRename(text);
      expect(view.state.doc.toString()).toBe(sections);
      expect(undo(view)).toBe(false);
    }
  });

  it("rewrites the marks for a new level, a setext heading too", () => {
    const state = stateOf(["Title", "=====", "", "## Two"].join("\n"));
    const entries = outlineEntries(state);
    expect(apply(state, setLevelSpec(state, entries[0], 3))).toBe(["### Title", "", "## Two"].join("\n"));
    expect(apply(state, setLevelSpec(state, entries[1], 1))).toBe(["Title", "=====", "", "# Two"].join("\n"));
  });
});
