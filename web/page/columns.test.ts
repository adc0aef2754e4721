import { describe, expect, it } from "vitest";
import { noMarks } from "../document/runs/runs";
import type { Run, TextRun } from "../document/runs/types";
import { columnWidths, type ColumnTable } from "./columns";

const text = (t: string): TextRun => ({ ...noMarks, text: t });
const picture = (path: string): TextRun => ({ ...text("alt"), image: { path, alt: "alt", title: "" } });
const table = (dashes: number[], rows: Run[][][] = [dashes.map(() => [text("x")])], hasHeader?: boolean): ColumnTable => ({
  rows,
  dashes,
  hasHeader,
});
const options = { textWidth: 600, size: 10 };

describe("column widths", () => {
  it.each([
    [[3, 3, 3], [1 / 3, 1 / 3, 1 / 3], 1, true],
    [[2, 2], [0.5, 0.5], 1, true],
    [[20, 20, 20], [1 / 3, 1 / 3, 1 / 3], 1, false],
    [[10, 10], [1 / 6, 1 / 6], 1 / 3, false],
    [[60, 60], [0.5, 0.5], 1, false],
    [[4, 4], [4 / 60, 4 / 60], 8 / 60, false],
  ])("dashes %j", (dashes, fractions, width, isEqual) => {
    const out = columnWidths(table(dashes), options);
    out.fractions.forEach((f, i) => expect(f).toBeCloseTo(fractions[i]));
    expect(out.width).toBeCloseTo(width);
    expect(out.isEqual).toBe(isEqual);
  });

  it("pads missing dashes with 3 and handles no columns", () => {
    expect(columnWidths(table([3]), options).isEqual).toBe(true);
    expect(columnWidths({ rows: [[[], [], []]], dashes: [] }, options).isEqual).toBe(true);
    expect(columnWidths({ rows: [], dashes: [] }, options)).toEqual({ fractions: [], fits: [], width: 1, isEqual: true });
  });

  it("gives a fitting column its content and shares the rest", () => {
    const rows = [
      [[text("Name")], [text("a")], [text("b")]],
      [[text("Longest-word here")], [text("c")], [text("d")]],
    ];
    const out = columnWidths({ rows, dashes: [1, 30, 30] }, options);
    // "Longest-word" is 12 characters at 10 pt × 0.5, plus 12/11 × 10 pt.
    const need = (12 * 5 + 120 / 11) / 600;
    expect(out.fits).toEqual([true, false, false]);
    expect(out.fractions[0]).toBeCloseTo(need);
    const shared = Math.min(1, Math.max(1 - need, 1 / 3));
    expect(out.fractions[1]).toBeCloseTo(shared / 2);
    expect(out.fractions[2]).toBeCloseTo(shared / 2);
  });

  it("caps a wide fitting column at its share beside 1, 20, 20", () => {
    const long = "x".repeat(200);
    const out = columnWidths({ rows: [[[text(long)], [text("a")], [text("b")]]], dashes: [1, 20, 20] }, options);
    expect(out.fractions[0]).toBeCloseTo(2 / 3);
    expect(out.fractions[1]).toBeCloseTo(Math.min(2 / 3, Math.max(1 - (200 * 5 * 1.1 + 120 / 11) / 600, 1 / 3)) / 2);
  });

  it("counts header rows wider and pictures by their size", () => {
    const pictures = { "a.png": { width: 100, height: 50 } };
    const only = columnWidths({ rows: [[[picture("a.png")]]], dashes: [1], hasHeader: false }, { ...options, pictures });
    expect(only.fractions[0]).toBeCloseTo((75 + 120 / 11) / 600);
    const mixed = columnWidths({ rows: [[[text("ab"), picture("a.png")]]], dashes: [1], hasHeader: false }, { ...options, pictures });
    expect(mixed.fractions[0]).toBeCloseTo((2 * 5 + 1.25 * 10 * 2 + 120 / 11) / 600);
    const header = columnWidths({ rows: [[[text("abcd")]]], dashes: [1] }, options);
    expect(header.fractions[0]).toBeCloseTo((4 * 5 * 1.1 + 120 / 11) / 600);
  });

  it.each([0, -20, Number.NaN])("never divides by a text width of %d", (textWidth) => {
    const out = columnWidths(table([1, 1]), { textWidth, size: 10 });
    expect(out.fractions).toEqual([0.5, 0.5]);
    expect(out.width).toBe(1);
    const mixed = columnWidths(table([1, 30]), { textWidth, size: 0 });
    expect(mixed.fractions.every(Number.isFinite)).toBe(true);
  });
});

describe("sharing widths among columns", () => {
  const huge = { "big.png": { width: Number.MAX_VALUE, height: 1e-300 } };
  it.each([
    ["a picture of endless width", [1, 1], { textWidth: 600, size: 10, pictures: huge }],
    ["the same beside a shared column", [1, 30], { textWidth: 600, size: 10, pictures: huge }],
    ["a negative size", [1, 1], { textWidth: 600, size: -40 }],
    ["a negative size beside a shared column", [1, 20, 20], { textWidth: 600, size: -40 }],
    ["an endless size", [1, 3], { textWidth: 600, size: Number.POSITIVE_INFINITY }],
    ["dashes beyond the full width", [1e308, 1e308, 1], { textWidth: 600, size: 10 }],
  ])("ends within the total with %s", (_, dashes, options) => {
    const rows = [dashes.map(() => [picture("big.png"), text("word")])];
    const out = columnWidths({ rows, dashes }, options);
    const sum = out.fractions.reduce((s, f) => s + f, 0);
    expect(out.fractions.every((f) => Number.isFinite(f) && f >= 0)).toBe(true);
    expect(Number.isFinite(out.width) && out.width >= 0 && out.width <= 1).toBe(true);
    expect(sum).toBeLessThanOrEqual(out.width + 1e-9);
  });
});
