// The width style text of a table's rows: the delimiter row's width codes as CSS lengths, with
// fit-to-content columns measured.
import { decodedTarget } from "../../pictures/links";
import { paddedDashes } from "./model";

/// The width the table may take: the row's room without the table's side insets.
export const availableWidth = "(100% - var(--table-start, 1rem) - var(--table-end, 1rem))";

const round = (value: number) => String(Math.round(value * 1000) / 1000);

/// The widths text of a table (starting with "; " when not empty): `fits` gives each fit
/// column's content width in pixels, cell padding included.
export function widthsText(dashes: readonly number[], columns: number, fits: (column: number) => number): string {
  const codes = paddedDashes(dashes, columns);
  const W = availableWidth;
  if (columns === 0 || (codes.every((d) => d === codes[0]) && (codes[0] === 2 || codes[0] === 3))) return "";
  const fit = codes.map((d) => d === 1);
  if (!fit.some(Boolean)) {
    const S = codes.reduce((s, d) => s + d, 0);
    const E = Math.max(S, 60);
    return `; --table-width: calc(${W} * ${round(Math.min(S / 60, 1))})${codes.map((d, i) => `; --w-${i}: ${round((d / E) * 100)}%`).join("")}`;
  }
  const widths = codes.map((_, i) => {
    const width = fit[i] ? fits(i) : 0;
    return Number.isFinite(width) && width > 0 ? Math.ceil(width) : 0;
  });
  const D = widths.reduce((s, w) => s + w, 0) || 1;
  if (fit.every(Boolean)) {
    return `; --table-width: min(${round(D)}px, ${W})${widths.map((w, i) => `; --w-${i}: min(${round(w)}px, ${round((w / D) * 100)}%)`).join("")}`;
  }
  const S = codes.reduce((s, d, i) => (fit[i] ? s : s + d), 0);
  const F = (fit.filter((f) => !f).length / columns) * 50;
  const P = (S / 60) * 100;
  const fitParts = widths.map((w, i) => (fit[i] ? ` + min(${round(w)}px, ${W} * ${round(((w / D) * (100 - F)) / 100)})` : "")).join("");
  const table = `min(min(${W} * ${round(P / 100)}, max(${W} - ${round(D)}px, ${W} * ${round(F / 100)}))${fitParts}, ${W})`;
  const each = codes.map((d, i) =>
    fit[i]
      ? `; --w-${i}: min(${round(widths[i])}px, ${round((widths[i] / D) * (100 - F))}%)`
      : `; --w-${i}: calc(min(${round(P)}%, max(100% - ${round(D)}px, ${round(F)}%)) * ${round(d / S)})`,
  );
  return `; --table-width: ${table}${each.join("")}`;
}

/// A cell's text as it shows: markup removed, `<br>` as a line break, escapes resolved.
export function shownCellText(text: string): string {
  return text
    .replace(/<br\s*\/?>/gi, "\n")
    .replace(/!?\[([^\]]*)\]\([^)]*\)/g, "$1")
    .replace(/<\/?u>/g, "")
    .replace(/\*\*|__|~~|[*_`]/g, "")
    .replace(/\\(.)/g, "$1");
}

/// A picture's size in pixels when known, else null.
export type PictureSize = (path: string) => { width: number; height: number } | null;

const picture = /!\[[^\]]*\]\(\s*(<[^>]*>|[^)\s]*)(?:\s+"[^"]*")?\s*\)/g;
const onlyPicture = /^\s*(?:\[\s*)?!\[[^\]]*\]\([^)]*\)(?:\s*\]\([^)]*\))?\s*$/;

/// What the pictures of a cell add to its width: a cell that is only a picture (perhaps as a link)
/// takes the picture's width in place of its text; otherwise each picture stands as tall as the
/// text, 1.25 of the font size. Pictures of unknown size add nothing.
export function cellPictures(text: string, fontSize: number, sizeOf: PictureSize): { width: number; isOnly: boolean } {
  const sizes = [...text.matchAll(picture)].map((match) => sizeOf(decodedTarget(match[1])));
  if (sizes.length === 1 && onlyPicture.test(text)) return { width: sizes[0]?.width ?? 0, isOnly: true };
  const width = sizes.reduce((sum, size) => sum + (size && size.height > 0 ? (1.25 * fontSize * size.width) / size.height : 0), 0);
  return { width, isOnly: false };
}
