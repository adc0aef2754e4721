import { describe, expect, it } from "vitest";
import { tableAction, type TableActionName } from "./actions";
import { writtenDashes } from "./grid";
import { applied, tableState } from "./testing";

const two = "| a | b |\n| --- | --- |\n| 1 | 2 |\n| 3 | 4 |";

// Runs an action on a cell of the table at the start of the text.
const run = (text: string, name: TableActionName, row: number, column: number, extra: Record<string, unknown> = {}) => {
  const state = tableState(text);
  return applied(state, tableAction(state, name, { pos: text.indexOf("|"), row, column, ...extra }));
};

describe("table actions", () => {
  it.each<[TableActionName, number, number, Record<string, unknown>, string]>([
    ["rowAbove", 1, 1, {}, "| a | b |\n| --- | --- |\n|  | ‸ |\n| 1 | 2 |\n| 3 | 4 |"],
    ["rowBelow", 2, 0, {}, "| a | b |\n| --- | --- |\n| 1 | 2 |\n| 3 | 4 |\n| ‸ |  |"],
    ["deleteRow", 2, 0, {}, "| a | b |\n| --- | --- |\n| ‸1 | 2 |"],
    ["deleteRow", 0, 0, {}, "| --- | --- |\n| ‸1 | 2 |\n| 3 | 4 |"],
    ["makeHeader", 2, 1, { offset: 1 }, "| 3 | 4‸ |\n| --- | --- |\n| 1 | 2 |\n| a | b |"],
    ["makeHeader", 0, 0, {}, "(refused)"],
    ["removeHeader", 1, 0, {}, "| --- | --- |\n| ‸a | b |\n| 1 | 2 |\n| 3 | 4 |"],
    ["columnLeft", 0, 1, {}, "| a | ‸ | b |\n| --- | --- | --- |\n| 1 |  | 2 |\n| 3 |  | 4 |"],
    ["columnRight", 1, 1, {}, "| a | b |  |\n| --- | --- | --- |\n| 1 | 2 | ‸ |\n| 3 | 4 |  |"],
    ["deleteColumn", 1, 1, {}, "| a |\n| --- |\n| ‸1 |\n| 3 |"],
    ["moveLeft", 1, 1, { offset: 1 }, "| b | a |\n| --- | --- |\n| 2‸ | 1 |\n| 4 | 3 |"],
    ["moveLeft", 1, 0, {}, "(refused)"],
    ["moveRight", 1, 1, {}, "(refused)"],
    ["moveColumn", 0, 0, { to: 9 }, "| b | ‸a |\n| --- | --- |\n| 2 | 1 |\n| 4 | 3 |"],
    ["alignCenter", 1, 1, { offset: 1 }, "| a | b |\n| --- | :---: |\n| 1 | 2‸ |\n| 3 | 4 |"],
    ["mergeLeft", 1, 1, {}, "| a b |\n| --- |\n| 1 ‸2 |\n| 3 4 |"],
    ["mergeLeft", 1, 0, {}, "(refused)"],
    ["mergeUp", 2, 0, {}, "| a | b |\n| --- | --- |\n| 1 ‸3 | 2 4 |"],
    ["mergeUp", 1, 0, {}, "| a 1 | b 2 |\n| --- | --- |\n| 3 | 4 |".replace("a 1", "a ‸1")],
    ["mergeUp", 0, 0, {}, "(refused)"],
    ["fitColumn", 1, 0, {}, "| a | b |\n| - | --- |\n| ‸1 | 2 |\n| 3 | 4 |"],
    ["fillColumn", 1, 0, {}, "(refused)"],
    ["fitContent", 1, 0, {}, "| a | b |\n| - | - |\n| ‸1 | 2 |\n| 3 | 4 |"],
    ["setWidths", 1, 0, { dashes: [10, 20] }, "| a | b |\n| ---------- | -------------------- |\n| ‸1 | 2 |\n| 3 | 4 |"],
  ])("%s on row %i column %i %j", (name, row, column, extra, after) => {
    expect(run(two, name, row, column, extra)).toBe(after);
  });

  it("deletes a table of one row or one column whole, and with Delete Table", () => {
    const single = "Before\n\n| a | b |\n| --- | --- |\n\nAfter";
    expect(run(single, "deleteRow", 0, 0)).toBe("Before\n\n‸After");
    expect(run("| a |\n| --- |\n| 1 |", "deleteColumn", 0, 0)).toBe("‸");
    expect(run(`Before\n\n<!-- align:center -->\n${two}`, "deleteTable", 0, 0)).toBe("Before\n‸");
  });

  it("merges equal columns into proportional widths", () => {
    const four = "| a | b | c | d |\n| --- | --- | --- | --- |\n| 1 | 2 | 3 | 4 |";
    expect(run(four, "mergeLeft", 1, 1)).toBe(
      "| a b | c | d |\n| ------------------------------ | --------------- | --------------- |\n| 1 ‸2 | 3 | 4 |",
    );
  });

  it("fills a column with the rest of the width", () => {
    const mixed = "| a | b | c |\n| ---------- | - | -------------------- |\n| 1 | 2 | 3 |";
    expect(run(mixed, "fillColumn", 1, 0)).toContain("| ---------------------------------------- | - | -------------------- |");
  });

  it.each([
    [
      [2, 2],
      [3, 3],
    ],
    [
      [20, 20, 20],
      [3, 3, 3],
    ],
    [
      [4, 4, 4],
      [4, 4, 4],
    ],
    [
      [1, 1],
      [1, 1],
    ],
    [
      [10, 1, 20],
      [10, 1, 20],
    ],
  ])("writes the codes %j as %j", (codes, written) => {
    expect(writtenDashes(codes)).toEqual(written);
  });

  it("keeps a quoted table in its quote through every rewrite", () => {
    const quoted = "> Intro\n>\n> | a | b |\n> | --- | --- |\n> | 1 | 2 |\n\nAfter";
    const state = tableState(quoted);
    for (const name of ["rowBelow", "columnRight", "mergeLeft", "alignRight", "fitContent", "removeHeader", "deleteRow"] as const) {
      const text = applied(state, tableAction(state, name, { pos: quoted.indexOf("|"), row: 1, column: 1 })).replace("‸", "");
      const lines = text.split("\n").slice(2, -2);
      expect(
        lines.every((line) => line.startsWith("> |")),
        `${name}: ${text}`,
      ).toBe(true);
    }
  });

  it("places, borders and looks go into the settings comment with the quote's prefix", () => {
    const quoted = "> | a | b |\n> | --- | --- |\n> | 1 | 2 |";
    expect(run(quoted, "placeCenter", 0, 0)).toBe(`> <!-- align:center -->\n${quoted}`);
    expect(run(`> <!-- align:center -->\n${quoted}`, "placeNone", 0, 0)).toBe(quoted);
    expect(run(quoted, "placeLeft", 0, 0)).toBe("(refused)");
    expect(run(quoted, "borders", 0, 0)).toBe(`> <!-- border:{ style:none } -->\n${quoted}`);
    expect(run(`> <!-- border:{ style:none } -->\n${quoted}`, "borders", 0, 0)).toBe(quoted);
  });

  it("column looks follow their column and row looks their row", () => {
    const looked = `<!-- column:{ 1:{ color:red } } row:{ 2:{ color:blue } } -->\n${two}`;
    const state = tableState(looked);
    const pos = looked.indexOf("| a");
    const moved = applied(state, tableAction(state, "moveRight", { pos, row: 0, column: 0 }));
    expect(moved.split("\n")[0]).toBe("<!-- column:{ 2:{ color:red } } row:{ 2:{ color:blue } } -->");
    const deleted = applied(state, tableAction(state, "deleteRow", { pos, row: 1, column: 0 }));
    expect(deleted.split("\n")[0]).toBe("<!-- column:{ 1:{ color:red } } -->");
  });
});
