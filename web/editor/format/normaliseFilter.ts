// The filter that normalises marks after deletions, drops and typing over a selection in the
// formatted view.
import { EditorSelection, type Transaction } from "@codemirror/state";
import { namedFilter } from "../core/filters";
import { isEvent, rebuilt } from "../core/tags";
import { normalise, type NormaliseEdit, type Place } from "./normalise";
import { setPending } from "./pending";

// Whether the filter looks at a transaction at all.
function isNormalised(tr: Transaction): boolean {
  if (!tr.docChanged || isEvent(tr, "input.type.compose") || tr.startState.selection.ranges.length > 1) return false;
  let count = 0;
  let inserts = false;
  let first: { from: number; to: number } | null = null;
  tr.changes.iterChanges((fromA, toA, _fromB, _toB, inserted) => {
    count++;
    if (inserted.length > 0) inserts = true;
    first ??= { from: fromA, to: toA };
  });
  if (isEvent(tr, "delete")) return !inserts;
  if (isEvent(tr, "move.drop")) return count <= 2;
  if (isEvent(tr, "input")) {
    const main = tr.startState.selection.main;
    const replaced = first as { from: number; to: number } | null;
    return count === 1 && !main.empty && replaced !== null && replaced.from === main.from && replaced.to === main.to;
  }
  return false;
}

/// Mark normalisation as a transaction filter.
export const markNormaliser = namedFilter("markNormalisation", (tr) => {
  if (!isNormalised(tr)) return tr;
  const edits: NormaliseEdit[] = [];
  const starts: number[] = [];
  tr.changes.iterChanges((fromA, toA, fromB, toB, inserted) => {
    edits.push({ from: fromA, to: toA, insert: inserted.toString() });
    starts.push(fromB);
    void toB;
  });
  const back = tr.changes.invert(tr.startState.doc);
  const placeOf = (pos: number): Place => {
    const index = edits.findIndex((edit, i) => pos >= starts[i] && pos <= starts[i] + edit.insert.length);
    return index >= 0 ? { edit: index, offset: pos - starts[index] } : { pos: back.mapPos(pos) };
  };
  const selection = tr.selection?.main ?? tr.startState.selection.main.map(tr.changes);
  const result = normalise(tr.startState, edits, placeOf(selection.anchor), placeOf(selection.head));
  if (!result) return tr;
  // The shortest change: common text at both ends trimmed.
  const old = tr.startState.doc.sliceString(result.from, result.to);
  let head = 0;
  while (head < old.length && head < result.insert.length && old[head] === result.insert[head]) head++;
  let tail = 0;
  while (
    tail < old.length - head &&
    tail < result.insert.length - head &&
    old[old.length - 1 - tail] === result.insert[result.insert.length - 1 - tail]
  )
    tail++;
  const change = { from: result.from + head, to: result.to - tail, insert: result.insert.slice(head, result.insert.length - tail) };
  const changes = tr.startState.changes(change);
  const isSameText = changes.apply(tr.startState.doc).eq(tr.newDoc);
  const next = EditorSelection.single(result.anchor, result.head);
  if (isSameText && !result.pending && tr.newSelection.eq(next)) return tr;
  const spec = rebuilt(tr, { changes, selection: next });
  return { ...spec, effects: [...[spec.effects ?? []].flat(), setPending.of(result.pending)] };
});
