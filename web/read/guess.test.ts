import { describe, expect, test } from "vitest";
import { fontKey, guessHeadings, isMonospace, listMarker, mostUsed, type GuessParagraph } from "./guess";

describe("mostUsed", () => {
  test.each([
    [
      "the heaviest key",
      [
        [12, 1],
        [11, 5],
        [12, 2],
      ],
      11,
    ],
    [
      "on a tie the key met first",
      [
        [12, 5],
        [11, 5],
      ],
      12,
    ],
    ["nothing for no items", [], null],
  ])("%s", (_, items, expected) => {
    expect(
      mostUsed(
        items as [number, number][],
        ([key]) => key,
        ([, weight]) => weight,
      ),
    ).toBe(expected);
  });
});

test.each([
  ["Arial-BoldMT", "arial"],
  ["Arial Bold", "arial"],
  ["Georgia, Bold Italic", "georgia"],
  ["Helvetica Neue", "helvetica neue"],
  ["Blackadder", "blackadder"],
])("the font key of %s is %s", (name, key) => {
  expect(fontKey(name)).toBe(key);
});

test.each([
  ["•  dot", { isOrdered: false, number: 1, length: 3 }],
  ["-\ttab", { isOrdered: false, number: 1, length: 2 }],
  ["- space", null],
  ["* space", null],
  ["1.\tFirst", { isOrdered: true, number: 1, length: 3 }],
  ["(12) Twelfth", { isOrdered: true, number: 12, length: 5 }],
  ["  3. Third", { isOrdered: true, number: 3, length: 5 }],
  ["2024 was a year", null],
  ["12345. too long", null],
])("the list marker of %j", (text, marker) => {
  expect(listMarker(text)).toEqual(marker);
});

describe("guessHeadings", () => {
  const line = (size: number | null, text = "A line", isAllBold = false, isCandidate = true): GuessParagraph => ({
    text,
    size,
    isAllBold,
    isCandidate,
  });

  test("larger sizes give levels from the largest down, bold body lines the next level", () => {
    const paragraphs = [line(24), line(18), line(14), line(11, "Bold", true), line(11, "Body text.")];
    expect(guessHeadings(paragraphs, 11)).toEqual([1, 2, 3, 4, null]);
  });

  test.each([
    ["1.1 times the base is no heading", line(11), null],
    ["exactly 1.15 times the base is one", line(11.5), 1],
    ["a bold body line ending in a colon is none", line(10, "Next:", true), null],
    ["a paragraph that is no candidate is none", line(20, "Big", false, false), null],
    ["mixed sizes are none", line(null, "Mixed"), null],
    ["a long large paragraph is none", line(20, "x".repeat(151)), null],
  ])("%s", (_, paragraph, level) => {
    expect(guessHeadings([paragraph], 10)[0]).toBe(level);
  });

  test("past six larger sizes the levels stay at six", () => {
    const sizes = [40, 36, 32, 28, 24, 20, 16, 14];
    expect(
      guessHeadings(
        sizes.map((size) => line(size)),
        11,
      ),
    ).toEqual([1, 2, 3, 4, 5, 6, 6, 6]);
  });
});

test.each([
  ["Courier New", true],
  ["DejaVu Sans Mono", true],
  ["Fira Code", true],
  ["Lucida Console", true],
  ["Lucida Sans", false],
  ["Calibri", false],
  [null, false],
])("%s is monospaced: %s", (font, expected) => {
  expect(isMonospace(font)).toBe(expected);
});
