import { describe, expect, test } from "vitest";
import { EditorSelection, EditorState, type TransactionSpec } from "@codemirror/state";
import { ensureSyntaxTree } from "@codemirror/language";
import { EditorView } from "@codemirror/view";
import { dialectLanguage } from "../../document";
import {
  hiddenBlankLines,
  isEmptyParagraphLine,
  isLineHidden,
  layoutBlankLines,
  hiddenStretchStart,
  visibleCaretPlace,
} from "./blankLines";

const stateOf = (doc: string, caret = 0) => {
  const made = EditorState.create({ doc, selection: { anchor: caret }, extensions: [dialectLanguage(), hiddenBlankLines()] });
  ensureSyntaxTree(made, doc.length, Infinity);
  // A state made after the parse sees the whole tree from its first computation.
  return made.update({}).state;
};
const lines = (state: EditorState, test: (s: EditorState, n: number) => boolean) =>
  Array.from({ length: state.doc.lines }, (_, i) => i + 1).filter((n) => test(state, n));

describe("blank runs", () => {
  test.each([
    [1, 0],
    [2, 0],
    [3, 1],
    [5, 2],
  ])("%i blank lines between paragraphs show %i empty paragraphs", (count, empties) => {
    const state = stateOf(`One.\n${"\n".repeat(count)}Two.`);
    expect(lines(state, isEmptyParagraphLine)).toHaveLength(empties);
    expect(lines(state, isLineHidden)).toHaveLength(count - empties);
  });

  test("two blank lines at the start stand for one empty paragraph", () => {
    const state = stateOf("\n\nText", 6);
    expect(lines(state, isEmptyParagraphLine)).toEqual([1]);
    expect(lines(state, isLineHidden)).toEqual([2]);
  });

  test("blank lines in fenced code are text; between paragraphs of an item they hide and mark the next line", () => {
    const code = layoutBlankLines(stateOf("```\na\n\n\n\nb\n```"), 1, 7, 0);
    expect(code.hidden).toEqual([]);
    const item = layoutBlankLines(stateOf("- a\n\n  b"), 1, 3, 0);
    expect([item.hidden, Object.fromEntries(item.classes)]).toEqual([[[2, 2]], { 3: "cm-item-paragraph" }]);
  });

  test("the caret's blank line stays open as a new line", () => {
    const state = stateOf("One.\n\nTwo.", 5);
    expect(lines(state, isLineHidden)).toEqual([]);
    expect(layoutBlankLines(state, 1, 3, 2).classes.get(2)).toBe("cm-new-line");
  });
});

describe("transaction rules", () => {
  test("moving off a new line adds a break so it stays an empty paragraph", () => {
    // Enter at the end of "One." as the editor's Enter gives it: the caret on the first of two blank lines.
    let state = stateOf("One.\n\n\nTwo.", 5);
    expect(lines(state, isLineHidden)).toEqual([3]);
    state = state.update({ selection: { anchor: 2 }, userEvent: "select" }).state;
    expect(state.doc.toString()).toBe("One.\n\n\n\nTwo.");
    expect(lines(state, isEmptyParagraphLine)).toEqual([3]);
    expect(lines(state, isLineHidden)).toEqual([2, 4]);
  });

  test("extending a selection off a new line also keeps it as an empty paragraph", () => {
    const state = stateOf("One.\n\n\nTwo.", 5).update({ selection: { anchor: 5, head: 2 }, userEvent: "select" }).state;
    expect(state.doc.toString()).toBe("One.\n\n\n\nTwo.");
    expect(lines(state, isEmptyParagraphLine)).toEqual([3]);
  });

  test("a deletion that leaves the caret on a hidden line puts it at the end of the text above", () => {
    // The caret on the empty paragraph of a three-line run; Backspace leaves a plain separator.
    const state = stateOf("One.\n\n\n\nTwo.", 6);
    const after = state.update({ changes: { from: 5, to: 6 }, selection: EditorSelection.cursor(5), userEvent: "delete.backward" }).state;
    expect([after.doc.toString(), after.selection.main.head]).toEqual(["One.\n\n\nTwo.", 4]);
  });

  test("a caret put into the trailing blank area goes to the last empty paragraph or the end of the text", () => {
    const put = (doc: string, at: number) =>
      stateOf(doc).update({ selection: { anchor: at }, userEvent: "select.pointer" }).state.selection.main.head;
    expect(put("Text.\n\n", 7)).toBe(5);
    // With an empty paragraph at the end, the caret goes to it.
    expect(put("Text.\n\n\n", 8)).toBe(7);
  });

  test("a pointer inside a hidden stretch selects from its start; elsewhere where it lands", () => {
    // "One." ends at 4; the hidden stretch runs from there to the start of "Two." at 7.
    const state = stateOf("One.\n\n\nTwo.");
    expect([3, 4, 5, 6, 7].map((pos) => hiddenStretchStart(state, pos))).toEqual([null, null, 4, 4, null]);
  });

  test("a caret put inside hidden lines, as End at a line before them does, goes to the text above", () => {
    const state = stateOf("One.\n\nTwo.", 0).update({ selection: { anchor: 5 }, userEvent: "select" }).state;
    expect(state.selection.main.head).toBe(4);
  });

  test("the visible place of a caret on a hidden line is the end of the text above", () => {
    expect(visibleCaretPlace(stateOf("One.\n\nTwo."), 5)).toBe(4);
    expect(visibleCaretPlace(stateOf("\nTwo."), 0)).toBe(1);
  });
});

describe("keeping the field current", () => {
  // What the view sees: the field's decorations as ranges, to compare with a state made afresh.
  const shown = (state: EditorState) => {
    const found: string[] = [];
    for (const set of state.facet(EditorView.decorations)) {
      if (typeof set === "function") continue;
      set.between(0, state.doc.length, (from, to, value) => {
        found.push(`${from}-${to}:${value.spec.class ?? "hide"}`);
      });
    }
    return found.sort();
  };
  const fresh = (state: EditorState) => stateOf(state.doc.toString(), state.selection.main.head);
  const body = Array.from({ length: 60 }, (_, i) => (i % 7 === 3 ? "- a\n\n  b" : i % 5 === 0 ? `Para ${i}.\n\n\n` : `Para ${i}.`)).join(
    "\n\n",
  );

  test("edits give what computing the whole document anew gives, with nothing left twice", () => {
    let state = stateOf(body, body.indexOf("Para 20.") + 8);
    const edits: ((s: EditorState) => TransactionSpec)[] = [
      (s) => ({
        changes: { from: s.selection.main.head, insert: "x" },
        selection: { anchor: s.selection.main.head + 1 },
        userEvent: "input.type",
      }),
      (s) => ({
        changes: { from: s.selection.main.head, insert: "\n\n" },
        selection: { anchor: s.selection.main.head + 2 },
        userEvent: "input",
      }),
      (s) => ({ selection: { anchor: s.doc.line(3).to }, userEvent: "select" }),
      (s) => ({ changes: { from: s.doc.line(10).from, to: s.doc.line(14).to }, userEvent: "delete" }),
      (s) => ({ changes: { from: s.doc.line(5).to, insert: "\n\n\n\n" }, userEvent: "input.paste" }),
      // Typing below a list item's second paragraph keeps that paragraph's class.
      (s) => ({ changes: { from: s.doc.length, insert: "\n\n- a\n\n  b\n\n\n\ngamma" }, userEvent: "input.paste" }),
      (s) => ({ changes: { from: s.doc.length, insert: "x" }, selection: { anchor: s.doc.length + 1 }, userEvent: "input.type" }),
      // An unclosed fence at the top turns everything into code.
      (s) => ({ changes: { from: 0, insert: "```\n\n\n" }, userEvent: "input.paste" }),
    ];
    for (const edit of edits) {
      for (let i = 0; i < 3; i++) {
        // A time-limited parse may stop early under load; the field follows it to the end.
        const edited = state.update(edit(state)).state;
        ensureSyntaxTree(edited, edited.doc.length, Infinity);
        state = edited.update({}).state;
        expect(shown(state)).toEqual(shown(fresh(state)));
      }
    }
  });

  test("a parse that moves on alone updates the stretch it reached", () => {
    const long = body.repeat(20);
    const made = EditorState.create({ doc: long, selection: { anchor: 0 }, extensions: [dialectLanguage(), hiddenBlankLines()] });
    ensureSyntaxTree(made, 200, Infinity);
    let state = made.update({}).state;
    ensureSyntaxTree(state, long.length, Infinity);
    state = state.update({}).state;
    expect(shown(state)).toEqual(shown(fresh(state)));
  });
});
