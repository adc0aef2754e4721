// Where a transaction changed the text or its top-level parse, so that what is derived from the
// top-level blocks is read again only there.
import { syntaxTree } from "@codemirror/language";
import type { EditorState, Transaction } from "@codemirror/state";
import type { SyntaxNode } from "@lezer/common";

// The stretch of top-level blocks whose parse changed: from the first change until a node of the
// same name and mapped extent starts after the changes.
function reparsedStretch(tr: Transaction): { from: number; to: number } | null {
  let first = -1;
  let lastA = 0;
  let lastB = 0;
  tr.changes.iterChangedRanges((fromA, toA, fromB, toB) => {
    if (first < 0) first = fromB;
    lastA = toA;
    lastB = toB;
  });
  if (first < 0) return null;
  // The old nodes after the changes are walked along with the new ones, so the work stays
  // within the stretch that was parsed anew.
  let old: SyntaxNode | null = syntaxTree(tr.startState).topNode.childAfter(lastA);
  while (old && old.from < lastA) old = old.nextSibling;
  const top = syntaxTree(tr.state).topNode;
  let to = lastB;
  for (let node: SyntaxNode | null = top.childBefore(first) ?? top.firstChild; node; node = node.nextSibling) {
    if (node.from > lastB) {
      while (old && tr.changes.mapPos(old.from) < node.from) old = old.nextSibling;
      if (old && old.name === node.name && tr.changes.mapPos(old.from) === node.from && tr.changes.mapPos(old.to) === node.to) break;
    }
    to = Math.max(to, node.to);
  }
  return { from: first, to: Math.min(to, tr.newDoc.length) };
}

// When only the parse moved on, the top-level blocks that differ between the two trees: the
// result equals computing the whole document anew, without touching the stretches that kept
// their parse (so the view can skip comparing them).
function changedParse(before: EditorState, after: EditorState): { from: number; to: number } | null {
  const nodes = (state: EditorState) => {
    const list: SyntaxNode[] = [];
    for (let node = syntaxTree(state).topNode.firstChild; node; node = node.nextSibling) list.push(node);
    return list;
  };
  const a = nodes(before);
  const b = nodes(after);
  const same = (x: SyntaxNode, y: SyntaxNode) => x.name === y.name && x.from === y.from && x.to === y.to;
  let start = 0;
  while (start < a.length && start < b.length && same(a[start], b[start])) start++;
  let endA = a.length;
  let endB = b.length;
  while (endA > start && endB > start && same(a[endA - 1], b[endB - 1])) {
    endA--;
    endB--;
  }
  const lengthA = syntaxTree(before).length;
  const lengthB = syntaxTree(after).length;
  if (start === endA && start === endB && lengthA === lengthB) return null;
  const edge = (list: SyntaxNode[], i: number, side: "from" | "to", fallback: number) => (list[i] ? list[i][side] : fallback);
  const from = Math.min(edge(a, start, "from", lengthA), edge(b, start, "from", lengthB), lengthA, lengthB);
  const to = Math.max(edge(a, endA - 1, "to", 0), edge(b, endB - 1, "to", 0), lengthA === lengthB ? 0 : Math.max(lengthA, lengthB));
  return { from: Math.min(from, after.doc.length), to: Math.min(Math.max(from, to), after.doc.length) };
}

// Each transaction's stretches, found once for all that read them.
const found = new WeakMap<Transaction, readonly { from: number; to: number }[]>();

/// The stretches of the new document whose text or top-level blocks a transaction changed.
export function changedStretches(tr: Transaction): readonly { from: number; to: number }[] {
  let ranges = found.get(tr);
  if (!ranges) found.set(tr, (ranges = findStretches(tr)));
  return ranges;
}

function findStretches(tr: Transaction): { from: number; to: number }[] {
  const state = tr.state;
  const doc = state.doc;
  const ranges: { from: number; to: number }[] = [];
  if (syntaxTree(state) !== syntaxTree(tr.startState) && !tr.docChanged) {
    const stretch = changedParse(tr.startState, state);
    if (stretch) ranges.push(stretch);
  }
  if (tr.docChanged) {
    tr.changes.iterChangedRanges((_a, _b, fromB, toB) => ranges.push({ from: fromB, to: toB }));
    const stretch = reparsedStretch(tr);
    if (stretch) ranges.push(stretch);
    const oldEnd = tr.changes.mapPos(syntaxTree(tr.startState).length);
    const newEnd = syntaxTree(state).length;
    if (oldEnd !== newEnd) ranges.push({ from: Math.min(oldEnd, newEnd, doc.length), to: Math.min(Math.max(oldEnd, newEnd), doc.length) });
  }
  return ranges;
}

/// A stretch widened to whole top-level blocks and the block after them, which reads the one above
/// it (a settings comment above a heading or a picture).
export function aroundStretch(state: EditorState, range: { from: number; to: number }): { from: number; to: number } {
  const top = syntaxTree(state).topNode;
  const from = top.childBefore(range.from)?.from ?? 0;
  const at = top.childAfter(range.to);
  const after = at && at.from <= range.to ? at.nextSibling : at;
  return { from, to: after ? Math.max(after.to, range.to) : state.doc.length };
}
