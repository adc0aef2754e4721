import { describe, expect, it } from "vitest";
import { headingsOf, heightsOf, placeLines, plainTextOf, startsOf, type EngineLine, type PlacedLine, type TracedNode } from "./trace";

const at = (page: number, from: number, top = 0): PlacedLine => ({ from, page, top });

describe("page starts", () => {
  it.each([
    { name: "one page gives none", lines: [at(1, 0)], pages: 1, starts: [] },
    { name: "each page's smallest offset", lines: [at(1, 0), at(2, 40), at(2, 30), at(3, 90)], pages: 3, starts: [30, 90] },
    // Page 3 does not pass page 2, so it is dropped; page 4 is compared with page 3's value.
    { name: "a page not after the one before", lines: [at(1, 0), at(2, 50), at(3, 20), at(4, 30)], pages: 4, starts: [50, 30] },
    { name: "an equal value is dropped", lines: [at(1, 0), at(2, 50), at(3, 50), at(4, 60)], pages: 4, starts: [50, 60] },
    { name: "a page without lines gives nothing", lines: [at(1, 0), at(3, 70)], pages: 3, starts: [70] },
  ])("$name", ({ lines, pages, starts }) => {
    expect(startsOf(lines, pages)).toEqual(starts);
  });
});

describe("line distances", () => {
  const source = "one\ntwo\nthree\nfour\n";
  it("pairs consecutive source lines on one page by their first laid-out lines", () => {
    const lines = [at(1, 0, 10), at(1, 4, 25), at(1, 6, 40), at(1, 8, 41), at(2, 14, 5)];
    // "two" wrapped: its second line (offset 6) is not its first; "four" is on the next page.
    expect(heightsOf(lines, source)).toEqual([
      [0, 4, 15],
      [4, 8, 16],
    ]);
  });
  it("leaves out a following line that is not lower down", () => {
    expect(heightsOf([at(1, 0, 30), at(1, 4, 30)], source)).toEqual([]);
  });
});

describe("headings", () => {
  const h1 = { text: [{ text: " Second\n" }, { text: "part " }], _level: 1, _source: 10 } as TracedNode;
  const h3 = { text: "Small", _level: 3, _source: 30 } as TracedNode;
  const h2 = { text: "Unseen", _level: 2, _source: 50 } as TracedNode;
  const body = { text: "Text", _source: 40 } as TracedNode;
  it("gives level 1 and 2 with the page of their first line, 1 when unknown", () => {
    const lines: EngineLine[] = [
      { node: body, page: 1, top: 0, before: 0 },
      { node: h1, page: 3, top: 20, before: 6 },
      { node: h1, page: 2, top: 700, before: 0 },
      { node: h3, page: 2, top: 40, before: 0 },
    ];
    expect(headingsOf([body, h1, h3, h2], lines)).toEqual([
      { text: "Second part", level: 1, page: 2 },
      { text: "Unseen", level: 2, page: 1 },
    ]);
  });
});

describe("lines to offsets", () => {
  const line = (node: TracedNode, before: number, page = 1, top = 0): EngineLine => ({ node, page, top, before });

  it("joins a node's runs and drops line breaks", () => {
    expect(plainTextOf({ text: ["a", { text: "b\nc" }, { text: [{ text: "d" }] }] })).toBe("abcd");
  });

  it("walks the plain text along the source past markup", () => {
    const source = "Some **bold** words and `code` to the end";
    const node = {
      text: [{ text: "Some " }, { text: "bold" }, { text: " words and " }, { text: "code" }, { text: " to the end" }],
      _source: 0,
    };
    const plain = plainTextOf(node);
    const lines = [line(node, 0), line(node, plain.indexOf("words")), line(node, plain.indexOf("code"))];
    expect(placeLines(lines, source).map((placed) => placed.from)).toEqual([0, source.indexOf("words"), source.indexOf("code")]);
  });

  it("takes a node's exact start for its first line only", () => {
    const source = "> quoted text here";
    const node = { text: "quoted text here", _source: 0, _start: 2 };
    expect(placeLines([line(node, 0), line(node, 7)], source).map((placed) => placed.from)).toEqual([2, 9]);
  });

  it("finds each character only within the next 41 characters, else stays put", () => {
    const far = "x".repeat(50);
    // The "b" lies 51 characters ahead: not found, the walk stays; the line start "c" is then found.
    const source = `a${far}bc`;
    const node = { text: "abc", _source: 0 };
    const placed = placeLines([line(node, 0), line(node, 2)], source);
    expect(placed.map((p) => p.from)).toEqual([0, 1]);
    const near = "y".repeat(39);
    const close = `a${near}bc`;
    expect(placeLines([line(node, 0), line(node, 2)], close).map((p) => p.from)).toEqual([0, close.indexOf("c")]);
  });

  it("keeps page and top, and places a character missing from the source at the walk", () => {
    const source = "one two";
    const node = { text: "\u00a0one two", _source: 0 };
    expect(placeLines([line(node, 0, 2, 14)], source)).toEqual([{ from: 0, page: 2, top: 14 }]);
  });
});
