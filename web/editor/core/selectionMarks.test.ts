import { describe, expect, test } from "vitest";
import { EditorSelection, EditorState, StateEffect } from "@codemirror/state";
import { ensureSyntaxTree } from "@codemirror/language";
import { createState, type ViewId } from "./setup";
import { selectionMarkRanges, type SelectionMark } from "./selectionMarks";

// « and » mark the selection's anchor and head, in either order.
function stateOf(marked: string, view: ViewId): EditorState {
  const a = marked.indexOf("«");
  const h = marked.indexOf("»");
  const doc = marked.replace(/[«»]/g, "");
  const made = createState(doc, { view });
  ensureSyntaxTree(made, doc.length, Infinity);
  // The transaction lets the fields see the finished parse.
  return made.update({ selection: EditorSelection.single(a < h ? a : a - 1, h < a ? h : h - 1) }).state;
}

const short: Record<SelectionMark["kind"], string> = {
  "cm-selected-empty": "empty",
  "cm-selected-blank": "blank",
  "cm-selected-empty-mark": "mark",
  "cm-selected-break": "break",
};

// Line number, kind and, for the empty-line mark, its side: "3:mark+" after the line's start, "3:mark-" before it.
const describeMarks = (state: EditorState, marks: SelectionMark[]) =>
  marks.map(
    (m) => `${state.doc.lineAt(m.pos).number}:${short[m.kind]}${m.kind === "cm-selected-empty-mark" ? (m.side < 0 ? "-" : "+") : ""}`,
  );

const marksOf = (marked: string, view: ViewId) => {
  const state = stateOf(marked, view);
  return describeMarks(state, selectionMarkRanges(state));
};

describe("selected blank lines and line breaks", () => {
  test.each<[string, ViewId, string, string[]]>([
    ["a separating blank line shows no break in the formatted view", "text", "«A\n\nB»", ["1:break", "2:blank"]],
    ["the same blank line has its break in the Markdown view", "markdown", "«A\n\nB»", ["1:break", "2:blank", "2:break"]],
    [
      "the empty paragraph of three blank lines gets the mark",
      "text",
      "«A\n  \n\n\nB»",
      ["1:break", "2:blank", "3:empty", "3:mark+", "4:blank"],
    ],
    [
      "there is no empty paragraph in the Markdown view",
      "markdown",
      "«A\n\n\n\nB»",
      ["1:break", "2:blank", "2:break", "3:blank", "3:break", "4:blank", "4:break"],
    ],
    ["two blank lines at the document's start stand for an empty paragraph", "text", "«\n\nText»", ["1:empty", "1:mark+", "2:blank"]],
    [
      "a blank line in fenced code is text with a break",
      "text",
      "«```\na\n\nb\n```»",
      ["1:break", "2:break", "3:empty", "3:mark+", "3:break", "4:break"],
    ],
    ["a blank line in indented code", "text", "«    a\n\n    b»", ["1:break", "2:empty", "2:mark+", "2:break"]],
    ["a blank line in an HTML block", "markdown", "«<pre>\na\n\n</pre>»", ["1:break", "2:break", "3:empty", "3:mark+", "3:break"]],
    ["a blank line in a comment block", "markdown", "«<!--\n\n-->»", ["1:break", "2:empty", "2:mark+", "2:break"]],
    ["a blank line after a closed fence lies between blocks", "text", "«```\na\n```\n\nB»", ["1:break", "2:break", "3:break", "4:blank"]],
    ["a blank line between paragraphs of a list item shows no break", "text", "«- a\n\n  b»", ["1:break", "2:blank"]],
    ["a selection from a code line's start marks it after the start", "text", "```\na\n«\nb»\n```", ["3:empty", "3:mark+", "3:break"]],
    ["just the break before a blank code line marks it before its start", "text", "```\na«\n»\nb\n```", ["2:break", "3:empty", "3:mark-"]],
    ["just the break before a blank line in unclosed code at the end", "markdown", "```\na«\n»", ["2:break", "3:empty", "3:mark-"]],
    ["just the break before a separating blank line marks only the break", "text", "A«\n»\nB", ["1:break"]],
    ["more than the break before a blank code line leaves the line out", "text", "```\n«a\n»\nb\n```", ["2:break"]],
    ["a blank line before the selection is left out; the last line end is not a break", "markdown", "A\n\n«B\nC»", ["3:break"]],
    ["a backward selection marks the same", "markdown", "»A\n\nB«", ["1:break", "2:blank", "2:break"]],
  ])("%s", (_name, view, marked, expected) => {
    expect(marksOf(marked, view)).toEqual(expected);
  });

  test("an empty selection has no marks", () => {
    expect(marksOf("A\n\n«»\n\nB", "text")).toEqual([]);
  });

  test("line breaks are marked in every range, blank lines only in the main one", () => {
    const single = stateOf("«»A\n\nB\n\nC", "markdown");
    // The editor allows one range by default; a caller's extensions may allow more.
    const allowing = single.update({ effects: StateEffect.appendConfig.of(EditorState.allowMultipleSelections.of(true)) }).state;
    const state = allowing.update({
      selection: EditorSelection.create([EditorSelection.range(0, 3), EditorSelection.range(4, 7)], 1),
    }).state;
    expect(describeMarks(state, selectionMarkRanges(state))).toEqual(["1:break", "2:break", "3:break", "4:blank", "4:break"]);
  });

  test("only the visible stretches are walked", () => {
    const doc = Array.from({ length: 2000 }, (_, i) => `Line ${i}\n`).join("\n");
    const state = stateOf(`«${doc}»`, "markdown");
    const visible = [{ from: state.doc.line(101).from, to: state.doc.line(104).to }];
    expect(describeMarks(state, selectionMarkRanges(state, visible))).toEqual([
      "101:break",
      "102:blank",
      "102:break",
      "103:break",
      "104:blank",
      "104:break",
    ]);
  });
});
