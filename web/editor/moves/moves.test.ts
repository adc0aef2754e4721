import { undo } from "@codemirror/commands";
import { EditorSelection, Transaction } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { describe, expect, it } from "vitest";
import { bareView } from "../core/testing";
import { blockMoveAt, blockMoveFrom, isMove, moveBlockDown, moveBlockUp, sectionRange, type Bump } from ".";

const caret = "‸";

// A view of a text with "‸" (or two for a selection) marking the selection.
function viewOf(marked: string): EditorView {
  const view = bareView(marked.replaceAll(caret, ""));
  const first = marked.indexOf(caret);
  const second = marked.indexOf(caret, first + 1);
  const selection = second < 0 ? EditorSelection.cursor(first) : EditorSelection.range(first, second - 1);
  view.dispatch({ selection });
  return view;
}

const shown = (view: EditorView) => {
  const { head } = view.state.selection.main;
  const text = view.state.doc.toString();
  return text.slice(0, head) + caret + text.slice(head);
};

describe("block moves", () => {
  // Text before, the move, text after; one undo gives the text back.
  it.each<[string, string, "up" | "down", string]>([
    ["paragraph down", "‸One\n\nTwo\n\nThree", "down", "Two\n\n‸One\n\nThree"],
    ["paragraph up", "One\n\nTw‸o", "up", "Tw‸o\n\nOne"],
    ["past one empty paragraph, neighbour stays", "‸One\n\n\n\nTwo", "down", "\n\n‸One\n\nTwo"],
    ["up past one empty paragraph", "One\n\n\n\n‸Two", "up", "One\n\n‸Two\n\n\n"],
    [
      "heading section up past the same level",
      "## A\n\na\n\n## B‸\n\nb\n\n### B1\n\nb1\n\n## C",
      "up",
      "## B‸\n\nb\n\n### B1\n\nb1\n\n## A\n\na\n\n## C",
    ],
    [
      "heading section down below the next section",
      "# T\n\n## A‸\n\na\n\n## B\n\nb\n\n### B1\n\n## C",
      "down",
      "# T\n\n## B\n\nb\n\n### B1\n\n## A‸\n\na\n\n## C",
    ],
    ["heading up past a plain block under a higher heading", "# T\n\nintro\n\n## A‸\n\na", "up", "# T\n\n## A‸\n\na\n\nintro"],
    [
      "table row down, looks swapped",
      "<!-- row: {2: {color: red}} -->\n| h |\n| - |\n| a‸ |\n| b |",
      "down",
      "<!-- row:{ 3:{ color:red } } -->\n| h |\n| - |\n| b |\n| a‸ |",
    ],
    ["nested item down among siblings", "- a\n  - x‸\n  - y\n- b", "down", "- a\n  - y\n  - x‸\n- b"],
    ["first sub-item up into the previous item", "- a\n  - a1\n- b\n  - x‸\n  - y", "up", "- a\n  - a1\n  - x‸\n- b\n  - y"],
    ["re-indented to the new parent's content", "9. a\n   - a1\n10. b\n    - x‸", "up", "9. a\n   - a1\n   - x‸\n10. b"],
    ["last sub-item down into the next item's sub-list", "- a\n  - x‸\n- b\n  - b1", "down", "- a\n- b\n  - x‸\n  - b1"],
    ["nested item in a quote keeps its marks", "> - a\n>   - x‸\n>   - y", "down", "> - a\n>   - y\n>   - x‸"],
    ["table row in a quote keeps its marks", "> | h |\n> | - |\n> | a‸ |\n> | b |", "down", "> | h |\n> | - |\n> | b |\n> | a‸ |"],
    ["numbered items renumbered", "1. a\n2. b‸\n3. c", "up", "1. b‸\n2. a\n3. c"],
    ["bullet item between numbered lists gets blank lines", "1. a\n2. b\n- x‸", "up", "1. a\n\n- x‸\n\n1. b"],
    ["list item moved past a paragraph", "Para\n\n- a‸\n- b", "up", "- a‸\n\nPara\n\n- b"],
  ])("%s", (_, before, direction, after) => {
    const view = viewOf(before);
    expect((direction === "up" ? moveBlockUp : moveBlockDown)(view)).toBe(true);
    expect(shown(view)).toBe(after);
    undo(view);
    expect(view.state.doc.toString()).toBe(before.replaceAll(caret, ""));
  });

  it.each<[string, string, "up" | "down", Partial<Bump>]>([
    ["the first body row up", "| h |\n| - |\n| a‸ |\n| b |", "up", { kind: "tableRow", columns: 1 }],
    ["the last row down", "| h |\n| - |\n| a |\n| b‸ |", "down", { kind: "tableRow" }],
    ["the first block up", "One‸\n\nTwo", "up", { kind: "paragraph" }],
    ["a heading with no section above it", "## A‸\n\na", "up", { kind: "heading", level: 2 }],
    ["a nested item with nowhere to go", "- a\n  - x‸", "down", { kind: "listItem" }],
  ])("bumps: %s", (_, text, direction, bump) => {
    const view = viewOf(text);
    const outcome = blockMoveAt(view.state, direction === "up" ? -1 : 1);
    expect(outcome).not.toBeNull();
    expect(isMove(outcome)).toBe(false);
    expect(outcome).toMatchObject({ ...bump, direction });
  });

  it("the header row is not a row move: the whole table moves", () => {
    const view = viewOf("Before\n\n| h‸ |\n| - |\n| a |");
    moveBlockUp(view);
    expect(view.state.doc.toString()).toBe("| h |\n| - |\n| a |\n\nBefore");
  });

  it("is one undo step of its own, tagged move.block, with the slide record", () => {
    const view = viewOf("A\n\nB‸\n\nC");
    view.dispatch({ changes: { from: 0, insert: "x" }, userEvent: "input.type" });
    let seen: Transaction | null = null;
    const dispatch = view.dispatch.bind(view);
    view.dispatch = ((tr: Transaction) => {
      seen = view.state.update(tr);
      dispatch(seen);
    }) as never;
    moveBlockUp(view);
    expect(seen!.isUserEvent("move.block")).toBe(true);
    expect(view.state.doc.toString()).toBe("B\n\nxA\n\nC");
    undo(view);
    expect(view.state.doc.toString()).toBe("xA\n\nB\n\nC");
  });

  it("gives the slide record of both spans", () => {
    const view = viewOf("A\n\n‸B\nB2\n\nC");
    const move = blockMoveAt(view.state, -1);
    expect(isMove(move) && move.slide).toEqual({ above: { first: 1, last: 1, to: 4 }, below: { first: 3, last: 4, to: 1 } });
  });

  it("finds a heading's section", () => {
    const text = "# T\n\n## A\n\na\n\n### A1\n\n## B";
    const view = viewOf(text.replace("## A", "## ‸A"));
    expect(sectionRange(view.state, view.state.selection.main.head)).toEqual({
      from: 5,
      to: text.indexOf("\n\n## B"),
      end: text.indexOf("## B"),
    });
    expect(sectionRange(view.state, text.indexOf("a\n"))).toBeNull();
    // The outline moves a section it names, wherever the caret is.
    const move = blockMoveFrom(view.state, text.indexOf("## B"), -1);
    expect(isMove(move) && move.changes.apply(view.state.doc).toString()).toBe("# T\n\n## B\n\n## A\n\na\n\n### A1");
  });
});
