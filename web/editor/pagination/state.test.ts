import { describe, expect, test } from "vitest";
import { EditorSelection, type EditorState, type StateEffect } from "@codemirror/state";
import { noMarks } from "../../document";
import { createState } from "../core/setup";
import { parsedToEnd } from "../core/testing";
import { forceBreaks, moveBreaks, setBases, setFills, setPages, setRunning, type PagesRecord, type RunningRecord } from "./effects";
import { breakPoint, carryFills, snapStart } from "./breaks";
import { paginationField } from "./state";
import { FirstHeaderWidget, PageBreakWidget, TableHeaderWidget } from "./widgets";
import { pageTextEnd } from "./click";
import { resolveRow } from "./running";

const sizes = { page: 800, top: 64, bottom: 64, gap: 28 };
const shape = (separator: PagesRecord["separator"] = "full") => ({ separator, sizes });

const stateOf = (text: string, caret = 0) =>
  parsedToEnd(createState(text, { view: "text" }).update({ selection: EditorSelection.cursor(caret) }).state);

const send = (state: EditorState, ...effects: StateEffect<unknown>[]) => parsedToEnd(state.update({ effects }).state);
const field = (state: EditorState) => state.field(paginationField);

// What the decorations draw, in order: "break@at(fill,height)", "inline@at(…)", "end(…)", "header@at", "first", "table-end@line".
function drawn(state: EditorState): string[] {
  const out: string[] = [];
  const iter = field(state).decorations.iter();
  for (; iter.value; iter.next()) {
    const spec = iter.value.spec as { widget?: unknown; class?: string };
    const widget = spec.widget;
    if (widget instanceof PageBreakWidget)
      out.push(
        widget.isEnd
          ? `end(${widget.fill},${widget.height})`
          : `${widget.isInline ? "inline" : "break"}@${iter.from}(${widget.fill},${widget.height})`,
      );
    else if (widget instanceof TableHeaderWidget) out.push(`header@${iter.from}:${widget.texts.join("/")}`);
    else if (widget instanceof FirstHeaderWidget) out.push("first");
    else if (spec.class) out.push(`${spec.class}@${iter.from}`);
  }
  return out;
}

const paragraphs = "First paragraph here.\n\nSecond paragraph here.\n\nThird paragraph here.";

describe("page breaks drawn from the starts", () => {
  const full = 64 + 28 + 64;
  test.each<[string, string, PagesRecord, string[]]>([
    ["a document shorter than a page has only the end", "Short.", { ...shape(), starts: [], fills: [300] }, ["end(300,364)"]],
    [
      "duplicate and decreasing starts draw one break",
      paragraphs,
      { ...shape(), starts: [23, 23, 10, 47], fills: [5, 6, 7] },
      [`break@23(5,${5 + full})`, `break@47(6,${6 + full})`, "end(7,71)"],
    ],
    ["a start at 0 or past the end draws none", paragraphs, { ...shape(), starts: [0, 23, 500] }, [`break@23(0,${full})`, "end(0,64)"]],
    ["a start inside a paragraph breaks inside the line", paragraphs, { ...shape(), starts: [30] }, [`inline@30(0,${full})`, "end(0,64)"]],
    ["a dashed separator leaves out the gap", paragraphs, { ...shape("dashed"), starts: [23] }, ["break@23(0,128)", "end(0,64)"]],
    ["no separator draws nothing", paragraphs, { ...shape("none"), starts: [23] }, []],
  ])("%s", (_name, text, record, expected) => {
    expect(drawn(send(stateOf(text), setPages.of(record)))).toEqual(expected);
  });

  test("a page start inside a table repeats its header and marks the row before as the page's end", () => {
    const text = "| **A** | `b` |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |";
    const row3 = text.indexOf("| 3");
    const state = send(stateOf(text), setPages.of({ ...shape(), starts: [row3] }));
    expect(drawn(state)).toEqual([
      `cm-page-table-end@${text.indexOf("| 1")}`,
      `break@${row3}(0,${full})`,
      `header@${row3}:A/b`,
      "end(0,64)",
    ]);
  });

  test("a table without header rows gets only the mark", () => {
    const text = "|---|---|\n| 1 | 2 |\n| 3 | 4 |";
    const row = text.indexOf("| 3");
    expect(drawn(send(stateOf(text), setPages.of({ ...shape(), starts: [row] })))).toEqual([
      `cm-page-table-end@${text.indexOf("| 1")}`,
      `break@${row}(0,${full})`,
      "end(0,64)",
    ]);
  });

  test("the running header of page 1 is drawn at the start when the record has one", () => {
    const row = {
      cells: [[{ ...noMarks, text: "Head" }]],
      align: [null],
      dashes: [3],
    };
    const running: RunningRecord = {
      header: row,
      footer: null,
      first: null,
      values: {},
      headings: [],
      distances: { header: 20, footer: 20 },
    };
    const state = send(stateOf(paragraphs), setPages.of({ ...shape(), starts: [23] }), setRunning.of(running));
    expect(drawn(state)[0]).toBe("first");
  });
});

describe("break points", () => {
  const text = "Some words in a paragraph.\n- item text\n> quoted text\n| a | b |\n|---|---|\n| c | d |";
  test.each<[string, number, { at: number; isInline: boolean }]>([
    ["mid-paragraph is inline", 5, { at: 5, isInline: true }],
    ["at a line's start is a block break", 0, { at: 0, isInline: false }],
    ["after a list bullet breaks before the line", text.indexOf("item"), { at: text.indexOf("- item"), isInline: false }],
    ["after a quote marker breaks before the line", text.indexOf("quoted"), { at: text.indexOf("> quoted"), isInline: false }],
    ["inside a list item's text is inline", text.indexOf("text"), { at: text.indexOf("text"), isInline: true }],
    ["inside a table row breaks before the row", text.indexOf("d |"), { at: text.indexOf("| c"), isInline: false }],
  ])("%s", (_name, offset, expected) => {
    expect(breakPoint(stateOf(text), offset)).toEqual(expected);
  });
});

describe("where a touched start is seated", () => {
  // "^" marks the offset, "|" the caret.
  test.each<[string, string, string]>([
    ["inside a line it stays", "Alpha be^ta", "Alpha be^ta"],
    ["at a line's end it moves to the next line", "Alpha^\nBeta", "Alpha\n^Beta"],
    ["blank lines are passed", "Alpha^\n\n\nBeta", "Alpha\n\n\n^Beta"],
    ["the caret's blank line stops it", "Alpha^\n\n|\n\nBeta", "Alpha\n\n^\n\nBeta"],
    ["at the last line's end it stays on that line", "Alpha\nBeta^", "Alpha\n^Beta"],
  ])("%s", (_name, given, expected) => {
    const offset = given.replace("|", "").indexOf("^");
    const caret = given.replace("^", "").indexOf("|");
    const text = given.replace("^", "").replace("|", "");
    const state = stateOf(text, Math.max(caret, 0));
    const at = snapStart(state, offset);
    expect(text.slice(0, at) + "^" + text.slice(at)).toBe(expected.replace("|", ""));
  });
});

test.each<[string, number[] | null, number[], number[], number[] | null]>([
  ["no fills give no fills", null, [10], [12], null],
  ["a page beginning at the same offset keeps its fill", [1, 2, 3], [10, 20], [20, 30], [1, 3, 3]],
  ["the same count takes the fills page by page", [1, 2, 3], [10, 20], [11, 21], [1, 2, 3]],
  ["else the last old page before the new start", [1, 2, 3], [10, 20], [15], [1, 2]],
])("carrying fills: %s", (_name, fills, old, next, expected) => {
  expect(carryFills(fills, old, next)).toEqual(expected);
});

describe("records and effects", () => {
  const laid = () => send(stateOf(paragraphs), setPages.of({ ...shape(), starts: [23] }), setFills.of([10, 20]));

  test("a new layout of the same shape waits for its fills while the old starts stay drawn", () => {
    const record = { ...shape(), starts: [47] };
    const state = send(laid(), setPages.of(record));
    expect(field(state).pending).toBe(record);
    expect(field(state).starts).toEqual([23]);
    // An edit applies it with the fills carried.
    const edited = parsedToEnd(state.update({ changes: { from: 0, insert: "A" } }).state);
    expect(field(edited).pending).toBeNull();
    expect(field(edited).starts).toEqual([48]);
  });

  test.each<[string, (record: PagesRecord) => PagesRecord, number[]]>([
    ["a new shape replaces the starts", () => ({ separator: "full", sizes: { ...sizes, gap: 10 }, starts: [47] }), [47]],
    ["a record with fills replaces them", () => ({ ...shape(), starts: [47], fills: [1, 2] }), [47]],
    ["a shape alone keeps the starts and measures everything", () => ({ separator: "full", sizes: { ...sizes, top: 1 } }), [23]],
  ])("%s", (_name, make, starts) => {
    const state = send(laid(), setPages.of(make({ ...shape() })));
    expect(field(state).pending).toBeNull();
    expect(field(state).starts).toEqual(starts);
  });

  test("a completion of a waiting layout for another shape is ignored", () => {
    const record = { ...shape(), starts: [47] };
    const waiting = send(laid(), setPages.of(record));
    const stale = send(waiting, setPages.of({ separator: "full", sizes: { ...sizes }, starts: record.starts, fills: [1, 2] }));
    expect(field(stale).starts).toEqual([23]);
    const completed = send(waiting, setPages.of({ ...record, fills: [1, 2] }));
    expect(field(completed).starts).toEqual([47]);
    expect(field(completed).fills).toEqual([1, 2]);
  });

  test("a shape alone after starts marks everything dirty; a laid-out record only past its until", () => {
    expect(field(send(laid(), setPages.of({ ...shape() }))).dirtyFrom).toBe(0);
    expect(field(send(laid(), setPages.of({ separator: "dashed", sizes, starts: [23], until: 24 }))).dirtyFrom).toBe(24);
    expect(field(send(laid(), setPages.of({ separator: "dashed", sizes, starts: [23] }))).dirtyFrom).toBeNull();
  });

  test("a hold, then a forced list: newly forced offsets are forced, formerly forced ones unforced", () => {
    const forced = send(stateOf(paragraphs), setPages.of({ ...shape(), starts: [23], forced: [23] }));
    const held = send(forced, forceBreaks.of(null));
    expect(field(held).isHeld).toBe(true);
    const next = send(held, forceBreaks.of([47]));
    expect(field(next)).toMatchObject({ isHeld: false, forced: [47], unforced: [23] });
    expect(field(send(next, forceBreaks.of([23]))).unforced).toEqual([47]);
  });

  test("moved breaks and bases are taken only for the document and pages they were measured on", () => {
    const state = laid();
    const { pages } = field(state);
    const move = (doc: EditorState["doc"], record: PagesRecord) =>
      moveBreaks.of({ starts: [47], dirty: [40, 50], bases: [1, null], doc, pages: record });
    expect(field(send(state, move(state.doc, pages!)))).toMatchObject({ starts: [47], bases: [1, null], dirty: [[40, 50]] });
    const edited = parsedToEnd(state.update({ changes: { from: 0, insert: "A" } }).state);
    expect(field(send(edited, move(state.doc, pages!))).starts).toEqual([24]);
    expect(field(send(state, move(state.doc, { ...pages! }))).starts).toEqual([23]);
    expect(field(send(state, setBases.of({ bases: [5, 6], doc: state.doc, pages: pages! }))).bases).toEqual([5, 6]);
  });

  test("edits map starts and mark the changed ranges dirty", () => {
    const state = laid();
    const typed = parsedToEnd(state.update({ changes: { from: 5, insert: "xyz" } }).state);
    expect(field(typed).starts).toEqual([26]);
    expect(field(typed).dirty).toEqual([[5, 8]]);
    // Removing the line ending before a start joins it to the line above: it stays inside the joined line.
    const joined = parsedToEnd(state.update({ changes: { from: 21, to: 23 } }).state);
    expect(field(joined).starts).toEqual([21]);
  });

  test("a start left on a blank line moves to the next line with text", () => {
    const state = send(stateOf("Alpha\n\nBeta\n\nGamma"), setPages.of({ ...shape(), starts: [7] }));
    const removed = parsedToEnd(state.update({ changes: { from: 7, to: 11 }, selection: { anchor: 0 } }).state);
    expect(field(removed).starts).toEqual([9]);
  });
});

describe("clicking into a page's blank", () => {
  test.each<[string, string, string]>([
    ["after a paragraph: the end of its text", "One two.\n\nNext page.", "One two.^"],
    ["passing a closing code fence", "```\ncode\n```\n\nNext page.", "```\ncode^"],
    ["passing a table's delimiter row", "| a |\n|---|\n\nNext page.", "| a |^"],
    ["passing a settings comment", 'Text.\n<!-- {"align": "center"} -->\n\nNext page.', "Text.^"],
  ])("%s", (_name, text, expected) => {
    const state = stateOf(text);
    const at = pageTextEnd(state, text.indexOf("Next"));
    expect(text.slice(0, at) + "^").toBe(expected);
  });
});

test("a resolved running row fills the page number, count and heading of its page", () => {
  const run = (text: string) => ({ ...noMarks, text });
  const row = {
    cells: [[run("{{page.number}} of {{page.count}}")], [run("{{page.heading}}")]],
    align: [null, "right" as const],
    dashes: [3, 3],
  };
  const running: RunningRecord = {
    header: null,
    footer: row,
    first: { header: null, footer: null },
    values: {},
    headings: [
      { text: "Intro", level: 1, page: 1 },
      { text: "Middle", level: 2, page: 2 },
    ],
    distances: { header: 20, footer: 20 },
  };
  const third = resolveRow(running, "footer", 3, 7)!;
  expect(third.cells.map((cell) => cell.map((r) => ("text" in r ? r.text : "")).join(""))).toEqual(["3 of 7", "Middle"]);
  // An empty first-page row hides the footer on page 1.
  expect(resolveRow(running, "footer", 1, 7)).toBeNull();
});
