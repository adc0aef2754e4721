import { describe, expect, it } from "vitest";
import { syntaxTree } from "@codemirror/language";
import type { Decoration } from "@codemirror/view";
import type { Range } from "@codemirror/state";
import { bareView } from "../core/testing";
import { decorateTable } from "./drawing";
import { tableOf } from "./model";

describe("a <br> in a cell", () => {
  it("is drawn as a break, its last character kept for the caret, the tag one atomic unit", () => {
    const text = "| a | b |\n| --- | --- |\n| x<br>y | z |";
    const state = bareView(text).state;
    const node = syntaxTree(state).topNode.firstChild!;
    const out = { marks: [] as Range<Decoration>[], cells: [] as Range<Decoration>[], atomic: [] as Range<Decoration>[] };
    decorateTable(state, tableOf(state, node), { from: 0, to: text.length }, out, "");
    const tag = text.indexOf("<br>");
    const shown = out.marks
      .filter((m) => m.from >= tag - 1 && m.to <= tag + 5 && m.to > m.from)
      .map((m) => [text.slice(m.from, m.to), m.value.spec.widget?.constructor.name ?? m.value.spec.class]);
    expect(shown).toEqual([
      ["x", "cm-table-text"],
      ["<br", "CellBreakWidget"],
      [">", "cm-table-text cm-cell-break-end"],
      ["y", "cm-table-text"],
    ]);
    expect(out.atomic.some((a) => a.from === tag && a.to === tag + 4)).toBe(true);
  });
});
