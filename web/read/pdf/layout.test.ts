// @vitest-environment happy-dom
import { describe, expect, test } from "vitest";
import { shapeBlocks, bodyOf } from "./blocks";
import { readLayout } from "./layout";
import { linesOf } from "./lines";
import type { Page, Piece } from "./page";
import type { LostKey } from "../result";
import { toMarkdown } from "../toMarkdown";

// A piece of body text at a place: `y` is the baseline from the page's top.
const piece = (text: string, x: number, y: number, more: Partial<Piece> = {}): Piece => ({
  text,
  x,
  y,
  width: text.length * 6,
  size: 12,
  font: "Serif",
  isBold: false,
  isItalic: false,
  isMono: false,
  link: null,
  id: null,
  ...more,
});

const page = (number: number, pieces: Piece[]): Page => ({
  number,
  width: 612,
  height: 792,
  pieces,
  tree: null,
  pictures: [],
  hasDrawings: false,
});

function markdownOf(pages: Page[]): { text: string; lost: LostKey[] } {
  const lost = new Set<LostKey>();
  const blocks = shapeBlocks(
    readLayout(pages, lost, () => "assets/image.png"),
    false,
    lost,
  );
  return { text: toMarkdown(bodyOf(blocks, document)), lost: [...lost] };
}

// Lines of a paragraph filling the measure, 14.4 points apart.
const paragraph = (y: number, lines: string[]) => lines.map((text, at) => piece(text, 72, y + at * 14.4, { width: 468 }));

describe("lines", () => {
  test("pieces on one baseline that come apart in the content stream stay separate lines", () => {
    const lines = linesOf([piece("Left", 72, 100), piece("Below", 72, 114), piece("Right", 300, 100)]);
    expect(lines.map((line) => line.text)).toEqual(["Left", "Below", "Right"]);
  });

  test.each([
    ["a narrow gap is a space", 72 + 24 + 3, "Word next"],
    ["a touching piece joins the word", 72 + 24, "Wordnext"],
    ["a wide gap is a tab", 72 + 24 + 30, "Word\tnext"],
  ])("%s", (_, x, text) => {
    expect(linesOf([piece("Word", 72, 100), piece("next", x, 100)])[0].text).toBe(text);
  });
});

describe("running text", () => {
  test("a page-number footer goes even on a single page", () => {
    const result = markdownOf([page(1, [...paragraph(100, ["Body text."]), piece("Page 3 of 10", 280, 760)])]);
    expect(result).toEqual({ text: "Body text.\n", lost: ["running"] });
  });

  test.each([
    ["on 2 of 4 pages goes", [0, 2], ""],
    ["on 1 of 4 pages stays", [0], "Annual Report\n\n"],
  ])("a title at the top %s", (_, titled, kept) => {
    const pages = [0, 1, 2, 3].map((index) =>
      page(index + 1, [...(titled.includes(index) ? [piece("Annual Report", 250, 40)] : []), ...paragraph(100, [`Body ${index + 1}.`])]),
    );
    const { text } = markdownOf(pages);
    expect(text).toBe(kept + "Body 1.\n\nBody 2.\n\nBody 3.\n\nBody 4.\n");
  });
});

describe("paragraphs", () => {
  test.each([
    ["a lower-case word part loses the hyphen", "ing", "The meeting was held in the great hall of the build"],
    ["a capital keeps it with a space", "Berlin", "The meeting was held in the great hall of the build- Berlin"],
  ])("%s", (_, next, expected) => {
    const result = markdownOf([page(1, paragraph(100, ["The meeting was held in the great hall of the build-", `${next} today.`]))]);
    expect(result.text).toBe(`${expected}${next === "ing" ? "ing" : ""} today.\n`);
  });

  test("a short line ends with a break, a gap ends the paragraph", () => {
    const pieces = [
      piece("Dear reader,", 72, 100),
      ...paragraph(114.4, ["Thank you for reading.", "Another line."]),
      ...paragraph(160, ["New paragraph."]),
    ];
    expect(markdownOf([page(1, pieces)]).text).toBe("Dear reader,\nThank you for reading. Another line.\n\nNew paragraph.\n");
  });

  test("lists by their markers and indents, headings by size", () => {
    const pieces = [
      piece("Tasks", 72, 80, { size: 18, width: 50 }),
      piece("•\tFirst", 90, 110),
      piece("–\tInner", 110, 124.4),
      piece("2)\tSecond", 90, 138.8),
      ...paragraph(170, ["Closing words."]),
    ];
    expect(markdownOf([page(1, pieces)]).text).toBe("# Tasks\n\n- First\n  - Inner\n\n2. Second\n\nClosing words.\n");
  });
});
