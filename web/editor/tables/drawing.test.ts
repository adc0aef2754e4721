import { describe, expect, it } from "vitest";
import { syntaxTree } from "@codemirror/language";
import type { Decoration } from "@codemirror/view";
import type { Range } from "@codemirror/state";
import { bareView } from "../core/testing";
import { cellFonts, decorateTable, fitWidths } from "./drawing";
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

describe("the fonts fit-to-content columns are measured in", () => {
  const content = { size: 16, family: "Body", weight: "400" };
  const fontsOf = (text: string, properties: Record<string, string> = {}) => {
    const state = bareView(text).state;
    let node = syntaxTree(state).topNode.firstChild!;
    while (node.name !== "Table") node = node.nextSibling!;
    return cellFonts(
      tableOf(state, node),
      content,
      (name) => properties[name] ?? "",
      (name) => `"${name}"`,
    );
  };
  const grid = "| a | b |\n| - | - |\n| c | d |";

  it("takes the content's font, the header in the table's bold weight", () => {
    const font = fontsOf(grid);
    expect(font(1, 0)).toEqual({ size: 16, family: "Body", weight: "400", spacing: 0 });
    expect(font(0, 0)).toEqual({ size: 16, family: "Body", weight: "650", spacing: 0 });
  });

  it("takes the table role's style properties, and the header role's for header rows", () => {
    const font = fontsOf(grid, {
      "--table--font-size": "0.5",
      "--table--font-family": "Serif",
      "--table--letter-spacing": "0.1",
      "--table-header--font-weight": "800",
    });
    expect(font(1, 1)).toEqual({ size: 8, family: "Serif", weight: "400", spacing: 0.8 });
    expect(font(0, 1)).toMatchObject({ size: 8, family: "Serif", weight: "800" });
  });

  it("takes the table's own settings over the properties, and a column's own look over both", () => {
    const font = fontsOf(`<!-- font:{ size:1.5 weight:300 } column:{ 2:{ font:{ family:Mono } } } -->\n${grid}`, {
      "--table--font-size": "0.5",
    });
    expect(font(1, 0)).toEqual({ size: 24, family: "Body", weight: "300", spacing: 0 });
    expect(font(1, 1)).toMatchObject({ size: 24, family: '"Mono"', weight: "300" });
  });
});

describe("pictures in fit-to-content columns", () => {
  const font = { size: 16, family: "Body", weight: "400", spacing: 0 };
  // Ten pixels a character, a picture of 200 by 100 pixels known, others not.
  const columnWidth = (cell: string) => {
    const state = bareView(`| ${cell} |\n| - |\n`).state;
    const node = syntaxTree(state).topNode.firstChild!;
    const sizeOf = (path: string) => (path === "a.png" ? { width: 200, height: 100 } : null);
    return (
      fitWidths(
        tableOf(state, node),
        (text) => text.length * 10,
        16,
        () => font,
        sizeOf,
      )(0) -
      (16 * 12) / 11 -
      2
    );
  };

  it.each([
    ["a cell that is only a picture takes its width", "![alt](a.png)", 200],
    ["so does a linked picture", "[![alt](a.png)](https://x.org)", 200],
    ["a picture beside text stands as tall as the text", "ab ![](a.png)", 30 + 40],
    ["a picture of unknown size adds nothing", "ab ![](b.png)", 30],
  ])("%s", (_, cell, width) => {
    expect(columnWidth(cell)).toBeCloseTo(Math.ceil(width), 5);
  });
});
