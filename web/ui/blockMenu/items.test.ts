import { describe, expect, it } from "vitest";
import { blockMenuItems, type BlockMenuRequest } from "./items";

const at = { x: 0, y: 0 };
// The edit ids of each section, with markers for on (*) and disabled (-) items.
const ids = (menu: Record<string, unknown>) =>
  blockMenuItems({ at, ...menu } as BlockMenuRequest).map((section) =>
    section.items.map((item) => `${item.id}${item.isOn ? "*" : ""}${item.isDisabled ? "-" : ""}`),
  );

const firstRow = { kind: "row", row: 0, headers: 1, isFit: false, hasFit: false, place: "left", isBorderless: false };
const bodyRow = { ...firstRow, row: 2 };
const column = { kind: "column", align: "", isColumnFit: false, canFill: true, columns: 3 };
const running = { kind: "running", align: "center", isFirstPage: false, columns: 3 };
const image = { kind: "image", isOwn: true, align: "center", wrap: false, hasWidth: false, canShrink: false };

describe("block menu items", () => {
  it.each<[string, Record<string, unknown>, string[][]]>([
    [
      "a header row offers neither rowAbove nor deleteRow; the current placement sends placeNone",
      firstRow,
      [["rowBelow", "removeHeader"], ["fitContent"], ["placeNone*", "placeCenter", "placeRight", "borders"], ["deleteTable"]],
    ],
    [
      "a first body row of a headless, partly fitting, borderless centred table",
      { ...firstRow, headers: 0, hasFit: true, place: "center", isBorderless: true },
      [
        ["rowAbove", "rowBelow", "makeHeader"],
        ["fitContent", "fullWidth"],
        ["placeLeft", "placeNone*", "placeRight", "borders"],
        ["deleteRow", "deleteTable"],
      ],
    ],
    ["a later row leaves the table's own groups out", bodyRow, [["rowAbove", "rowBelow", "makeHeader"], ["deleteRow"]]],
    [
      "the current column alignment sends alignNone; deleteColumn with more than one column",
      { ...column, align: "right" },
      [["columnLeft", "columnRight"], ["alignLeft", "alignCenter", "alignNone*"], ["fitColumn", "fillColumn"], ["deleteColumn"]],
    ],
    [
      "the only column, fitting and unable to fill, deletes the table",
      { ...column, columns: 1, isColumnFit: true, canFill: false },
      [["columnLeft", "columnRight"], ["alignLeft", "alignCenter", "alignRight"], ["deleteTable"]],
    ],
    [
      "a running row with several columns",
      running,
      [
        [
          "variable:page.number",
          "variable:page.count",
          "variable:file.modified",
          "variable:file.name",
          "variable:title",
          "variable:author",
          "variable:page.heading",
        ],
        ["columnLeft", "columnRight"],
        ["alignLeft", "alignCenter*", "alignRight"],
        ["firstPage"],
        ["deleteColumn"],
      ],
    ],
    [
      "a picture of its own, centred: wrapping is disabled",
      image,
      [["alignLeft", "alignCenter*", "alignRight", "wrapText-"], ["fitWidth"], ["replace"], ["delete"]],
    ],
    [
      "a wrapped picture on the left with a width that can be shrunk",
      { ...image, align: "left", wrap: true, hasWidth: true, canShrink: true },
      [["alignLeft*", "alignCenter", "alignRight", "wrapText*"], ["fitWidth", "originalSize"], ["shrink", "replace"], ["delete"]],
    ],
    ["a picture without settings of its own", { ...image, isOwn: false }, [["replace"], ["delete"]]],
  ])("%s", (_, menu, expected) => {
    expect(ids(menu)).toEqual(expected);
  });

  it("offers deleteColumn on a running row only with more than one column, and shows the first page's on-state", () => {
    const last = (menu: Record<string, unknown>) => ids(menu).at(-1);
    expect(last({ ...running, columns: 1, isFirstPage: true })).toEqual(["firstPage*"]);
  });

  it("titles items from the catalogue, the borders item by what it does, and shows the row and column shortcuts", () => {
    const row = blockMenuItems({ at, ...firstRow, isBorderless: true } as BlockMenuRequest).flatMap((s) => s.items);
    expect(row.find((item) => item.id === "borders")).toMatchObject({ title: "Show Borders", icon: "table" });
    expect(row.find((item) => item.id === "rowBelow")).toMatchObject({ title: "Insert Row Below", icon: "row-below" });
    expect(row.find((item) => item.id === "rowBelow")?.shortcut).toMatch(/Enter/);
    const columnRight = blockMenuItems({ at, ...column } as BlockMenuRequest)[0].items[1];
    expect(columnRight.shortcut).toMatch(/Tab/);
    const variable = blockMenuItems({ at, ...running } as BlockMenuRequest)[0].items[0];
    expect(variable).toMatchObject({ title: "Page Number", icon: "braces" });
  });
});
