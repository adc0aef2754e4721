import { describe, expect, it } from "vitest";
import { EditorSelection } from "@codemirror/state";
import { bareView } from "../core/testing";
import { applyFormat } from "../commands/formats";
import { userEvents } from "../core/tags";
import { clampedCaret, clippedDeletion } from "./caret";
import { crossEdgeEdit } from "./edges";
import { tableKeymap } from "./keys";
import { tableFormatState, withTableState } from "./state";
import { formatStateOf } from "../format/state";
import { setCellLook, setColumnAlign } from "./store";
import { caretMark } from "./testing";
import "./convert";

// A formatted view of a text with "‸" for the caret (or two of them for a selection).
function viewOf(marked: string) {
  const first = marked.indexOf(caretMark);
  const second = marked.indexOf(caretMark, first + 1);
  const text = marked.replaceAll(caretMark, "");
  const view = bareView(text);
  const anchor = Math.max(0, first);
  view.dispatch({ selection: second < 0 ? EditorSelection.cursor(anchor) : EditorSelection.range(anchor, second - 1) });
  return view;
}

const shown = (view: ReturnType<typeof viewOf>) => {
  const { doc, selection } = view.state;
  const main = selection.main;
  const text = doc.toString();
  return main.empty ? text.slice(0, main.head) + caretMark + text.slice(main.head) : text;
};

const press = (view: ReturnType<typeof viewOf>, key: string) => {
  const bindings = tableKeymap(false);
  const own = bindings.find((b) => b.key === key);
  const run = own ? own.run : bindings.find((b) => `Shift-${b.key}` === key)?.shift;
  return run ? run(view) : false;
};

const table = "| a | b |\n| --- | --- |\n| 1 | 2 |";

describe("keys in a table", () => {
  it.each([
    ["Tab", "| a‸ | b |\n| --- | --- |\n| 1 | 2 |", "| a | b‸ |\n| --- | --- |\n| 1 | 2 |"],
    ["Tab", "| a | b‸ |\n| --- | --- |\n| 1 | 2 |", "| a | b |\n| --- | --- |\n| 1‸ | 2 |"],
    ["Tab", "| a | b |\n| --- | --- |\n| 1 | ‸2 |", "| a | b |\n| --- | --- |\n| 1 | 2 |\n| ‸ |  |"],
    ["Tab", "> | a | b |\n> | --- | --- |\n> | 1 | ‸2 |", "> | a | b |\n> | --- | --- |\n> | 1 | 2 |\n> | ‸ |  |"],
    ["Backspace", "> | a | b |\n> | --- | --- |\n> | 1 | ‸2 |", "> | a | b |\n> | --- | --- |\n> | 1‸2 |  |"],
    ["Shift-Tab", "| a | b |\n| --- | --- |\n| ‸1 | 2 |", "| a | b‸ |\n| --- | --- |\n| 1 | 2 |"],
    ["Shift-Tab", "| ‸a | b |\n| --- | --- |\n| 1 | 2 |", "| ‸a | b |\n| --- | --- |\n| 1 | 2 |"],
    ["Enter", "| a | ‸b |\n| --- | --- |\n| 1 | 2 |", "| a | b |\n| --- | --- |\n| 1 | 2‸ |"],
    ["Enter", "| a | b |\n| --- | --- |\n| 1 | 2‸ |", "| a | b |\n| --- | --- |\n| 1 | 2 |\n|  | ‸ |"],
    ["Shift-Enter", "| a‸ | b |\n| --- | --- |\n| 1 | 2 |", "| a<br>‸ | b |\n| --- | --- |\n| 1 | 2 |"],
    ["Backspace", "| a | ‸b |\n| --- | --- |\n| 1 | 2 |", "| a‸b |  |\n| --- | --- |\n| 1 | 2 |"],
    ["Backspace", "| a | b |\n| --- | --- |\n| ‸1 | 2 |", "| a | b‸1 |\n| --- | --- |\n|  | 2 |"],
    ["Backspace", "| a | b |\n| --- | --- |\n| 1 | 2 |\n| ‸ |  |", "| a | b |\n| --- | --- |\n| 1 | 2‸ |"],
    ["Backspace", "| ‸a | b |\n| --- | --- |\n| 1 | 2 |", "| ‸a | b |\n| --- | --- |\n| 1 | 2 |"],
    ["Backspace", "Text\n\n| ‸ |  |\n| --- | --- |\n|  |  |", "Text‸\n"],
    ["Delete", "| a‸ | b |\n| --- | --- |\n| 1 | 2 |", "| a‸ | b |\n| --- | --- |\n| 1 | 2 |"],
    ["ArrowDown", "| a‸ | b |\n| --- | --- |\n| 1 | 2 |", "| a | b |\n| --- | --- |\n| 1‸ | 2 |"],
    ["ArrowLeft", "| a | b |\n| --- | --- |\n| ‸1 | 2 |", "| a | b‸ |\n| --- | --- |\n| 1 | 2 |"],
    ["ArrowRight", "| a | b‸ |\n| --- | --- |\n| 1 | 2 |", "| a | b |\n| --- | --- |\n| ‸1 | 2 |"],
    ["ArrowRight", "| a | b |\n| --- | --- |\n| 1 | 2‸ |\n\nAfter", "| a | b |\n| --- | --- |\n| 1 | 2 |\n\n‸After"],
  ])("%s in %j", (key, before, after) => {
    const view = viewOf(before);
    press(view, key);
    expect(shown(view)).toBe(after);
  });

  it("Up at the first row and Down at the last are left to the view", () => {
    expect(press(viewOf("| a‸ | b |\n| --- | --- |\n| 1 | 2 |"), "ArrowUp")).toBe(false);
    expect(press(viewOf("| a | b |\n| --- | --- |\n| 1‸ | 2 |"), "ArrowDown")).toBe(false);
  });

  it.each([
    ["at a cell's end: the next cell's start", "| a‸ | b |\n| --- | --- |\n| 1 | 2 |", "| a", "| a | "],
    ["at the line's end before a table: its first cell's start", "Intro‸\n\n| a | b |\n| --- | --- |", "Intro", "Intro\n\n| "],
    [
      "past the last row into a paragraph: its start",
      "| a | b |\n| --- | --- |\n| 1 | 2‸ |\n\nAfter",
      "| a | b |\n| --- | --- |\n| 1 | 2",
      "| a | b |\n| --- | --- |\n| 1 | 2 |\n\n",
    ],
    [
      "past the last row into a code block: its end",
      "| a | 2‸ |\n| --- | --- |\n\n```\ncode\n```",
      "| a | 2",
      "| a | 2 |\n| --- | --- |\n\n```\ncode\n```",
    ],
  ])("Shift-Right %s", (_, marked, anchor, head) => {
    const view = viewOf(marked);
    expect(press(view, "Shift-ArrowRight")).toBe(true);
    expect([view.state.selection.main.anchor, view.state.selection.main.head]).toEqual([anchor.length, head.length]);
  });
});

describe("the caret in a table", () => {
  it.each([
    [0, 2],
    [1, 2],
    [4, 3],
    [5, 6],
    [8, 7],
    [15, 7],
  ])("a caret at %i stands at %i", (pos, expected) => {
    const view = viewOf(table);
    expect(clampedCaret(view.state, pos)?.pos).toBe(expected);
  });

  it("moves every caret a transaction leaves on a pipe into a cell", () => {
    const view = viewOf(table);
    view.dispatch({ selection: EditorSelection.cursor(table.indexOf("| 2")) });
    expect(view.state.selection.main.head).toBe(table.indexOf("1") + 1);
  });

  it("keeps Backspace and Delete inside the cell they start in", () => {
    const view = viewOf(table);
    view.dispatch({ selection: EditorSelection.cursor(7) });
    // A deletion from "b" back over the pipe keeps to the cell.
    expect(clippedDeletion(view.state, 3, 7, 7)).toEqual({ from: 6, to: 7 });
    expect(clippedDeletion(view.state, 4, 6, 6)).toBeNull();
    view.dispatch({ changes: { from: 3, to: 7 }, selection: EditorSelection.cursor(3), userEvent: userEvents.deleteBackward });
    expect(view.state.doc.line(1).text).toBe("| a |  |");
  });
});

describe("edits across a table's edge", () => {
  it.each([
    [
      "from the last row into the following paragraph",
      "| a | b |\n| --- | --- |\n| 1 | 2‸ |\n\nPara‸graph text",
      "x",
      "| a | b |\n| --- | --- |\n| 1 | 2x‸graph text |",
    ],
    [
      "over two whole rows in the middle",
      "| a | b |\n| --- | --- |\n| 1 | 2 |\n| ‸3 | 4 |\n| 5 | 6‸ |\n| 7 | 8 |",
      "new",
      "| a | b |\n| --- | --- |\n| 1 | 2 |\n\nnew‸\n\n| --- | --- |\n| 7 | 8 |",
    ],
    [
      "from a paragraph into the first row",
      "Intro te‸xt\n\n| a | b‸ |\n| --- | --- |\n| 1 | 2 |",
      "y",
      "Intro tey‸\n\n| --- | --- |\n| 1 | 2 |",
    ],
    [
      "from the middle of a row into the next",
      "| a | b |\n| --- | --- |\n| 1 | 2‸2 |\n| 3‸3 | 4 |",
      "z",
      "| a | b |\n| --- | --- |\n| 1 | 2z‸ |\n| 3 | 4 |",
    ],
  ])("%s", (_, before, typed, after) => {
    const view = viewOf(before);
    const { from, to } = view.state.selection.main;
    view.dispatch({
      changes: { from, to, insert: typed },
      selection: EditorSelection.cursor(from + typed.length),
      userEvent: userEvents.type,
    });
    expect(shown(view)).toBe(after);
  });

  it("leaves a selection inside one cell to the ordinary edit", () => {
    const view = viewOf("| a‸bc‸ | b |\n| --- | --- |");
    expect(crossEdgeEdit(view.state, view.state.selection.main.from, view.state.selection.main.to, "x")).toBeNull();
  });
});

describe("lines to a table and back", () => {
  it.each([
    ["a blank line", "Text\n\n‸\n\nMore", "Text\n\n| ‸ |  |\n| --- | --- |\n|  |  |\n\nMore"],
    ["two lines, cells by tabs", "‸one\ttwo\nthree‸", "| one | two |\n| --- | --- |\n| three |  |"],
    ["a caret at a line's end", "Some text‸", "| Some text‸ |\n| --- |"],
    ["a table back to lines", "| a | b\\|c |\n| --- | --- |\n| ‸1 | 2 |", "a b|c\n‸1 2"],
    ["a quoted table back to lines", "> Intro\n>\n> | a | b |\n> | --- | --- |\n> | ‸1 | 2 |", "> Intro\n>\n> a b\n> ‸1 2"],
    ["paragraphs apart by blank lines: one table", "‸a\tb\n\nc\td‸", "| a | b |\n| --- | --- |\n| c | d |"],
    [
      "lines apart by a code block: a table each, the code left alone",
      "‸one\n\n```\ncode\n```\n\ntwo‸",
      "| one |\n| --- |\n\n```\ncode\n```\n\n| two |\n| --- |",
    ],
    ["a Setext underline goes", "‸Title\n===\nnext‸", "| Title |\n| --- |\n| next |"],
  ])("%s", (_, before, after) => {
    const view = viewOf(before);
    expect(applyFormat(view, "table")).toBe(true);
    expect(shown(view)).toBe(after);
  });
});

describe("the store's table actions", () => {
  it("sets the caret column's alignment and cell looks, and reports the caret's cell", () => {
    const view = viewOf("| a | b |\n| --- | --- |\n| 1 | 2‸ |");
    expect(setColumnAlign(view, "right")).toBe(true);
    expect(shown(view)).toBe("| a | b |\n| --- | ---: |\n| 1 | 2‸ |");
    expect(setCellLook(view, "column", "color", "red")).toBe(true);
    expect(view.state.doc.line(1).text).toBe("<!-- column:{ 2:{ color:red } } -->");
    expect(tableFormatState(view.state)).toEqual({
      table: true,
      column: { index: 1, align: "right", look: { color: "red" } },
      row: { index: 1, isHeader: false, look: {} },
    });
    const format = withTableState(formatStateOf(view.state), view.state);
    expect([format.table, format.column?.align, format.row?.index]).toEqual([true, "right", 1]);
    const outside = viewOf("Text‸");
    expect(withTableState(formatStateOf(outside.state), outside.state).column).toBeNull();
    expect(setColumnAlign(viewOf("Text‸"), "left")).toBe(false);
  });
});
