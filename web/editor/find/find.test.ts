// @vitest-environment happy-dom
import { parsedToEnd } from "../core/testing";
import { describe, expect, it, vi } from "vitest";
import { syntaxParserRunning, syntaxTree } from "@codemirror/language";
import { EditorState, StateEffect } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { Tree } from "@lezer/common";
import { createState } from "../core/setup";
import { foldCase, matchText, type FindQuery } from "./match";
import { matchAll, replaceChanges, selectionQuery } from "./search";
import { FindController, Search, findAndReplace, findField, parseWindow } from "./find";

const q = (text: string, more: Partial<FindQuery> = {}): FindQuery => ({ text, isCase: false, isWord: false, ...more });

function stateOf(text: string, view: "text" | "markdown" = "text"): EditorState {
  return parsedToEnd(createState(text, { view }));
}

const found = (state: EditorState, query: FindQuery) => matchAll(state, query).map((m) => state.sliceDoc(m.from, m.to));

function replaced(text: string, query: string, replacement: string): string {
  const state = stateOf(text);
  const changes = matchAll(state, q(query)).flatMap((m) => replaceChanges(state, m, replacement));
  return state.update({ changes }).state.doc.toString();
}

describe("matching in a line", () => {
  it.each([
    ["not inside a longer word", "sword word", q("word", { isWord: true }), [[6, 10]]],
    [
      "before a full stop and in parentheses",
      "a word. (word)",
      q("word", { isWord: true }),
      [
        [2, 6],
        [9, 13],
      ],
    ],
    ["a leading hyphen asks no boundary before it", "well-known", q("-known", { isWord: true }), [[4, 10]]],
    ["case matters only when asked", "Word word", q("word", { isCase: true }), [[5, 9]]],
    [
      "without overlap",
      "aaaa",
      q("aa"),
      [
        [0, 2],
        [2, 4],
      ],
    ],
    ["empty query", "text", q(""), []],
    ["words of other scripts", "日本語の文", q("本語", { isWord: true }), []],
  ])("%s", (_name, text, query, expected) => {
    expect(matchText(text, query)).toEqual(expected);
  });

  it("keeps indexes aligned when lower-casing changes a character's length", () => {
    // "İ" lower-cases to two code units; it stays so that later indexes do not move.
    const text = "İstanbul Word";
    expect(foldCase(text)).toHaveLength(text.length);
    expect(matchText(text, q("word"))).toEqual([[9, 13]]);
  });
});

describe("the visible text", () => {
  it("finds a word whose middle is bold, and in link text but not its target", () => {
    const state = stateOf("A wo**rd**s here. [see words](https://words.example) ![words](p.png)\n");
    expect(found(state, q("words"))).toEqual(["wo**rd**s", "words"]);
  });

  it("leaves out heading marks, list and task markers, quote marks and cell pipes", () => {
    const state = stateOf("# Title #\n\n- [ ] task\n\n> quoted\n\n| a | b |\n|---|---|\n| c | d |\n");
    expect(found(state, q("title"))).toEqual(["Title"]);
    expect(found(state, q("# title"))).toEqual([]);
    expect(found(state, q("x] task"))).toEqual([]);
    expect(found(state, q("> q"))).toEqual([]);
    // Cells end words: a query never runs from one cell into the next.
    expect(found(state, q("cd"))).toEqual([]);
    expect(found(state, q("d", { isWord: true }))).toEqual(["d"]);
  });

  it("searches the markup itself in the Markdown view", () => {
    const state = stateOf("A wo**rd**s\n", "markdown");
    expect(found(state, q("words"))).toEqual([]);
    expect(found(state, q("wo**"))).toEqual(["wo**"]);
  });

  it("takes the visible text of a one-line selection as the query", () => {
    const state = stateOf("A wo**rd**s\nnext\n");
    expect(selectionQuery(state.update({ selection: { anchor: 2, head: 11 } }).state)).toBe("words");
    expect(selectionQuery(state.update({ selection: { anchor: 2, head: 14 } }).state)).toBeNull();
    expect(selectionQuery(state)).toBeNull();
  });
});

describe("replacing", () => {
  it.each([
    ["a bold run wholly inside goes with its marks", "A wo**rd**s end\n", "words", "X", "A X end\n"],
    ["marks between visible characters stay", "A wo**rds and** end\n", "words", "X", "A X** and** end\n"],
    ["a run starting at the match stays", "A **wo**rds\n", "words", "X", "A **X**\n"],
    ["every match", "one, One and one\n", "one", "two", "two, two and two\n"],
    ["a pipe in a table cell is escaped", "| a | b |\n|---|---|\n| cat | d |\n", "cat", "x|y", "| a | b |\n|---|---|\n| x\\|y | d |\n"],
  ])("%s", (_name, text, query, replacement, expected) => {
    expect(replaced(text, query, replacement)).toBe(expected);
  });
});

describe("the background search", () => {
  // Each step of the editor's parse the editor takes makes everything reading the tree compare and
  // redo its blocks, so the search parses on its own and hands the editor its result alone.
  it("over a long document updates the editor once, with every match, and leaves its parse alone", async () => {
    const text = Array.from({ length: 20000 }, (_, i) => (i % 2 ? `A line ${i} with wo**rd**s in it.` : "")).join("\n");
    let view: EditorView | null = null;
    const controller = new FindController(
      () => view,
      () => {},
      () => true,
    );
    let updates = 0;
    const counted = [findAndReplace(controller), EditorView.updateListener.of(() => updates++)];
    const state = createState(text, { view: "text" });
    view = new EditorView({
      state: state.update({ effects: StateEffect.appendConfig.of(counted) }).state,
      parent: document.body,
    });
    try {
      await vi.waitFor(() => expect(syntaxParserRunning(view!)).toBe(false), { timeout: 60000, interval: 50 });
      const parsed = syntaxTree(view.state).length;
      expect(parsed).toBeLessThan(view.state.doc.length);
      // Building the tree of what a parse read is its longest step: none may span the document.
      const balance = vi.spyOn(Tree.prototype, "balance");
      controller.setQuery(q("words"));
      updates = 0;
      await vi.waitFor(() => expect(view!.state.field(findField).isDone).toBe(true), { timeout: 60000, interval: 20 });
      expect(view.state.field(findField).matches).toHaveLength(10000);
      expect(updates).toBe(1);
      expect(syntaxTree(view.state).length).toBe(parsed);
      expect(Math.max(...(balance.mock.contexts as Tree[]).map((tree) => tree.length))).toBeLessThanOrEqual(2 * parseWindow);
    } finally {
      vi.restoreAllMocks();
      view.destroy();
    }
  }, 120000);

  // Windows cut the text everywhere, inside blocks that go on past blank lines too; the lines each
  // window settles are matched at once, so every match found early must be final.
  it.each([512, 4096])(
    "in windows of %i characters finds what the complete tree does, in order",
    (window) => {
      const piece = (i: number) =>
        [
          `Cat ${i} heading`,
          "===",
          "",
          `- an item with a cat ${i}`,
          "",
          "  its loose cat continuation",
          "",
          "- a second cat",
          "",
          "~~~",
          "code cat",
          "",
          "more code cat",
          "~~~",
          "",
          "    indented cat",
          "",
          "    more indented cat",
          "",
          "<!-- a hidden cat",
          "",
          "still a hidden cat -->",
          "",
          "> a quoted cat",
          "lazy cat",
          "",
          "| cat | b |",
          "|---|---|",
          "| c | wild cat |",
          "",
          "A c**a**t in bold.",
          "",
        ].join("\n");
      const pieces = Array.from({ length: 1200 }, (_, i) => piece(i));
      // One list going on for many windows.
      pieces.splice(600, 0, Array.from({ length: 2000 }, (_, i) => `- listed cat ${i}\n`).join("\n"));
      const state = createState(pieces.join("\n"), { view: "text" });
      const expected = matchAll(parsedToEnd(state), q("cat"));
      const search = new Search(state, q("cat"), window);
      let early = 0;
      while (!search.isDone) {
        search.step();
        if (!search.parse.isDone) early = search.matches.length;
        expect(search.matches.at(-1)).toEqual(expected[search.matches.length - 1]);
      }
      expect(early).toBeGreaterThan(expected.length / 2);
      expect(search.matches).toEqual(expected);
    },
    120000,
  );
});
