// The outline's edits of the document: where a dragged section may go and at which level, the
// move itself, renames and re-levelling.
import { ChangeSet, EditorSelection, type ChangeSpec, type EditorState, type TransactionSpec } from "@codemirror/state";
import { isolateHistory } from "@codemirror/commands";
import { outlineChange } from "../focus/focus";
import { userEvents } from "../core/tags";
import { headingAt, headingText, sectionLast, sectionRange, type OutlineEntry } from "./entries";
import { blocksMoveTo, type Slide } from "../moves";

/// Where a dragged entry goes: before or after the target's section, or onto the target (as its
/// first sub-section).
export type DropTarget = { index: number; position: "before" | "after" | "onto" };

/// The level the moved entry `moved` takes at a target, or null when the drop is refused.
export function dropLevel(entries: readonly OutlineEntry[], moved: number, target: DropTarget): number | null {
  const last = sectionLast(entries, moved);
  const to = entries[target.index];
  if (!entries[moved] || !to) return null;
  if (target.index > moved && target.index <= last) return null;
  let level = to.level;
  if (target.position === "onto") {
    const next = entries[target.index + 1];
    level = next && next.level > to.level && target.index + 1 !== moved ? next.level : to.level + 1;
  }
  let deepest = 0;
  for (let i = moved; i <= last; i++) deepest = Math.max(deepest, entries[i].level - entries[moved].level);
  return level < 1 || level + deepest > 6 ? null : level;
}

/// The changes that give the heading at a position a new level (ATX marks; a setext heading
/// becomes an ATX one).
export function levelChanges(state: EditorState, pos: number, level: number): ChangeSpec[] {
  const node = headingAt(state, pos);
  const text = headingText(state, pos);
  if (!node || !text) return [];
  const marks = "#".repeat(level);
  if (node.name.startsWith("ATX")) {
    const line = state.doc.lineAt(node.from);
    const open = /^ {0,3}#+/.exec(line.text)?.[0] ?? "";
    return [{ from: line.from, to: line.from + open.length, insert: marks }];
  }
  const first = state.doc.lineAt(node.from);
  const last = state.doc.lineAt(node.to);
  return [{ from: first.from, to: last.to, insert: `${marks} ${state.doc.sliceString(text.from, text.to)}` }];
}

// Where a target position puts the moved section.
function destination(state: EditorState, entries: readonly OutlineEntry[], target: DropTarget): number {
  const range = sectionRange(state, entries, target.index);
  if (target.position === "before") return range.from;
  if (target.position === "after") return range.end;
  const next = entries[target.index + 1];
  return next && next.level > entries[target.index].level ? next.block : range.end;
}

/// The transaction that moves entry `moved`'s section to a target, shifting its headings' levels:
/// one step tagged "move.block"; null when refused.
export function moveSection(
  state: EditorState,
  entries: readonly OutlineEntry[],
  moved: number,
  target: DropTarget,
): (TransactionSpec & { slide: Slide | null }) | null {
  const level = dropLevel(entries, moved, target);
  if (level === null) return null;
  const shift = level - entries[moved].level;
  const range = sectionRange(state, entries, moved);
  const relevel: ChangeSpec[] = [];
  for (let i = moved; i <= sectionLast(entries, moved) && shift !== 0; i++) {
    relevel.push(...levelChanges(state, entries[i].from, entries[i].level + shift));
  }
  const first = ChangeSet.of(relevel, state.doc.length);
  const at = destination(state, entries, target);
  const releveled = state.update({ changes: first }).state;
  const piece = { from: first.mapPos(range.from, -1), end: first.mapPos(range.end, 1) };
  const move = blocksMoveTo(releveled, piece, first.mapPos(at, at === range.end ? 1 : -1));
  if (!move && shift === 0) return null;
  const changes = move ? first.compose(move.changes) : first;
  const after = state.update({ changes }).state;
  // The caret goes with the moved heading.
  const headingFrom = first.mapPos(entries[moved].from, -1);
  const head = move ? after.doc.line(move.line).from + (headingFrom - piece.from) : headingFrom;
  const text = headingText(after, head);
  return {
    changes,
    selection: EditorSelection.cursor(text ? text.from : head),
    userEvent: userEvents.moveBlock,
    // An undo step of its own, never joined with the move before it.
    annotations: [outlineChange.of(true), isolateHistory.of("full")],
    slide: move?.slide ?? null,
  };
}

/// The changes that replace a heading's text; null when it stays the same or would be empty.
export function renameChanges(state: EditorState, pos: number, text: string): ChangeSpec | null {
  const range = headingText(state, pos);
  const next = text.replace(/\s+/g, " ").trim();
  if (!range || next === "" || state.doc.sliceString(range.from, range.to) === next) return null;
  return { from: range.from, to: range.to, insert: next };
}

/// The transaction that gives entry `index` a new level, tagged "format.heading".
export function setLevelSpec(state: EditorState, entry: OutlineEntry, level: number): TransactionSpec | null {
  if (level < 1 || level > 6 || level === entry.level) return null;
  const changes = levelChanges(state, entry.from, level);
  return changes.length ? { changes, userEvent: userEvents.formatHeading, annotations: isolateHistory.of("full") } : null;
}
