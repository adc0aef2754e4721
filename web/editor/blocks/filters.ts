// Filters that keep list indentation and code fences sound while typing and deleting in the
// formatted view: no accidental nesting or indented code from typed spaces, no spaces left after
// a continued list marker, and selections over code fences taking or leaving whole fences.
import { ensureSyntaxTree, syntaxTree } from "@codemirror/language";
import { EditorSelection, type EditorState, type Transaction, type TransactionSpec } from "@codemirror/state";
import type { SyntaxNode } from "@lezer/common";
import { namedFilter } from "../core/filters";
import { isEvent, rebuilt } from "../core/tags";
import { isBlankText } from "../structure/structure";
import { contentIndent } from "../structure/structureRules";
import { itemLastLine, startsItem } from "./lines";

type Change = { fromA: number; toA: number; fromB: number; toB: number; text: string };

function changesOf(tr: Transaction, isIndividual = false): Change[] {
  const changes: Change[] = [];
  tr.changes.iterChanges(
    (fromA, toA, fromB, toB, inserted) => changes.push({ fromA, toA, fromB, toB, text: inserted.toString() }),
    isIndividual,
  );
  return changes;
}

// The list nesting at a line's first non-blank character, and whether the line is indented code.
function lineShape(state: EditorState, line: number): { depth: number; isCode: boolean } {
  const { from, text } = state.doc.line(line);
  const at = from + (text.length - text.trimStart().length);
  const tree = ensureSyntaxTree(state, Math.min(state.doc.length, state.doc.line(line).to + 1), 200) ?? syntaxTree(state);
  let depth = 0;
  let isCode = false;
  for (let node: SyntaxNode | null = tree.resolveInner(at, 1); node; node = node.parent) {
    if (node.name === "ListItem") depth++;
    if (node.name === "CodeBlock") isCode = true;
  }
  return { depth, isCode };
}

const continuedMarker = /\n[ \t]*(?:[-*+]|\d{1,9}[.)])[ \t]+(?:\[[ xX]\][ \t]+)?$/;

// When an edit on an item's first line moves the column its content starts at (a number growing
// from 9 to 10), the item's further lines indented at least that far move with it.
function markerWidthShifts(tr: Transaction, changes: readonly Change[]): { from: number; to?: number; insert?: string }[] {
  const old = tr.startState.doc;
  const shifts: { from: number; to?: number; insert?: string }[] = [];
  const touched = new Set<number>();
  for (const change of changes) for (let n = old.lineAt(change.fromA).number; n <= old.lineAt(change.toA).number; n++) touched.add(n);
  for (const change of changes) {
    const line = old.lineAt(change.fromA);
    if (change.text.includes("\n") || change.toA > line.to || !startsItem(tr.startState, line.number)) continue;
    const before = contentIndent(line.text);
    const after = contentIndent(tr.newDoc.lineAt(change.fromB).text);
    if (before === 0 || after === 0 || before === after) continue;
    const last = itemLastLine(tr.startState, line.number);
    for (let n = line.number + 1; n <= last; n++) {
      const text = old.line(n).text;
      const lead = /^ */.exec(text)![0].length;
      if (touched.has(n) || isBlankText(text) || lead < before) continue;
      const at = tr.changes.mapPos(old.line(n).from);
      shifts.push(
        after > before ? { from: at, insert: " ".repeat(after - before) } : { from: at, to: at + Math.min(lead, before - after) },
      );
    }
  }
  return shifts;
}

/// The list filters: spaces typed into a line's indentation that nest it deeper or make it code
/// are not taken; spaces after a continued marker go.
export const listIndentation = namedFilter("listIndentation", (tr): TransactionSpec | readonly TransactionSpec[] => {
  if (!tr.docChanged || isEvent(tr, "input.indent", "input.type.compose") || !isEvent(tr, "input", "delete", "format")) return tr;
  const changes = changesOf(tr);
  // Touching changes are read one by one here: a renumbered marker beside an inserted line.
  const widened = markerWidthShifts(tr, changesOf(tr, true));
  if (widened.length > 0) return [tr, { changes: widened, sequential: true }];
  if (changes.length !== 1) return tr;
  const [change] = changes;
  const old = tr.startState.doc;
  if (change.fromA === change.toA && /^[ \t]+$/.test(change.text)) {
    const line = old.lineAt(change.fromA);
    const lead = line.text.length - line.text.trimStart().length;
    if (change.fromA - line.from > lead || isBlankText(line.text)) return tr;
    const before = lineShape(tr.startState, line.number);
    const after = lineShape(tr.state, tr.state.doc.lineAt(change.fromB).number);
    if (after.depth > before.depth || (after.isCode && !before.isCode)) return {};
    return tr;
  }
  if (change.text.includes("\n") && continuedMarker.test(change.text) && !isEvent(tr, "input.paste", "input.drop", "delete")) {
    const rest = /^[ \t]+/.exec(tr.newDoc.sliceString(change.toB, Math.min(tr.newDoc.length, change.toB + 200)));
    if (rest) return [tr, { changes: { from: change.toB, to: change.toB + rest[0].length }, sequential: true }];
  }
  return tr;
});

// A fenced code block's line extents: the whole block and its content lines.
function fenceParts(state: EditorState, block: SyntaxNode): { from: number; to: number; contentFrom: number; contentTo: number } | null {
  const doc = state.doc;
  const open = doc.lineAt(block.from);
  const close = doc.lineAt(block.to);
  if (close.number - open.number < 2 || block.getChildren("CodeMark").length < 2) return null;
  return { from: open.from, to: close.to, contentFrom: doc.line(open.number + 1).from, contentTo: doc.line(close.number - 1).to };
}

// The start of the blank lines right before a position's line, and the end of those right after.
function blankBefore(state: EditorState, pos: number): number {
  let line = state.doc.lineAt(pos);
  while (line.number > 1 && isBlankText(state.doc.line(line.number - 1).text)) line = state.doc.line(line.number - 1);
  return line.number > 1 ? line.from - 1 : line.from;
}

function blankAfter(state: EditorState, pos: number): number {
  let line = state.doc.lineAt(pos);
  while (line.number < state.doc.lines && isBlankText(state.doc.line(line.number + 1).text)) line = state.doc.line(line.number + 1);
  return line.number < state.doc.lines ? line.to + 1 : line.to;
}

/// Typing over code fences: a selection over a whole code block and more takes the fences with
/// it; one reaching into a block only partly leaves its fences and the blank lines beside them.
export const typingOverFences = namedFilter("typingOverFences", (tr): TransactionSpec | readonly TransactionSpec[] => {
  if (!tr.docChanged || isEvent(tr, "input.type.compose") || !isEvent(tr, "input", "delete")) return tr;
  const start = tr.startState;
  if (start.selection.ranges.length > 1 || start.selection.main.empty) return tr;
  const changes = changesOf(tr);
  const { from, to } = start.selection.main;
  if (changes.length !== 1 || changes[0].fromA !== from || changes[0].toA !== to) return tr;
  const text = changes[0].text;
  const blocks: SyntaxNode[] = [];
  syntaxTree(start).iterate({
    from,
    to,
    enter: (ref) => {
      if (ref.name === "FencedCode") blocks.push(ref.node);
      return ref.name === "Document";
    },
  });
  let newFrom = from;
  let newTo = to;
  const pieces: { from: number; to: number; insert: string }[] = [];
  for (const block of blocks) {
    const parts = fenceParts(start, block);
    if (!parts) continue;
    const isWhole = from <= parts.contentFrom && to >= parts.contentTo && (from < parts.contentFrom || to > parts.contentTo);
    if (isWhole) {
      newFrom = Math.min(newFrom, parts.from);
      newTo = Math.max(newTo, parts.to);
    } else if (from < parts.contentFrom && to > parts.contentFrom && to <= parts.contentTo) {
      // Into the block from above: the text before it is replaced, the content up to the selection's end goes.
      pieces.push({ from, to: blankBefore(start, parts.from), insert: text }, { from: parts.contentFrom, to, insert: "" });
    } else if (from >= parts.contentFrom && from < parts.contentTo && to > parts.contentTo) {
      pieces.push({ from, to: parts.contentTo, insert: text }, { from: blankAfter(start, parts.to), to, insert: "" });
    }
  }
  if (pieces.length === 2 && pieces.every((piece) => piece.from <= piece.to)) {
    const set = start.changes(pieces);
    return rebuilt(tr, { changes: set, selection: EditorSelection.single(set.mapPos(pieces[0].from, -1) + text.length) });
  }
  if (newFrom === from && newTo === to) return tr;
  const set = start.changes({ from: newFrom, to: newTo, insert: text });
  return rebuilt(tr, { changes: set, selection: EditorSelection.single(newFrom + text.length) });
});
