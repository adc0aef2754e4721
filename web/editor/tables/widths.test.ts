import { describe, expect, it } from "vitest";
import { availableWidth as W, shownCellText, widthsText } from "./widths";

describe("table widths text", () => {
  it.each([
    [[3, 3, 3], ""],
    [[2, 2], ""],
    [[], ""],
    [[6, 6, 12], `; --table-width: calc(${W} * 0.4); --w-0: 10%; --w-1: 10%; --w-2: 20%`],
    [[30, 30, 30], `; --table-width: calc(${W} * 1); --w-0: 33.333%; --w-1: 33.333%; --w-2: 33.333%`],
    [[1, 1], `; --table-width: min(100px, ${W}); --w-0: min(40px, 40%); --w-1: min(60px, 60%)`],
  ])("codes %j", (dashes, text) => {
    expect(widthsText(dashes, Math.max(dashes.length, 1) && dashes.length, (i) => (i === 0 ? 39.2 : 60))).toBe(text);
  });

  it("shares a mixed table between its fit and its other columns", () => {
    const text = widthsText([1, 30, 30], 3, () => 100);
    expect(text).toContain("; --w-0: min(100px, 66.667%)");
    expect(text).toContain(`; --w-1: calc(min(100%, max(100% - 100px, 33.333%)) * 0.5)`);
    expect(text.startsWith(`; --table-width: min(min(${W} * 1, max(${W} - 100px, ${W} * 0.333)) + min(100px, ${W} * 0.667), ${W})`)).toBe(
      true,
    );
  });

  it("counts a missing code as 3 and an unmeasurable fit column as nothing", () => {
    expect(widthsText([3], 3, () => 0)).toBe("");
    expect(widthsText([1], 1, () => Number.NaN)).toBe(`; --table-width: min(1px, ${W}); --w-0: min(0px, 0%)`);
  });

  it("measures cell text without its markup", () => {
    expect(shownCellText("**bold**<br>[link](x) \\| `code`")).toBe("bold\nlink | code");
  });
});
