// Matches of a query in the visible text, and the pieces of the document a replacement changes.
import { ensureSyntaxTree, syntaxTree } from "@codemirror/language";
import type { EditorState } from "@codemirror/state";
import type { SyntaxNode, Tree } from "@lezer/common";
import { completeTree } from "../../document";
import { matchText, type FindQuery } from "./match";
import { isFormattedView, positionAt, visibleLines, type VisibleLine } from "./visible";

/// One match: document positions from its first visible character to one past its last.
export type Match = { from: number; to: number };

/// One change of a replacement.
export type Piece = { from: number; to: number; insert: string };

/// Lines per search chunk.
export const chunkLines = 400;

/// The matches of a query in lines `first` ..= `last` of a state, in order, read with a tree
/// that covers them.
export function matchLines(state: EditorState, query: FindQuery, first: number, last: number, tree: Tree = syntaxTree(state)): Match[] {
  const out: Match[] = [];
  for (const line of visibleLines(state, first, last, tree)) {
    for (const [start, end] of matchText(line.text, query)) {
      out.push({ from: positionAt(line, start), to: positionAt(line, end - 1) + 1 });
    }
  }
  return out;
}

/// The state's tree parsed at least to a position, when that is quick; else the tree so far.
export function treeTo(state: EditorState, pos: number): Tree {
  return ensureSyntaxTree(state, pos, 50) ?? syntaxTree(state);
}

/// Every match of a query in a state, at once.
export function matchAll(state: EditorState, query: FindQuery, tree: Tree = completeTree(state)): Match[] {
  const out: Match[] = [];
  for (let first = 1; first <= state.doc.lines; first += chunkLines) {
    out.push(...matchLines(state, query, first, Math.min(state.doc.lines, first + chunkLines - 1), tree));
  }
  return out;
}

/// Escapes a replacement for a table cell: line breaks become "<br>", pipes are escaped, tabs become blanks.
export function escapeForCell(text: string): string {
  return text
    .replace(/\r\n|\r|\n/g, "<br>")
    .replace(/\|/g, "\\|")
    .replace(/\t/g, " ");
}

function isInCell(tree: Tree, pos: number): boolean {
  for (let node: SyntaxNode | null = tree.resolveInner(pos, 1); node; node = node.parent) if (node.name === "TableCell") return true;
  return false;
}

// The visible line holding a match: the one whose visible characters include its start.
function lineOfMatch(state: EditorState, match: Match, tree: Tree): { line: VisibleLine; start: number; end: number } | null {
  const number = state.doc.lineAt(match.from).number;
  const [line] = visibleLines(state, number, number, tree);
  const length = line.text.length;
  let start = -1;
  for (let i = 0; i < length; i++) if (positionAt(line, i) === match.from) ((start = i), (i = length));
  if (start < 0) return null;
  let end = start;
  while (end < length && positionAt(line, end) < match.to) end++;
  return { line, start, end };
}

/// The changes that replace one match: the first visible piece takes the replacement, the other
/// visible pieces and every format run wholly inside the match go.
export function replaceChanges(state: EditorState, match: Match, replacement: string, tree: Tree = treeTo(state, match.to)): Piece[] {
  const text = isInCell(tree, match.from) ? escapeForCell(replacement) : replacement;
  const found = isFormattedView(state) ? lineOfMatch(state, match, tree) : null;
  if (!found || found.end === found.start) return [{ from: match.from, to: match.to, insert: text }];
  const { line, start, end } = found;
  const pieces: [number, number][] = [];
  for (let i = start; i < end; i++) {
    const pos = positionAt(line, i);
    // A line break in a cell stands for its whole "<br>" tag.
    const tag = line.text[i] === "\n" ? /^<br\s*\/?>/i.exec(state.doc.sliceString(pos, pos + 8)) : null;
    pieces.push([pos, pos + (tag ? tag[0].length : 1)]);
  }
  for (const owner of line.owners) {
    if (owner.from <= match.from) continue;
    let visible = 0;
    let inside = true;
    for (let i = 0; i < line.text.length; i++) {
      const pos = positionAt(line, i);
      if (pos < owner.from || pos >= owner.to) continue;
      visible++;
      if (i < start || i >= end) inside = false;
    }
    if (visible > 0 ? inside : owner.to <= match.to) pieces.push([owner.from, owner.to]);
  }
  pieces.sort((a, b) => a[0] - b[0]);
  const merged: [number, number][] = [];
  for (const piece of pieces) {
    const last = merged[merged.length - 1];
    if (last && piece[0] <= last[1]) last[1] = Math.max(last[1], piece[1]);
    else merged.push([...piece]);
  }
  return merged.map(([from, to], i) => ({ from, to, insert: i === 0 ? text : "" }));
}

/// The visible text of a selection on one line, or null (empty, over several lines, or nothing visible).
export function selectionQuery(state: EditorState): string | null {
  const { from, to, empty } = state.selection.main;
  if (empty) return null;
  const line = state.doc.lineAt(from);
  if (to > line.to) return null;
  const [visible] = visibleLines(state, line.number, line.number, treeTo(state, line.to));
  let text = "";
  for (let i = 0; i < visible.text.length; i++) {
    const pos = positionAt(visible, i);
    if (pos >= from && pos < to) text += visible.text[i];
  }
  return text === "" ? null : text;
}
