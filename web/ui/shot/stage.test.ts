import { describe, expect, it } from "vitest";
import { checkLooks, dragOf, find, headingAt, hold, lineTarget, placingOf, rangeOf, scrollOf } from "./stage";

describe("reading the scene", () => {
  it.each([
    ["nothing", {}, { to: null, by: 0 }],
    ["one title", { scrollTo: "Usage" }, { to: { titles: ["Usage"] }, by: 0 }],
    ["a path of titles", { scrollTo: ["Intro", "Usage"], scrollBy: -12 }, { to: { titles: ["Intro", "Usage"] }, by: -12 }],
    ["a text's occurrence", { scrollTo: { text: "cat", occurrence: 2 } }, { to: { text: "cat", occurrence: 2 }, by: 0 }],
    ["a text without a usable occurrence", { scrollTo: { text: "cat", occurrence: 0 } }, { to: { text: "cat", occurrence: 1 }, by: 0 }],
  ])("scroll: %s", (_, scene, expected) => expect(scrollOf(scene)).toEqual(expected));

  it.each([["40"], [Number.NaN], [Infinity]])("scrollBy %s fails with its value", (by) =>
    expect(() => scrollOf({ scrollBy: by })).toThrow(/^scrollBy not a number: /),
  );

  it.each([
    ["nothing", {}, null],
    [
      "a selection, drawn unless told",
      { selection: { text: "b", occurrence: 2 } },
      { text: "b", occurrence: 2, kind: "selection", show: true },
    ],
    [
      "a selection over a caret",
      { selection: { text: "b", show: false }, caret: { after: "a" } },
      { text: "b", occurrence: 1, kind: "selection", show: false },
    ],
    ["a caret after, hidden unless told", { caret: { after: "a" } }, { text: "a", occurrence: 1, kind: "after", show: false }],
    ["a caret before, shown", { caret: { before: "a", show: true } }, { text: "a", occurrence: 1, kind: "before", show: true }],
    ["a caret left where it is", { caret: { show: true } }, { text: null, occurrence: 1, kind: "after", show: true }],
  ])("placing: %s", (_, scene, expected) => expect(placingOf(scene)).toEqual(expected));
});

describe("finding in the text", () => {
  const doc = "one cat, two cats";
  it.each([
    [
      { text: "cat", occurrence: 1, kind: "selection" },
      { from: 4, to: 7 },
    ],
    [
      { text: "cat", occurrence: 2, kind: "after" },
      { from: 16, to: 16 },
    ],
    [
      { text: "cat", occurrence: 2, kind: "before" },
      { from: 13, to: 13 },
    ],
  ] as const)("%j", (placing, expected) => expect(rangeOf(doc, { ...placing, show: false })).toEqual(expected));

  it("fails on an occurrence past the last and on an empty text", () => {
    expect(() => find(doc, "cat", 3)).toThrow("Text not found: cat");
    expect(() => find(doc, "")).toThrow("Text not found: ");
  });

  const headings = [
    { title: "Usage", from: 0 },
    { title: "Intro", from: 10 },
    { title: "Usage", from: 20 },
    { title: "Intro", from: 30 },
  ];
  it("finds each title after the previous one", () => {
    expect(headingAt(headings, ["Usage"])).toBe(0);
    expect(headingAt(headings, ["Intro", "Usage"])).toBe(20);
    expect(headingAt(headings, ["Intro", "Intro"])).toBe(30);
  });
  it("names the whole path when a title is missing", () => {
    expect(() => headingAt(headings, ["Intro", "Usage", "Usage"])).toThrow("Heading not found: Intro → Usage → Usage");
    expect(() => headingAt(headings, [])).toThrow("Heading not found: ");
  });
});

describe("holding the line", () => {
  // A clock that moves 100 ms per wait; the rounds are steady from the given round on.
  function run({ steadyFrom = 0, readyFrom = 0, interruptAt = Infinity } = {}) {
    let time = 0;
    let rounds = 0;
    return hold({
      round: () => rounds++ >= steadyFrom,
      ready: () => time >= readyFrom,
      isInterrupted: () => time >= interruptAt,
      now: () => time,
      wait: async () => void (time += 100),
    }).then(() => ({ time, rounds }));
  }

  it("ends after 300 ms of steady rounds once the page is ready", async () => {
    expect(await run()).toEqual({ time: 300, rounds: 4 });
    expect(await run({ steadyFrom: 5 })).toEqual({ time: 800, rounds: 9 });
    expect(await run({ readyFrom: 2000 })).toEqual({ time: 2000, rounds: 21 });
  });
  it("gives up at the limit and at a user's input", async () => {
    expect((await run({ steadyFrom: Infinity })).time).toBe(50000);
    expect((await run({ steadyFrom: Infinity, interruptAt: 700 })).time).toBe(700);
  });
});

describe("where a held line sits", () => {
  const content = { padding: 24, margin: 8 };
  it.each([
    ["the text view: the content's padding and margin less the line's border", null, 2, 0, 30],
    ["scrolled further by `by`", null, 0, 12, 20],
    ["the first page: margin and scroller padding at the zoom", { margin: 64, padding: 24, zoom: 1.5, isFirst: true }, 2, 0, 132],
    ["a later page hides the sheet edge above", { margin: 64, padding: 24, zoom: 1.5, isFirst: false }, 2, 0, 127],
    ["a later page, less `by`", { margin: 64, padding: 24, zoom: 1, isFirst: false }, 0, 10, 73],
  ])("%s", (_, page, border, by, target) => expect(lineTarget({ page, content, border, by })).toBe(target));
});

describe("checking the scene's looks", () => {
  const presets = { topBars: ["plain", "glass"], palette: ["calm"], tones: ["warm", "cool"] };
  it("passes known presets and buttons", () => {
    expect(() =>
      checkLooks(
        {
          appearance: { toolbar: "glass", colors: "calm", tones: "cool" },
          toolbar: { active: { bold: true, viewsMenu: true } },
          toolbars: [{ toolbar: "plain", active: { outline: false } }],
        },
        presets,
      ),
    ).not.toThrow();
  });
  it.each([
    ["an unknown top bar", { appearance: { toolbar: "neon" } }, "Unknown preset: neon"],
    ["an unknown palette in a strip", { toolbars: [{ colors: "calm" }, { colors: "loud" }] }, "Unknown preset: loud"],
    ["an unknown tone", { appearance: { tones: "hot" } }, "Unknown preset: hot"],
    [
      "unknown buttons of the toolbar and of the strips, all named",
      { toolbar: { active: { bold: true, boldest: true } }, toolbars: [{ active: { sidebar: true } }] },
      "Unknown toolbar buttons: boldest, sidebar",
    ],
  ])("fails on %s", (_, scene, message) => expect(() => checkLooks(scene, presets)).toThrow(message));
});

describe("reading a drag", () => {
  it.each([
    ["nothing", {}, null],
    [
      "an outline row with the defaults",
      { drag: { from: { outline: "Usage" } } },
      { from: { outline: "Usage" }, by: [0, 0], drop: false, cursor: true },
    ],
    [
      "a column handle, dropped, without a cursor",
      { drag: { from: { text: "b", occurrence: 2, handle: "column" }, by: [40, -8], drop: true, cursor: false } },
      { from: { text: "b", occurrence: 2, handle: "column" }, by: [40, -8], drop: true, cursor: false },
    ],
    [
      "a row handle for any other handle, and a partial `by`",
      { drag: { from: { text: "b", handle: "grip" }, by: [5] } },
      { from: { text: "b", occurrence: 1, handle: "row" }, by: [5, 0], drop: false, cursor: true },
    ],
  ])("%s", (_, scene, expected) => expect(dragOf(scene)).toEqual(expected));
});
