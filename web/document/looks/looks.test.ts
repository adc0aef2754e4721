import { describe, expect, it } from "vitest";
import tables from "../style/fixtures/tables.json";
import { factoryStyles } from "./data";
import {
  cellLook,
  headerLook,
  headingBoldWeight,
  boldWeight,
  cssFamily,
  cssVar,
  imageSides,
  isOwnValue,
  ownFaces,
  paperLooks,
  points,
  runLook,
  shown,
  tableFrame,
  inlineFace,
  breaksBefore,
} from "./derived";
import { blockRoles, defaults, markdownDefaults, ownStyle, over, resolve, roles, withOwn } from "./looks";
import { getPath, pathsOf } from "../style/model";
import type { Block } from "../blocks/types";

describe("factory tables", () => {
  it("match the separately read factory values", () => {
    for (const [role, values] of Object.entries(tables.factory)) {
      for (const [key, value] of Object.entries(values)) expect(getPath(factoryStyles[role], key), `${role} ${key}`).toBe(value);
      expect(pathsOf(factoryStyles[role]).length, role).toBe(Object.keys(values).length);
    }
  });
});

// Written down from the look tables by hand, not from the modules.
const expected: Record<string, Record<string, unknown>> = {
  text: {
    "font.family": "",
    "font.weight": 400,
    "font.size": 11,
    "line.height": 1.6,
    "margin.top": 0.45,
    "margin.bottom": 0.45,
    "margin.left": 0,
    align: "left",
    "letter.spacing": 0,
    color: null,
    sizePt: 11,
    basePt: 11,
    "break.before": "auto",
  },
  "heading.1": {
    "font.family": "",
    "font.weight": 700,
    "font.size": 1.6,
    sizePt: 17.6,
    "line.height": 1.3,
    "margin.top": 1.2,
    "margin.bottom": 0.4,
    align: "left",
    "indent.first": 0,
  },
  "heading.2": { "font.size": 1.3, "margin.top": 1.15, "margin.bottom": 0.45, "font.weight": 700 },
  "heading.5": { "font.size": 1, "font.weight": 600, "margin.top": 1.2 },
  "heading.6": { "font.weight": 500, sizePt: 11 },
  "code.block": {
    "font.family": "Source Code Pro",
    "font.size": 0.9,
    "font.weight": 400,
    "line.height": 1.75,
    "margin.top": 0.45,
    "margin.left": 0,
  },
  "code.inline": { "font.family": "Source Code Pro", "font.size": 0.9, "font.weight": 400, "letter.spacing": 0, color: null },
  "list.bullet": { gap: 0.2, "marker.symbol": "disc", "marker.size": 1.5, "marker.color": null, "margin.left": 0, "line.height": 1.6 },
  "list.task": { gap: 0.2, "marker.size": 1.1 },
  "list.number": { gap: 0.2, "font.weight": 400 },
  table: {
    "border.style": "solid",
    "padding.vertical": 3,
    "padding.horizontal": 6,
    align: "left",
    "header.font.weight": null,
    "header.color": null,
  },
  image: {
    "caption.font.size": 0.9,
    "caption.sizePt": 9.9,
    "caption.font.family": "",
    "caption.line.height": 1.6,
    "margin.top": 0.9,
    "margin.left": null,
    align: "center",
    shadow: "none",
    wrap: null,
    width: null,
  },
  running: { "font.size": 0.8, sizePt: 8.8, align: "left", "margin.top": 0 },
  quote: { "margin.left": 0, "margin.top": 0.45, "font.size": 1 },
  bold: { "font.family": null, "font.weight": null, "font.size": 1, color: null },
  colors: { "primary.light": null, "secondary.dark": null },
};

describe("resolve", () => {
  const looks = resolve({});
  it.each(Object.keys(expected))("factory look of %s", (role) => {
    for (const [key, value] of Object.entries(expected[role])) {
      const got = getPath(looks[role], key);
      if (typeof value === "number") expect(got, key).toBeCloseTo(value, 9);
      else expect(got, key).toBe(value);
    }
  });

  it("gives every role a look", () => {
    expect(Object.keys(looks).sort()).toEqual(["colors", ...roles].sort());
    expect(resolve()).toEqual(looks);
  });

  it("applies group values to levels, levels over groups", () => {
    const l = resolve({ heading: { color: "red", 2: { color: "blue" } } });
    expect([1, 2, 3, 4, 5, 6].map((n) => l[`heading.${n}`].color)).toEqual(["red", "blue", "red", "red", "red", "red"]);
  });

  it("inherits text values where a role leaves them open", () => {
    const l = resolve({
      text: { color: "#112233", font: { family: "Inter", size: 12 } },
      list: { bullet: { marker: { symbol: "star" } } },
    });
    expect(l.quote.color).toBe("#112233");
    expect(l["heading.1"].font?.family).toBe("Inter");
    expect(l["heading.1"].sizePt).toBeCloseTo(19.2);
    expect(l["list.bullet"].marker).toEqual({ symbol: "star", size: 1.5, color: "#112233" });
    expect(l.image.caption?.color).toBe("#112233");
    expect(l.image.margin?.left).toBeNull();
    expect(l.bold.color).toBeNull();
    expect(l["code.inline"].color).toBe("#112233");
  });

  it("takes the settings of a sample document over the factory", () => {
    const l = resolve({
      text: { font: { size: 14 }, align: "justify" },
      code: { block: { font: { family: "Mono X", size: 1 } } },
      table: { align: "center", border: { style: "none" } },
    });
    expect(l.text.sizePt).toBe(14);
    expect(l["heading.3"].sizePt).toBeCloseTo(16.1);
    expect(l["heading.3"].align).toBe("justify");
    expect(l["code.inline"].font).toEqual({ family: "Mono X", weight: 400, size: 1 });
    expect(tableFrame(l, {})).toEqual({ place: "center", borderStyle: "none", isBorderless: true, marginLeft: 0, marginRight: 0 });
  });
});

describe("derived operations", () => {
  const looks = resolve({});
  it("overlays without nulls and keeps the base", () => {
    const base = { a: { b: 1, c: 2 } };
    expect(over(base, { a: { b: null, c: 3 } }, { d: 4 })).toEqual({ a: { b: 1, c: 3 }, d: 4 });
    expect(base.a.c).toBe(2);
  });

  it("defaults of a level carry group and level values", () => {
    expect(defaults("heading.1").margin).toEqual({ top: 1.2, bottom: 0.4, left: 0, right: 0 });
    expect(defaults("list.bullet").gap).toBe(0.2);
  });

  it("own styles recompute sizes", () => {
    expect(ownStyle(looks, "heading.2", { font: { size: 1.5 } }).sizePt).toBeCloseTo(16.5);
    expect(ownStyle(looks, "text", { font: { size: 14 } }).sizePt).toBe(14);
    expect(ownStyle(looks, "table", { column: { 1: { color: "red" } } })).toBe(looks.table);
  });

  it("gives points, image sides and frames", () => {
    expect(points(looks["heading.1"])).toEqual({
      font: { size: 17.6 },
      letter: { spacing: 0 },
      margin: { top: 11 * 1.2, bottom: 11 * 0.4, left: 0, right: 0 },
      gap: 2.2,
      indent: { first: 0 },
    });
    const image = ownStyle(looks, "image", { wrap: "text", margin: { left: 1 } });
    expect(imageSides(image, "left")).toEqual({ left: 11, right: 11 * 1.2 });
    expect(imageSides(looks.image, "left")).toEqual({ left: 0, right: 11 * 1.2 });
    expect(imageSides(looks.image, null)).toEqual({ left: 0, right: 0 });
  });

  it.each([
    [700, 900, 700],
    [600, 900, 600],
    [400, 700, 700],
  ])("bold weight of %i", (w, bold, heading) => {
    expect(boldWeight(w)).toBe(bold);
    expect(headingBoldWeight(w)).toBe(heading);
  });

  it("combines run looks", () => {
    const l = resolve({ italic: { font: { size: 1.2 } }, bold: { font: { size: 1.1 } } });
    const run = runLook(l, l.text, { isBold: true, isItalic: true });
    expect(run.size).toBeCloseTo(11 * 1.32);
    expect(run.isBold).toBe(true);
    expect(run.letterSpacing).toBe(0);
    expect(runLook(looks, looks.text, { link: "x", color: "red" })).toEqual({
      fontRole: null,
      isBold: false,
      color: "red",
      background: null,
      size: null,
      letterSpacing: null,
    });
  });

  it("builds cell and header looks", () => {
    const settings = { column: { 1: { font: { weight: 300 }, color: "red" } }, row: { 2: { color: "blue" } }, header: { color: "green" } };
    expect(cellLook(settings, 0, 0, true)).toEqual({ color: "green" });
    expect(cellLook(settings, 1, 0, false)).toEqual({ font: { weight: 300 }, color: "blue" });
    expect(cellLook(settings, 3, 4, false)).toBeNull();
    expect(headerLook(looks, {}).font?.weight).toBe(700);
  });

  it("collects own faces once", () => {
    const blocks: Block[] = [
      { type: "paragraph", runs: [], from: 0, settings: { font: { family: "Inter" } } },
      { type: "quote", blocks: [{ type: "paragraph", runs: [], from: 5, settings: { font: { family: "Inter" } } }] },
    ];
    expect(ownFaces(blocks, looks)).toEqual([{ key: "own text 400 Inter", role: "text", family: "Inter", weight: 400 }]);
  });

  it("finds page breaks after the first block", () => {
    const l = resolve({ heading: { 1: { break: { before: "page" } } } });
    const a: Block = { type: "heading", level: 1, runs: [], from: 0 };
    const b: Block = { type: "heading", level: 1, runs: [], from: 9 };
    expect([...breaksBefore([a, b], l)]).toEqual([b]);
  });

  it("uses document tones on paper", () => {
    expect(paperLooks(looks)).toBe(looks);
    const l = paperLooks(
      resolve({ colors: { primary: { light: "#101010" }, secondary: { light: "#808080" } }, heading: { 2: { color: "primary" } } }),
    );
    expect(l.text.color).toBe("#101010");
    expect(l.quote.color).toBe("#808080");
    expect(l["heading.2"].color).toBe("#101010");
  });

  it("shows sidebar values", () => {
    expect(shown({}, "bold").font).toEqual({ family: "", weight: 700, size: 1 });
    expect(shown({}, "markdown")).toMatchObject({ font: { family: "\0monospace", weight: 400, size: 0.9 }, line: { height: 1.55 } });
    expect(markdownDefaults).not.toHaveProperty("comments");
    expect(shown({}, "heading").font?.weight).toBe(700);
    expect(inlineFace(looks, "code.inline")).toEqual({ family: "Source Code Pro", weight: 400 });
    expect(inlineFace(looks, "bold")).toBeNull();
  });

  it.each([
    ["text", "color", {}, true],
    ["heading.2", "color", { heading: { color: "red" } }, false],
    ["heading.2", "color", { heading: { color: "red", 2: { color: "red" } } }, false],
    ["heading.2", "color", { heading: { color: "red", 2: { color: "blue" } } }, true],
    ["heading.1", "font.size", {}, true],
    ["heading.5", "margin.top", {}, false],
    ["heading.5", "font.size", {}, false],
    ["table", "align", {}, true],
    ["quote", "break.before", {}, false],
  ])("%s %s own in %j: %s", (role, key, settings, own) => {
    expect(isOwnValue(settings, role, key)).toBe(own);
  });

  it("replaces own values for a role", () => {
    expect(withOwn({ heading: { 2: { color: "red" } } }, "heading.2", { align: "center", column: { 1: { color: "red" } } })).toEqual({
      heading: { 2: { color: "red", align: "center" } },
    });
  });

  it("names and escapes CSS values", () => {
    expect(cssVar("heading.1", "font.size")).toBe("--heading-1--font-size");
    expect(cssFamily("Source Code Pro")).toBe('"Source Code Pro"');
    expect(cssFamily('x"; } body { color: red')).toBe('"x\\22 \\3b  \\7d  body \\7b  color\\3a  red"');
    expect(cssFamily("\0monospace")).toBe("monospace");
    expect(cssFamily("")).toBeNull();
    expect(blockRoles).not.toContain("bold");
  });
});
