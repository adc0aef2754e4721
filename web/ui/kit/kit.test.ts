import { describe, expect, it } from "vitest";
import { placeAtPoint, placeUnder } from "./placement";
import { moveHighlight, sectionsOf, type MenuItem } from "./menuModel";

const viewport = { width: 800, height: 600 };

describe("placing a popover", () => {
  it("keeps a popover at the bottom-right corner 4 px inside", () => {
    expect(placeAtPoint({ x: 799, y: 599 }, { width: 200, height: 100 }, viewport)).toEqual({ x: 596, y: 496, maxHeight: 592 });
    expect(placeAtPoint({ x: -10, y: 2 }, { width: 200, height: 100 }, viewport)).toMatchObject({ x: 4, y: 4 });
  });

  it("opens under its anchor, or above it near the bottom", () => {
    const size = { width: 120, height: 200 };
    expect(placeUnder({ left: 50, top: 20, right: 90, bottom: 40 }, size, viewport)).toEqual({ x: 50, y: 44, maxHeight: 552 });
    expect(placeUnder({ left: 50, top: 500, right: 90, bottom: 520 }, size, viewport)).toEqual({ x: 50, y: 296, maxHeight: 492 });
    // Aligned right, with an offset, and kept inside on the right.
    expect(
      placeUnder({ left: 700, top: 20, right: 790, bottom: 40 }, size, viewport, { align: "right", offset: { x: 20, y: -4 } }),
    ).toMatchObject({
      x: 676,
      y: 40,
    });
  });

  it("rounds to device pixels", () => {
    expect(placeAtPoint({ x: 10.3, y: 10.8 }, { width: 10, height: 10 }, { ...viewport, ratio: 2 })).toMatchObject({ x: 10.5, y: 11 });
  });
});

describe("a menu", () => {
  const items: MenuItem[] = [
    { title: "a", isDisabled: true },
    { title: "b" },
    { title: "c", isHidden: true },
    { title: "d" },
    { title: "e", isDisabled: true },
  ];

  it.each([
    ["Down from none takes the first usable", -1, "ArrowDown", 1],
    ["Up from none takes the last usable", -1, "ArrowUp", 3],
    ["Down skips hidden items", 1, "ArrowDown", 3],
    ["Down stays at the last", 3, "ArrowDown", 3],
    ["Up skips back over hidden", 3, "ArrowUp", 1],
    ["Home", 3, "Home", 1],
    ["End", 1, "End", 3],
    ["other keys keep it", 1, "a", 1],
  ])("%s", (_name, from, key, to) => {
    expect(moveHighlight(items, from, key)).toBe(to);
  });

  it("groups plain items into sections between given ones", () => {
    const sections = sectionsOf([{ title: "a" }, { title: "b" }, { title: "Recent", items: [{ title: "c" }] }, { title: "d" }]);
    expect(sections.map((s) => [s.title, s.items.map((i) => i.title)])).toEqual([
      [undefined, ["a", "b"]],
      ["Recent", ["c"]],
      [undefined, ["d"]],
    ]);
  });
});
