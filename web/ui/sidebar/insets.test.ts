import { describe, expect, it } from "vitest";
import { insetsOf, resizedWidth } from "./insets";

describe("insets while sidebars lie over the editor", () => {
  it.each([
    ["nothing shown and no offset", { left: 0, right: 0, offset: 0, width: 1200, anchor: 600 }, { left: 0, right: 0, shift: 0 }],
    [
      "a narrow window: the widths, no shift",
      { left: 240, right: 240, offset: 0, width: 900, anchor: 600 },
      { left: 240, right: 240, shift: 0 },
    ],
    [
      "room on both sides: centred in the window",
      { left: 240, right: 0, offset: 0, width: 1600, anchor: 600 },
      { left: 240, right: 0, shift: -120 },
    ],
    ["just clear of the left sidebar", { left: 400, right: 0, offset: 0, width: 1200, anchor: 600 }, { left: 400, right: 0, shift: -100 }],
    [
      "a positive offset moves it right",
      { left: 0, right: 240, offset: 50, width: 1600, anchor: 600 },
      { left: 0, right: 240, shift: 170 },
    ],
    [
      "but never under the right sidebar",
      { left: 0, right: 240, offset: 400, width: 1600, anchor: 600 },
      { left: 0, right: 240, shift: 380 },
    ],
    [
      "an anchor wider than the body counts as the body",
      { left: 0, right: 0, offset: 20, width: 500, anchor: 900 },
      { left: 0, right: 0, shift: 0 },
    ],
  ])("%s", (_name, room, insets) => {
    expect(insetsOf(room)).toEqual(insets);
  });
});

describe("resizing by the edge", () => {
  it.each([
    ["left", 300, 302],
    ["left", 20, 160],
    ["left", 900, 560],
    ["right", 1000, 201],
    ["right", 100, 560],
  ] as const)("a %s sidebar with the pointer at %i is %i wide", (side, x, width) => {
    expect(resizedWidth(side, x, { left: 0, right: 1200 })).toBe(width);
  });
});
