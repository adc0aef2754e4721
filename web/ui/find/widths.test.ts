import { describe, expect, it } from "vitest";
import { countText, findWidths, type FindMeasures } from "./widths";

const measures = (rowWidth: number): FindMeasures => ({
  rem: 16,
  rowWidth,
  nameWidth: 60,
  findRest: 120,
  replaceRest: 160,
  otherWidth: 100,
});

describe("the find bar's widths", () => {
  it("gives the full fields in a wide window, the closed row centred", () => {
    const open = findWidths(measures(1400), true);
    expect(open).toMatchObject({ findField: 288, replaceField: 256 });
    const closed = findWidths(measures(1400), false);
    // Closed: 120 + 288 + 100 + 60 = 568 wide, centred.
    expect(closed.findField).toBe(288);
    expect(closed.start).toBe((1400 - 568) / 2);
    // Opening replace grows to the right without moving the find field.
    expect(open.start).toBe(closed.start);
    expect(open.doneMargin).toBe(1400 - (120 + 288 + 100 + 160 + 256) - 2 * open.start);
  });

  it("shrinks both fields by the same fraction in a narrow window, never below 3 rem", () => {
    // Everything wants 924 px; 724 px leaves 200 px to take from the 448 px the fields can give.
    const narrow = findWidths(measures(724), true);
    const fraction = 200 / 448;
    expect(narrow.findField).toBeCloseTo(288 - fraction * 240, 6);
    expect(narrow.replaceField).toBeCloseTo(256 - fraction * 208, 6);
    const tiny = findWidths(measures(200), true);
    expect(tiny).toMatchObject({ findField: 48, replaceField: 48, start: 0 });
  });

  it("lets the closed find field take the room the others leave, capped at 18 rem", () => {
    expect(findWidths(measures(500), false).findField).toBe(500 - 120 - 100 - 60);
    expect(findWidths(measures(300), false).findField).toBe(48);
  });
});

describe("the count text", () => {
  it.each([
    ["no query", { count: 3, current: 0, isDone: true }, false, null],
    ["searching, nothing yet", { count: 0, current: -1, isDone: false }, true, null],
    ["done without matches", { count: 0, current: -1, isDone: true }, true, { key: "find.none" }],
    ["a current match", { count: 5, current: 1, isDone: true }, true, { key: "find.of", values: { current: 2, count: 5 } }],
    ["matches, none current", { count: 5, current: -1, isDone: true }, true, { key: "find.count", values: { count: 5 } }],
    ["one match, not current", { count: 1, current: -1, isDone: false }, true, { key: "find.one" }],
  ])("%s", (_name, found, hasQuery, expected) => {
    expect(countText(found, hasQuery)).toEqual(expected);
  });
});
