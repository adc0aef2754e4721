// Where a page start may be drawn: at the offset inside a line, or before the line; where a
// start sits after edits; and how fills follow new starts.
import type { EditorState } from "@codemirror/state";
import { syntaxTree } from "@codemirror/language";

/// Where the break of a page start is drawn.
export interface BreakPoint {
  at: number;
  isInline: boolean;
}

// What may stand before a break at a line's start: blanks and list, quote, heading and task marks.
const markOnly = /^[\s>|*+\-#0-9.[\]xX`~]*$/;
const rowNodes = new Set(["TableHeader", "TableRow", "TableDelimiter"]);

/// Whether an offset lies inside a table row's line.
export function isInTableRow(state: EditorState, offset: number): boolean {
  const line = state.doc.lineAt(offset);
  if (!line.text.includes("|")) return false;
  const side = offset === line.from ? 1 : -1;
  for (let node: { name: string; parent: unknown } | null = syntaxTree(state).resolveInner(offset, side); node;) {
    if (rowNodes.has(node.name)) return true;
    node = node.parent as typeof node;
  }
  return false;
}

/// Where the break of a page starting at an offset is drawn.
export function breakPoint(state: EditorState, offset: number): BreakPoint {
  const line = state.doc.lineAt(offset);
  const before = line.text.slice(0, offset - line.from);
  if (offset > line.from && !markOnly.test(before) && !isInTableRow(state, offset)) return { at: offset, isInline: true };
  return { at: line.from, isInline: false };
}

const isBlank = (text: string) => text.trim() === "";

/// Where a page start touched by an edit is seated: inside a line it stays; from a line's end or
/// a blank line it moves down to the next line with text, never past the caret's line.
export function snapStart(state: EditorState, offset: number): number {
  const doc = state.doc;
  let line = doc.lineAt(offset);
  if (offset > line.from && offset < line.to) return offset;
  if (offset === line.to && !isBlank(line.text) && line.number < doc.lines) line = doc.line(line.number + 1);
  const caretLine = doc.lineAt(state.selection.main.head).number;
  while (isBlank(line.text) && line.number !== caretLine && line.number < doc.lines) line = doc.line(line.number + 1);
  return line.from;
}

/// Fills carried from the pages of old starts to the pages of new ones.
export function carryFills(fills: readonly number[] | null | undefined, old: readonly number[], next: readonly number[]): number[] | null {
  if (!fills || fills.length === 0) return null;
  const oldStarts = [0, ...old];
  const byStart = new Map<number, number>();
  oldStarts.forEach((start, k) => void (byStart.has(start) || byStart.set(start, fills[k] ?? 0)));
  return [0, ...next].map((start, k) => {
    const same = byStart.get(start);
    if (same !== undefined) return same;
    if (old.length === next.length) return fills[k] ?? 0;
    let last = 0;
    for (let j = 0; j < oldStarts.length && oldStarts[j] <= start; j++) last = j;
    return fills[last] ?? 0;
  });
}
