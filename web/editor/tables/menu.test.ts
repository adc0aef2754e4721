import { describe, expect, it } from "vitest";
import { ensureSyntaxTree } from "@codemirror/language";
import type { SyntaxNode } from "@lezer/common";
import { tableOf } from "./model";
import { rowMenuDetail } from "./menu";
import { tableState } from "./testing";

describe("the table's row menu request", () => {
  it("carries the table's start, header count, the column's state and the point", () => {
    const text = "Intro\n\n<!-- align:center border:{ style:none } -->\n| a | b |\n| - | ---: |\n| 1 | 2 |";
    const state = tableState(text);
    // The tree the parse reached, whatever the state kept of a parse cut short by a busy machine.
    let node: SyntaxNode | null = null;
    ensureSyntaxTree(state, text.length, Infinity)!.iterate({ enter: (n) => void (n.name === "Table" && (node = n.node)) });
    const table = tableOf(state, node!);
    expect(rowMenuDetail(table, 1, 1, 30, 40)).toEqual({
      kind: "row",
      pos: table.node.from,
      row: 1,
      column: 1,
      columns: 2,
      headers: 1,
      align: "right",
      place: "center",
      isBorderless: true,
      isFit: false,
      isColumnFit: false,
      canFill: true,
      hasFit: true,
      x: 30,
      y: 40,
    });
  });
});
