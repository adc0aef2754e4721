import { describe, expect, it } from "vitest";
import { cropOf, marksOf, type Box, type Measured, type Page } from "./crop";

const page = (boxes: Record<string, Measured[]> = {}): Page => ({ boxes: (selector) => boxes[selector] ?? [], width: 1440, height: 900 });
const toolbar: Box = { left: 10.3, top: 20.6, right: 200.7, bottom: 60.2 };

describe("cropOf", () => {
  it.each([
    ["no description", undefined, null],
    ["an object without at", { margin: 4 }, null],
    ["numbers with a negative width", [100, 50, -40, 30], [60, 50, 40, 30, 0, 0, 0, 0]],
    ["a width and a height from the origin", [300, 200], [0, 0, 300, 200, 0, 0, 0, 0]],
    ["a margin past the window's edges", { at: [1400, 880, 40, 20], margin: 30 }, [1370, 850, 70, 50, 0, 0, 0, 0]],
    ["vertical and horizontal margins", { at: [100, 100, 10, 10], margin: [5, 20] }, [80, 95, 50, 20, 0, 0, 0, 0]],
    ["a radius kept to half the smaller side", { at: [0, 0, 40, 10], radius: 8 }, [0, 0, 40, 10, 5, 5, 5, 5]],
  ])("%s", (_, description, crop) => {
    expect(cropOf(description, page())).toEqual(crop);
  });

  it("measures selectors, rounding inwards to the picture's pixels", () => {
    expect(cropOf(".bar", page({ ".bar": [toolbar] }))).toEqual([11, 21, 189, 39, 0, 0, 0, 0]);
    expect(cropOf(".bar", page({ ".bar": [toolbar] }), 2)).toEqual([10.5, 21, 190, 39, 0, 0, 0, 0]);
    const both = cropOf({ at: [".bar", ".side"] }, page({ ".bar": [toolbar], ".side": [{ left: 0, top: 100, right: 50, bottom: 300 }] }));
    expect(both).toEqual([0, 21, 200, 279, 0, 0, 0, 0]);
  });

  it("follows an element's rounded corners only where the crop meets them without a margin", () => {
    const card: Measured = { left: 10, top: 10, right: 110, bottom: 60, radii: [8, 8, 0, 4] };
    const side: Measured = { left: 110, top: 10, right: 210, bottom: 90, radii: [6, 6, 6, 6] };
    expect(cropOf(".card", page({ ".card": [card] }))).toEqual([10, 10, 100, 50, 9, 9, 0, 5]);
    expect(cropOf({ at: ".card", margin: 8 }, page({ ".card": [card] }))).toEqual([2, 2, 116, 66, 0, 0, 0, 0]);
    // Margins on the left and right only: the corners stay square.
    expect(cropOf({ at: ".card", margin: [0, 4] }, page({ ".card": [card] }))?.slice(4)).toEqual([0, 0, 0, 0]);
    // The union's corners belong to different elements; the bottom-left one touches neither.
    const both = page({ ".card": [card], ".side": [side] });
    expect(cropOf([".card", ".side"], both)).toEqual([10, 10, 200, 80, 9, 7, 7, 0]);
    expect(cropOf({ at: ".card", radius: 3 }, page({ ".card": [card] }))?.slice(4)).toEqual([3, 3, 3, 3]);
  });

  it("fails on a selector that matches nothing or only empty boxes", () => {
    expect(() => cropOf(".none", page())).toThrow("Crop at nothing: " + JSON.stringify(".none"));
    const empty = page({ ".flat": [{ left: 5, top: 5, right: 5, bottom: 40 }] });
    expect(() => cropOf({ at: ".flat" }, empty)).toThrow("Crop at nothing");
  });
});

describe("marksOf", () => {
  it("places marks at numbers from either edge or at an element's centre, moved by the offset", () => {
    const marks = [{ at: [-10, 20] }, { at: ".bar", offset: [5, 10], radius: 8, number: 2 }];
    expect(marksOf(marks, undefined, page({ ".bar": [{ left: 10, top: 20, right: 200, bottom: 60 }] }))).toEqual([
      { x: 1430, y: 20, radius: 20, number: "" },
      { x: 110, y: 30, radius: 8, number: "2" },
    ]);
    expect(marksOf([{ at: [1, 2] }], 12, page())[0].radius).toBe(12);
    expect(() => marksOf([{ at: ".none" }], 12, page())).toThrow("Mark at nothing: " + JSON.stringify(".none"));
  });
});

describe("cut-off crops", () => {
  const window = { left: 0, top: 0, right: 1440, bottom: 900 };
  const at = (box: Box, area: Box = window) => page({ ".part": [{ ...box, area }] });
  it.each([
    ["inside its area", { left: 10, top: 10, right: 100, bottom: 50 }, window, null],
    ["passing by less than a pixel", { left: -0.5, top: 10, right: 1440.9, bottom: 50 }, window, null],
    [
      "past the right edge by 12.3 px",
      { left: 1400, top: 10, right: 1452.3, bottom: 50 },
      window,
      ".part is cut off at the right by 13 pt (windowSize: at least 1453 × 900)",
    ],
    [
      "past a scroller's top and the window's bottom",
      { left: 10, top: 80, right: 100, bottom: 904 },
      { left: 0, top: 100, right: 1440, bottom: 900 },
      ".part is cut off at the top by 20 pt, bottom by 4 pt (windowSize: at least 1440 × 904)",
    ],
    [
      "past a sidebar's left edge only: no window size helps",
      { left: 190, top: 10, right: 300, bottom: 50 },
      { left: 200, top: 0, right: 1440, bottom: 900 },
      ".part is cut off at the left by 10 pt",
    ],
  ])("%s", (_, box, area, message) => {
    const measuring = () => cropOf(".part", at(box, area));
    if (message === null) expect(measuring).not.toThrow();
    else expect(measuring).toThrow(message);
  });

  it("names every cut element, and the window size for the largest cuts", () => {
    const cut = page({
      ".a": [{ left: 0, top: 0, right: 1445, bottom: 10, area: window }],
      ".b": [{ left: 0, top: 0, right: 1442, bottom: 903.5, area: window }],
    });
    expect(() => cropOf([".a", ".b"], cut)).toThrow(
      ".a is cut off at the right by 5 pt, .b is cut off at the right by 2 pt, bottom by 4 pt (windowSize: at least 1445 × 904)",
    );
  });
});
