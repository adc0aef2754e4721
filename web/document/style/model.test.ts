import { describe, expect, it } from "vitest";
import tables from "./fixtures/tables.json";
import { markerRows } from "./modelData";
import {
  cloneSettings,
  deletePath,
  formatValue,
  getPath,
  groups,
  imageVariants,
  markerColumn,
  markerGlyph,
  markerPicture,
  markerWords,
  pageKeys,
  pageSpecOf,
  papers,
  params,
  paramKeysOf,
  paramSpecOf,
  paramsOf,
  parseValue,
  pathsOf,
  roleOf,
  roleOrder,
  rowParts,
  rowText,
  runningKey,
  setPageParam,
  setParam,
  snapNumber,
  variantPath,
  variantPattern,
  type Settings,
} from "./model";

describe("schema tables", () => {
  it("match the separately read papers, markers and ranges", () => {
    expect(papers.map((p) => [p.key, p.width, p.height])).toEqual(tables.papers);
    expect(markerRows.map((m) => [m.word, ...m.box, ...m.ink])).toEqual(tables.markers);
    for (const [key, [min, max]] of Object.entries(tables.ranges)) {
      const spec = params[key] ?? pageSpecOf(key)!;
      expect([spec.min ?? spec.width?.min ?? 1, spec.max ?? spec.width?.max ?? 1000], key).toEqual([min, max]);
    }
  });

  it("keeps parameter, role and page-key order", () => {
    expect(Object.keys(params)).toHaveLength(31);
    expect(Object.keys(params).slice(0, 5)).toEqual(["font.family", "font.weight", "font.size", "letter.spacing", "color"]);
    expect(roleOrder).toEqual([
      "colors",
      "text",
      "heading",
      "heading.1",
      "heading.2",
      "heading.3",
      "heading.4",
      "heading.5",
      "heading.6",
      "list",
      "list.number",
      "list.bullet",
      "list.task",
      "quote",
      "table",
      "image",
      "code.block",
      "code.inline",
      "running",
      "bold",
      "italic",
      "strikethrough",
      "link",
    ]);
    expect(pageKeys).toEqual([
      "page.size",
      "page.orientation",
      "page.margin.top",
      "page.margin.bottom",
      "page.margin.left",
      "page.margin.right",
      "page.header.content",
      "page.header.first",
      "page.header.margin",
      "page.footer.content",
      "page.footer.first",
      "page.footer.margin",
    ]);
    expect(Object.isFrozen(groups.text.takes)).toBe(true);
  });

  it("expands parameter groups into keys", () => {
    expect(paramKeysOf(groups.heading)).toEqual([
      "font.family",
      "font.weight",
      "letter.spacing",
      "color",
      "line.height",
      "margin.top",
      "margin.bottom",
      "margin.left",
      "margin.right",
      "indent.first",
      "align",
    ]);
    expect(paramKeysOf(groups["list.task"])).toContain("marker.size");
    expect(paramKeysOf(groups["list.task"])).not.toContain("marker.symbol");
    expect(paramKeysOf(roleOf("table.header")!)).toEqual(["font.family", "font.weight", "font.size", "letter.spacing", "color"]);
    expect(paramKeysOf(roleOf("span")!)).toEqual(["color", "background.color"]);
    expect(paramKeysOf(groups.image.parts.caption)).toEqual(["font.family", "font.weight", "font.size", "color"]);
    expect(roleOf("heading.7")).toBeNull();
    expect(paramSpecOf(groups.heading, "font.size")).toBeNull();
    expect(paramSpecOf(groups.table, "align")!.words).toEqual(["left", "center", "right"]);
    expect(paramSpecOf(groups.image, "width")!.isBlockOnly).toBe(true);
  });
});

describe("values", () => {
  const spec = (role: string, key: string) => paramSpecOf(roleOf(role)!, key)!;
  it.each([
    ["heading.2", "font.size", "1.23", 1.25],
    ["heading.2", "font.size", "4.01", null],
    ["text", "font.size", "11.3", 11.5],
    ["text", "font.size", "7.5", null],
    ["text", "font.weight", "650.5", null],
    ["text", "font.weight", "650", 650],
    ["text", "color", "Red", "red"],
    ["text", "color", "#A0B1C2", "#a0b1c2"],
    ["text", "color", "#abc", null],
    ["text", "letter.spacing", "-9.5", -9.5],
    ["text", "letter.spacing", "-10", null],
    ["text", "align", "justify", "justify"],
    ["table", "align", "justify", null],
    ["image", "theme.light", "x**", null],
    ["image", "theme.light", "dark-*", "dark-*"],
    ["text", "font.size", "1e1", null],
  ])("%s %s %s gives %s", (role, key, raw, value) => {
    expect(parseValue(spec(role, key), raw)).toBe(value);
  });

  it.each([
    ["page.size", "600x800", "600x800"],
    ["page.size", "100x800", null],
    ["page.size", "A4", null],
    ["page.size", "a4", "a4"],
    ["page.margin.top", "145", null],
    ["page.margin.top", "45", 44],
    ["page.header.content", "| a |\nno pipe", null],
    ["page.header.content", "", ""],
    ["page.header.content", "| a | b |\n| :-- | --: |", "| a | b |\n| :-- | --: |"],
  ])("page %s %j gives %j", (key, raw, value) => {
    expect(parseValue(pageSpecOf(key)!, raw)).toBe(value);
  });

  it("writes values", () => {
    const family = params["font.family"];
    expect(formatValue(family, "Source Code Pro")).toBe('"Source Code Pro"');
    expect(formatValue(family, "Inter")).toBe("Inter");
    expect(formatValue(family, "\0monospace")).toBe('"\\u0000monospace"');
    expect(formatValue(pageSpecOf("page.header.content")!, "| a --> |\n| - |")).toBe('"| a --\\u003e |\\n| - |"');
    expect(formatValue(params["line.height"], 1.5)).toBe("1.5");
  });

  it.each([
    ["  1,23 ", 1.25],
    ["abc", null],
    ["9", 4],
    ["x0.3pt", 0.5],
  ])("snaps typed %j to %j", (typed, value) => {
    expect(snapNumber(params["font.size"], typed)).toBe(value);
  });
});

describe("setting and listing", () => {
  it.each([
    ["table", "column.2.font.weight", "700", "block", true],
    ["table", "column.2.font.weight", "700", "line", false],
    ["table", "column.0.color", "red", "block", false],
    ["table", "column.01.color", "red", "block", false],
    ["table", "column.12345.color", "red", "block", false],
    ["table", "header.color", "red", "line", true],
    ["image", "width", "200", "line", false],
    ["image", "width", "200", "block", true],
    ["heading", "font.size", "2", "line", false],
    ["image", "caption.font.size", "0.8", "line", true],
  ] as const)("%s %s=%s in %s mode: %s", (role, key, raw, mode, ok) => {
    const target: Settings = {};
    expect(setParam(target, groups[role], key, raw, mode)).toBe(ok);
    expect(getPath(target, key) !== undefined).toBe(ok);
  });

  it("lists values in parameter order, then parts, numbered parts ascending", () => {
    const s: Settings = {};
    for (const [k, v] of [
      ["row.10.color", "red"],
      ["column.2.color", "blue"],
      ["align", "center"],
      ["header.font.weight", "700"],
      ["border.style", "dashed"],
      ["row.2.color", "green"],
    ]) {
      setParam(s, groups.table, k, v, "block");
    }
    expect(paramsOf(s, groups.table, "block")).toEqual([
      ["align", "center"],
      ["border.style", "dashed"],
      ["header.font.weight", "700"],
      ["column.2.color", "blue"],
      ["row.2.color", "green"],
      ["row.10.color", "red"],
    ]);
    expect(paramsOf(s, groups.table, "line")).toEqual([
      ["align", "center"],
      ["border.style", "dashed"],
      ["header.font.weight", "700"],
    ]);
  });

  it("refuses side margins that leave no text width", () => {
    const s: Settings = {};
    expect(setPageParam(s, "page.size", "144x144")).toBe(true);
    // The right margin is unset, so the factory 64 pt counts.
    expect(setPageParam(s, "page.margin.left", "80")).toBe(false);
    expect(getPath(s, "page.margin.left")).toBeUndefined();
    expect(setPageParam(s, "page.margin.left", "72")).toBe(true);
    expect(setPageParam(s, "page.margin.right", "72")).toBe(false);
    expect(getPath(s, "page.margin.right")).toBeUndefined();
    expect(setPageParam(s, "page.size", "a4")).toBe(true);
    expect(setPageParam(s, "page.margin.right", "72")).toBe(true);
    expect(setPageParam(s, "page.size", "144x144")).toBe(false);
    expect(getPath(s, "page.size")).toBe("a4");
  });
});

describe("object paths", () => {
  it("gets, sets, deletes and lists", () => {
    const s: Settings = { a: { b: { c: 1 }, d: null }, e: 2 };
    expect(getPath(s, "a.b.c")).toBe(1);
    expect(getPath(s, "e.f")).toBeUndefined();
    expect(pathsOf(s)).toEqual(["a.b.c", "a.d", "e"]);
    const copy = cloneSettings(s);
    deletePath(copy, "a.b.c");
    expect(copy).toEqual({ a: { d: null }, e: 2 });
    deletePath(copy, "a.d");
    expect(copy).toEqual({ e: 2 });
    expect(s.a).toEqual({ b: { c: 1 }, d: null });
  });
});

describe("running rows", () => {
  it("writes and reads rows with escaped pipes", () => {
    const text = rowText(["a|b", " c\nd ", "x\\|y"], [":---", ":---:", "---:"]);
    expect(text).toBe("| a\\|b | c d | x\\|y |\n| :--- | :---: | ---: |");
    expect(rowParts(text)).toEqual({ cells: ["a\\|b", "c d", "x\\|y"], delimiters: [":---", ":---:", "---:"] });
    expect(rowParts("")).toEqual({ cells: ["", "", ""], delimiters: [":---", ":---:", "---:"] });
    expect(rowParts("a | b | c\n|--|")).toEqual({ cells: ["a", "b", "c"], delimiters: ["--", "---", "---"] });
    expect(runningKey("footer", true)).toBe("page.footer.first");
  });
});

describe("list markers", () => {
  it("chooses nesting words", () => {
    expect(markerWords("square")).toEqual(["square", "circle", "disc"]);
    expect(markerWords("star")).toEqual(["star", "circle", "square"]);
    expect(markerWords("nonsense")).toEqual(["disc", "circle", "square"]);
  });

  it("sizes drawings and glyphs", () => {
    const look = { marker: { symbol: "arrow", size: 1.5 } };
    // 38 / 36 < 1.2, so the arrow is scaled by 38/36/100 and then by 1.5.
    expect(markerPicture(look, 0)).toMatchObject({ word: "arrow", width: 0.57, height: 0.412, raise: 0.074, lead: 0.12 });
    expect(markerPicture(look, 3).word).toBe("arrow");
    expect(markerPicture({ marker: { symbol: "disc", size: 1 } }, 0)).toMatchObject({ width: 0.24, height: 0.24, raise: 0.16 });
    expect(markerColumn(look)).toBe(0.9);
    expect(markerColumn({ marker: { symbol: "arrow", size: 3 } })).toBe(1.46);
    // disc at size 1: scaled box 0.24; ink box 0.191 × 0.191 -> size 0.24/0.191.
    expect(markerGlyph({ marker: { symbol: "disc", size: 1 } }, 0)).toEqual({ symbol: "\u2022", size: 1.257, raise: -0.079 });
  });

  it("escapes the colour in the drawing", () => {
    const svg = markerPicture({}, 0).svg('red" onload="x');
    expect(svg).toContain('fill="red&#34; onload=&#34;x"');
    expect(svg.startsWith('<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"')).toBe(true);
  });
});

describe("image variants", () => {
  it.each([
    ["photo.png", "*.dark", "photo.dark.png"],
    ["pics/photo.tar.gz", "dark-*", "pics/dark-photo.tar.gz"],
    ["pics/.hidden", "*-d", "pics/.hidden-d"],
    ["HTTPS://x/photo.png", "*.dark", "HTTPS://x/photo.png"],
    ["photo.png", "*", "photo.png"],
    ["photo.png", null, "photo.png"],
  ])("%s with %s gives %s", (path, pattern, out) => {
    expect(variantPath(path, pattern)).toBe(out);
  });

  it("cleans patterns and chooses sides", () => {
    expect(variantPattern(" a:b?*<> ")).toBe("ab*");
    expect(variantPattern("**")).toBeNull();
    const app = { separate: true, light: "*", dark: "*.dark" };
    expect(imageVariants({}, { separate: false })).toBeNull();
    expect(imageVariants({ theme: { separate: "none" } }, app)).toBeNull();
    expect(imageVariants({}, app)).toEqual({ light: "*", dark: "*.dark" });
    expect(imageVariants({ theme: { separate: "custom", dark: "night-*", light: "bad" } }, app)).toEqual({ light: "*", dark: "night-*" });
    expect(imageVariants({}, { separate: true })).toEqual({ light: "*", dark: "*.dark" });
  });
});
