import { describe, expect, it } from "vitest";
import { tableDefaults } from "../core/facets";
import {
  cellAt,
  cellsOfLine,
  isAllFit,
  isEqualWidths,
  reachedRows,
  removalRange,
  roomToFill,
  rowBounds,
  selectedRows,
  tableAt,
  writeLooks,
} from "./model";
import { tableState } from "./testing";

const plain = "| a | b |\n| :-- | --: |\n| 1 | 2 |";

describe("table model", () => {
  it("reads aligns, dashes and widths from the delimiter row", () => {
    const table = tableAt(tableState(plain), 3)!;
    expect(table.aligns).toEqual(["left", "right"]);
    expect(table.dashes).toEqual([2, 2]);
    expect(isEqualWidths(table.dashes)).toBe(true);
    expect(table.isFit).toBe(false);
    expect(table.headers).toBe(1);
    expect(table.rows.map((r) => r.cells.map((c) => c.text))).toEqual([
      ["a", "b"],
      ["1", "2"],
    ]);
    const fit = tableAt(tableState("| a | b |\n| - | -: |\n| 1 | 2 |"), 1)!;
    expect(fit.dashes).toEqual([1, 1]);
    expect(isAllFit(fit.dashes)).toBe(true);
  });

  it("takes defaults without a settings comment and its own settings with one", () => {
    const bare = tableAt(tableState(plain), 0)!;
    expect([bare.place, bare.borderStyle, bare.settings, bare.columnLooks, bare.rowLooks]).toEqual([
      "left",
      "solid",
      null,
      [null, null],
      [null, null],
    ]);
    const defaults = tableAt(tableState(plain, tableDefaults.of({ align: "center", border: { style: "none" } })), 0)!;
    expect([defaults.place, defaults.isBorderless]).toEqual(["center", true]);
    const ownText = `Text\n\n<!-- align:right border:{ style:dashed } column:{ 2:{ color:red } } -->\n${plain}`;
    const own = tableAt(tableState(ownText), ownText.length - 1)!;
    expect([own.place, own.borderStyle]).toEqual(["right", "dashed"]);
    expect(own.columnLooks).toEqual([null, { color: "red" }]);
  });

  it.each([
    ["| a | b |", ["a", "b"]],
    ["a | b", ["a", "b"]],
    ["| a \\| b | c |", ["a \\| b", "c"]],
    ["|  | x |", ["", "x"]],
    ["||x|", ["", "x"]],
    ["> | q | r |", ["q", "r"]],
  ])("cuts %j into its cells", (line, texts) => {
    expect(cellsOfLine({ from: 0, text: line }).map((c) => c.text)).toEqual(texts);
  });

  it("finds the cell at a position and the caret span of a row", () => {
    const state = tableState(plain);
    const table = tableAt(state, 0)!;
    expect(cellAt(table, 0)).toEqual({ row: 0, column: 0 });
    expect(cellAt(table, 4)).toEqual({ row: 0, column: 0 });
    expect(cellAt(table, 5)).toEqual({ row: 0, column: 1 });
    expect(cellAt(table, 12)).toBeNull();
    // "| a | b |": cells start after their blank and end before the blank before the pipe.
    expect(rowBounds(state, 2)).toEqual({ start: 2, end: 7, starts: [2, 6], ends: [3, 7] });
    const empty = tableState("|  | x |\n|---|---|");
    expect(rowBounds(empty, 0)).toEqual({ start: 2, end: 6, starts: [2, 5], ends: [2, 6] });
  });

  it("tells covered rows from reached ones", () => {
    const state = tableState(`Before\n\n${plain}`);
    const table = tableAt(state, 9)!;
    // From the paragraph into the header row's end: the header is covered.
    expect(selectedRows(state, table, 2, 15)).toEqual([true, false]);
    // The body row's line touched only before its first cell's text.
    const body = table.rows[1].line.from;
    expect(reachedRows(state, table, 2, body + 1)).toEqual([false, true]);
  });

  it("removes the table with its settings line and what follows", () => {
    const last = tableState(`Text\n\n${plain}`);
    expect(removalRange(last, tableAt(last, 7)!)).toEqual({ from: 5, to: last.doc.length });
    const followed = tableState(`<!-- align:center -->\n${plain}\n\nAfter`);
    expect(followed.sliceDoc(removalRange(followed, tableAt(followed, 30)!).to)).toBe("After");
    expect(removalRange(followed, tableAt(followed, 30)!).from).toBe(0);
  });

  it.each([
    [[10, 1, 20], 0, 40],
    [[30, 40], 0, 0],
    [[3, 3], 0, 0],
    [[1, 58], 0, 4],
  ])("room to fill %j at %i is %i", (dashes, column, room) => {
    expect(roomToFill(dashes, column)).toBe(room);
  });

  it("writes looks into the comment and removes a comment of looks only", () => {
    const state = tableState(`Text\n\n<!-- column:{ 1:{ color:red } } -->\n${plain}`);
    const table = tableAt(state, state.doc.length - 1)!;
    expect(writeLooks(state, table, table.columnLooks, table.rowLooks)).toBeNull();
    const removed = state.update({ changes: writeLooks(state, table, [null, null], [null, null])! }).state;
    expect(removed.doc.toString()).toBe(`Text\n\n${plain}`);
    const bare = tableState(plain);
    const added = bare.update({ changes: writeLooks(bare, tableAt(bare, 0)!, [null, { color: "blue" }], [null, null])! }).state;
    expect(added.doc.line(1).text).toBe("<!-- column:{ 2:{ color:blue } } -->");
  });
});
