import { describe, expect, it } from "vitest";
import { timings } from "../kit/metrics";
import { slideDistance, swapOf, timingOf, type Toggle } from "./motion";

const bar = (key: string, side: "left" | "right", wasShown: boolean, isShown: boolean, width = 240): Toggle => ({
  key,
  side,
  width,
  wasShown,
  isShown,
});

describe("sidebar motion", () => {
  it.each([
    ["a sidebar far from the text slides the least distance", 300, 400, false, 120],
    ["one close to the text slides until it reaches it", 300, 100, false, 200],
    ["one over the text slides its width", 300, -20, false, 300],
    ["one beside another sidebar slides its whole width", 300, 400, true, 300],
    ["a narrow one never slides farther than its width", 100, 400, false, 100],
  ])("%s", (_name, width, gap, isBeside, distance) => {
    expect(slideDistance(width, gap, isBeside)).toBe(distance);
  });

  it("swaps two sidebars of one side, one coming and one going, and times the swap short", () => {
    const change = [bar("outline", "left", true, true), bar("format", "right", false, true, 300), bar("settings", "right", true, false)];
    expect(swapOf(change)).toEqual({ side: "right", coming: "format", going: "settings", from: 240, width: 300 });
    expect(timingOf(change, true)).toBe(timings.swap);
    // On two sides, or two going at once, nothing swaps.
    expect(swapOf([bar("outline", "left", false, true), bar("settings", "right", true, false)])).toBeNull();
    expect(swapOf([bar("format", "right", true, false), bar("settings", "right", true, false)])).toBeNull();
  });

  it("closes with the closing timing only when everything toggled hides", () => {
    expect(timingOf([bar("outline", "left", true, false), bar("settings", "right", true, false)], false)).toBe(timings.closing);
    expect(timingOf([bar("outline", "left", true, false), bar("settings", "right", false, true)], false)).toBe(timings.standard);
    expect(timingOf([bar("outline", "left", false, true)], false)).toBe(timings.standard);
  });
});
