// Text pieces into lines of runs, and lines joined into paragraphs, the way the eye reads them.
import { fontKey } from "../guess";
import { hasCjk, type Piece } from "./page";

/// A stretch of text in one face and link, or a line break.
export type Run =
  | { isBreak?: false; text: string; size: number; font: string; isBold: boolean; isItalic: boolean; isMono: boolean; link: string | null }
  | { isBreak: true };

/// A text run (not a break).
export type TextRun = Exclude<Run, { isBreak: true }>;

/// A line of text on a page; `y` is its baseline from the page's top.
export interface Line {
  x: number;
  right: number;
  y: number;
  size: number;
  runs: Run[];
  text: string;
}

const isBlank = (text: string) => text.trim() === "";
const white = /\s/;

/// The text of runs, breaks as line feeds.
export const textOfRuns = (runs: readonly Run[]): string => runs.map((run) => (run.isBreak ? "\n" : run.text)).join("");

const sameLook = (a: TextRun, b: TextRun) =>
  a.size === b.size &&
  a.isBold === b.isBold &&
  a.isItalic === b.isItalic &&
  a.isMono === b.isMono &&
  a.link === b.link &&
  fontKey(a.font) === fontKey(b.font);

/// Appends a run, merging it into the last one when they look alike.
export function pushRun(runs: Run[], run: Run): void {
  const last = runs[runs.length - 1];
  if (!run.isBreak && last && !last.isBreak && sameLook(last, run)) runs[runs.length - 1] = { ...last, text: last.text + run.text };
  else runs.push(run.isBreak ? run : { ...run });
}

const runOf = (piece: Piece, text: string): TextRun => ({
  text,
  size: piece.size,
  font: piece.font,
  isBold: piece.isBold,
  isItalic: piece.isItalic,
  isMono: piece.isMono,
  link: piece.link,
});

function lineOf(pieces: Piece[]): Line {
  const sorted = [...pieces].sort((a, b) => a.x - b.x);
  const runs: Run[] = [];
  let before: Piece | null = null;
  for (const piece of sorted) {
    let text = piece.text;
    if (before && !isBlank(text)) {
      const gap = piece.x - (before.x + before.width);
      const left = before.text.trimEnd().slice(-1);
      const right = text.trimStart().charAt(0);
      if (!(hasCjk(left) && hasCjk(right))) {
        if (gap > 0.8 * piece.size) {
          const last = runs[runs.length - 1];
          if (last && !last.isBreak) runs[runs.length - 1] = { ...last, text: last.text.trimEnd() };
          text = "\t" + text.trimStart();
        } else if (gap > 0.15 * piece.size && !white.test(before.text.slice(-1)) && !white.test(text.charAt(0))) {
          text = " " + text;
        }
      }
    }
    pushRun(runs, runOf(piece, text));
    if (!isBlank(piece.text)) before = piece;
  }
  const first = sorted[0];
  const last = sorted[sorted.length - 1];
  return {
    x: first.x,
    right: Math.max(...sorted.map((piece) => piece.x + piece.width), last.x + last.width),
    y: first.y,
    size: Math.max(...sorted.map((piece) => piece.size)),
    runs,
    text: textOfRuns(runs),
  };
}

/// The lines of pieces in their order: a piece joins the line made just before it when their
/// baselines lie within half the larger size. Blank lines are dropped.
export function linesOf(pieces: readonly Piece[]): Line[] {
  const groups: { y: number; size: number; pieces: Piece[] }[] = [];
  for (const piece of pieces) {
    const last = groups[groups.length - 1];
    if (last && Math.abs(last.y - piece.y) <= Math.max(last.size, piece.size) / 2) {
      last.pieces.push(piece);
      last.size = Math.max(last.size, piece.size);
    } else groups.push({ y: piece.y, size: piece.size, pieces: [piece] });
  }
  return groups.map((group) => lineOf(group.pieces)).filter((line) => !isBlank(line.text));
}

/// Joins a line's runs to a paragraph's: after a break, or as running text (a hyphen before a
/// lower-case word part dropped, CJK characters kept together, else one space).
export function joinRuns(runs: Run[], more: readonly Run[], withBreak: boolean): void {
  const last = runs[runs.length - 1];
  if (withBreak) {
    if (last && !last.isBreak) runs[runs.length - 1] = { ...last, text: last.text.trimEnd() };
    runs.push({ isBreak: true });
  } else if (last && !last.isBreak) {
    const next = textOfRuns(more);
    if (/\p{L}-$/u.test(last.text) && /^\p{Ll}/u.test(next)) runs[runs.length - 1] = { ...last, text: last.text.slice(0, -1) };
    else if (hasCjk(last.text.slice(-1)) && hasCjk(next.charAt(0))) {
      // Nothing between CJK characters.
    } else if (!white.test(last.text.slice(-1)) && !white.test(next.charAt(0))) runs[runs.length - 1] = { ...last, text: last.text + " " };
  }
  for (const run of more) pushRun(runs, run);
}
