import { EditorSelection } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import { bareView } from "../core/testing";
import { moveBlockDown, moveBlockUp } from "../moves";
import { dragSourceAt } from "../moves/moves";
import { dropAt, lineDiff, Slots } from "./drop";

// The text after `steps` keyboard moves from the caret at `caret`.
function keyboard(text: string, caret: number, steps: number): string {
  const view = bareView(text);
  view.dispatch({ selection: EditorSelection.cursor(caret) });
  for (let k = 0; k < Math.abs(steps); k++) (steps < 0 ? moveBlockUp : moveBlockDown)(view);
  return view.state.doc.toString();
}

describe("drops", () => {
  it.each<[string, string, number, number]>([
    ["a paragraph two places down", "One\n\nTwo\n\nThree\n\nFour", 1, 2],
    ["a paragraph one slot up over an empty paragraph", "One\n\n\n\nTwo", 5, -1],
    ["a level-2 section over the sections inside it", "## A\n\na\n\n### A1\n\nx\n\n## B\n\nb\n\n## C", 1, 2],
    ["a table body row to the end", "| h |\n| - |\n| a |\n| b |\n| c |", 3, 2],
    ["a nested item into the next parent", "- a\n  - x\n  - y\n- b\n  - z", 2, 3],
    ["a bullet item up past a numbered list", "1. a\n2. b\n\n- x", 4, -2],
  ])("%s equals the repeated keyboard move", (_, text, line, n) => {
    const view = bareView(text);
    const source = dragSourceAt(view.state, line)!;
    expect(source).not.toBeNull();
    const slots = new Slots(view.state, source);
    const drop = dropAt(slots, n);
    expect(drop).not.toBeNull();
    const after = drop!.changes.apply(view.state.doc).toString();
    expect(after).toBe(keyboard(text, source.caret, n));
  });

  it("carries a selection inside the dragged lines along, and puts the caret in the block otherwise", () => {
    const view = bareView("One\n\nTwo words\n\nThree");
    view.dispatch({ selection: EditorSelection.range(5, 8) });
    const kept = dropAt(new Slots(view.state, dragSourceAt(view.state, 3)!), 1)!;
    const after = kept.changes.apply(view.state.doc).toString();
    expect(after).toBe("One\n\nThree\n\nTwo words");
    expect(after.slice(kept.selection.main.from, kept.selection.main.to)).toBe("Two");
    const moved = dropAt(new Slots(view.state, dragSourceAt(view.state, 1)!), 1)!;
    expect(moved.selection.main.empty && moved.changes.apply(view.state.doc).lineAt(moved.selection.main.head).text).toBe("One");
  });

  it("offers no slot beyond a table's last row, and slot 0 changes nothing", () => {
    const view = bareView("| h |\n| - |\n| a |\n| b |");
    const slots = new Slots(view.state, dragSourceAt(view.state, 3)!);
    expect(slots.at(1)).not.toBeNull();
    expect(slots.at(2)).toBeNull();
    expect(slots.at(-1)).toBeNull();
    expect(dropAt(slots, 0)).toBeNull();
  });

  it("picks up a heading with its section, never the frontmatter", () => {
    const view = bareView("## A\n\na\n\n### A1\n\n## B");
    expect(dragSourceAt(view.state, 1)).toMatchObject({ first: 1, last: 5, isRow: false });
    expect(dragSourceAt(view.state, 2)).toBeNull();
  });

  it("replaces only the lines whose text changes", () => {
    const view = bareView("A\n\nB\n\nC\n\nD");
    const changes = lineDiff(view.state, "B\n\nC\n\nA\n\nD");
    const touched: string[] = [];
    changes.iterChanges((fromA, toA) => touched.push(view.state.doc.sliceString(fromA, toA)));
    expect(touched.join("")).not.toMatch(/[BCD]/);
    expect(changes.apply(view.state.doc).toString()).toBe("B\n\nC\n\nA\n\nD");
    for (const next of ["", "A", "A\n\nB\n\nC\n\nD\n\nE", "X\n\nB"])
      expect(lineDiff(view.state, next).apply(view.state.doc).toString()).toBe(next);
  });
});
