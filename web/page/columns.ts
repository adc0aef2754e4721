import type { Run } from "../document/runs/types";

/// The parts of a table the column widths depend on.
export interface ColumnTable {
  rows: readonly (readonly (readonly Run[])[])[];
  dashes: readonly number[];
  hasHeader?: boolean;
}

/// Text width and size in points, and picture sizes in pixels by path.
export interface ColumnOptions {
  textWidth: number;
  size: number;
  pictures?: Readonly<Record<string, { width: number; height: number }>> | ReadonlyMap<string, { width: number; height: number }>;
}

/// Column widths as shares of the text width.
export interface ColumnWidths {
  fractions: number[];
  fits: boolean[];
  width: number;
  isEqual: boolean;
}

/// Dashes that make a full-width table.
export const fullDashes = 60;

function pictureSize(options: ColumnOptions, path: string) {
  const pictures = options.pictures;
  if (!pictures) return undefined;
  return pictures instanceof Map ? pictures.get(path) : (pictures as Record<string, { width: number; height: number }>)[path];
}

// Estimated width of a cell in points: its longest word plus its pictures.
function cellWidth(cell: readonly Run[], options: ColumnOptions, factor: number): number {
  const text = cell.map((run) => (run.isBreak ? " " : run.image ? "" : run.text)).join("");
  const longest = Math.max(0, ...text.split(/\s+/).map((word) => [...word].length));
  const pictures = cell.filter((run) => !run.isBreak && run.image);
  const isOnlyPicture = pictures.length === 1 && text.trim() === "";
  let width = longest * options.size * 0.5 * factor;
  for (const run of pictures) {
    const known = !run.isBreak && run.image ? pictureSize(options, run.image.path) : undefined;
    if (!known || !(known.width > 0) || !(known.height > 0)) continue;
    width += isOnlyPicture ? known.width * 0.75 : (1.25 * options.size * known.width) / known.height;
  }
  return width;
}

// The share of the text width a fitting column needs; a text width of zero or less counts as full.
function need(table: ColumnTable, column: number, options: ColumnOptions): number {
  if (!(options.textWidth > 0) || !Number.isFinite(options.textWidth)) return 1;
  const hasHeader = table.hasHeader !== false;
  let widest = 0;
  table.rows.forEach((row, index) => {
    const cell = row[column];
    if (cell) widest = Math.max(widest, cellWidth(cell, options, hasHeader && index === 0 ? 1.1 : 1));
  });
  const share = (widest + (12 / 11) * options.size) / options.textWidth;
  // Sizes below zero need nothing, and an endless or unreadable need is held to a bound the
  // sums cannot overflow, so that the shares always end within the total.
  if (Number.isNaN(share) || share <= 0) return 0;
  return Math.min(share, maxNeed);
}

// A million text widths: far beyond any real cell, small enough to add up.
const maxNeed = 1e6;

/// The column widths a table's dashes give it on a page.
export function columnWidths(table: ColumnTable, options: ColumnOptions): ColumnWidths {
  const n = table.rows[0]?.length ?? 0;
  // Counts that are not whole numbers of at least 1 are read as the default 3.
  const dashes = Array.from({ length: n }, (_, i) => {
    const count = table.dashes[i];
    return Number.isInteger(count) && count >= 1 ? count : 3;
  });
  if (n === 0 || (dashes.every((d) => d === dashes[0]) && (dashes[0] === 2 || dashes[0] === 3))) {
    return { fractions: dashes.map(() => 1 / n), fits: dashes.map(() => false), width: 1, isEqual: true };
  }
  const fits = dashes.map((d) => d === 1);
  const shared = dashes.reduce((sum, d, i) => (fits[i] ? sum : sum + d), 0);
  if (!fits.some(Boolean)) {
    return {
      fractions: dashes.map((d) => d / Math.max(shared, fullDashes)),
      fits,
      width: Math.min(shared / fullDashes, 1),
      isEqual: false,
    };
  }
  const needs = dashes.map((_, i) => (fits[i] ? need(table, i, options) : 0));
  const s = needs.reduce((sum, x) => sum + x, 0);
  if (fits.every(Boolean)) {
    const scale = Math.min(1, 1 / s);
    return { fractions: needs.map((x) => x * scale), fits, width: Math.min(s, 1), isEqual: false };
  }
  const c = fits.filter((f) => !f).length / n / 2;
  const l = Math.min(shared / fullDashes, Math.max(1 - s, c));
  const fractions = dashes.map((d, i) => (fits[i] ? (s > 0 ? Math.min(needs[i], (needs[i] / s) * (1 - c)) : 0) : (l * d) / shared));
  return {
    fractions,
    fits,
    width: Math.min(
      fractions.reduce((sum, x) => sum + x, 0),
      1,
    ),
    isEqual: false,
  };
}
