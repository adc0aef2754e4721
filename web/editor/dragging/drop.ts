// Where a drag can drop and what a drop changes: the slots are the places the keyboard move
// reaches, step by step, and a drop is the repeated keyboard move written as a per-line diff.
import { ChangeSet, EditorSelection, type EditorState } from "@codemirror/state";
import { blockMoveAt, isMove, type DragSource } from "../moves/moves";

/// The most moves simulated per direction.
export const mostSlots = 500;

/// One place a dragged block can go: the state after the moves and the dragged lines' first line there.
export interface Slot {
  state: EditorState;
  line: number;
}

/// The slots of one drag, worked out as far as they are asked for.
export class Slots {
  readonly up: Slot[] = [];
  readonly down: Slot[] = [];
  #ended = { up: false, down: false };

  constructor(
    readonly start: EditorState,
    readonly source: DragSource,
  ) {}

  /// The state the moves start from: the selection kept when it lies in the dragged lines (it
  /// goes along with them), else the caret where the keyboard move takes the source.
  get origin(): EditorState {
    const { doc, selection } = this.start;
    const { from, to } = selection.main;
    const [first, last] = [doc.lineAt(from).number, doc.lineAt(to).number];
    if (selection.ranges.length === 1 && first >= this.source.first && last <= this.source.last) return this.start;
    return this.start.update({ selection: EditorSelection.cursor(this.source.caret) }).state;
  }

  /// The slot `n` places away (negative upwards), or null when the moves do not reach it.
  at(n: number): Slot | null {
    if (n === 0) return { state: this.origin, line: this.source.first };
    const side = n < 0 ? "up" : "down";
    const list = this[side];
    const want = Math.min(Math.abs(n), mostSlots);
    while (list.length < want && !this.#ended[side]) {
      const from = list[list.length - 1]?.state ?? this.origin;
      const move = blockMoveAt(from, n < 0 ? -1 : 1);
      if (!isMove(move)) {
        this.#ended[side] = true;
        break;
      }
      list.push({ state: from.update({ changes: move.changes, selection: move.selection }).state, line: move.line });
    }
    return Math.abs(n) <= list.length ? list[Math.abs(n) - 1] : null;
  }
}

/// The change from one text to another, line by line: lines whose text stays are not replaced.
export function lineDiff(state: EditorState, next: string): ChangeSet {
  const doc = state.doc;
  const old = doc.toString().split(state.lineBreak);
  const now = next.split(state.lineBreak);
  let head = 0;
  while (head < old.length && head < now.length && old[head] === now[head]) head++;
  let tail = 0;
  while (tail < old.length - head && tail < now.length - head && old[old.length - 1 - tail] === now[now.length - 1 - tail]) tail++;
  const a = old.slice(head, old.length - tail);
  const b = now.slice(head, now.length - tail);
  // A longest common run of lines in the changed middle, kept in place (moves are line permutations).
  const lcs: number[][] = Array.from({ length: a.length + 1 }, () => new Array<number>(b.length + 1).fill(0));
  for (let i = a.length - 1; i >= 0; i--)
    for (let j = b.length - 1; j >= 0; j--) lcs[i][j] = a[i] === b[j] ? lcs[i + 1][j + 1] + 1 : Math.max(lcs[i + 1][j], lcs[i][j + 1]);
  const changes: { from: number; to: number; insert: string }[] = [];
  const lineFrom = (n: number) => (n < doc.lines ? doc.line(n + 1).from : doc.length);
  let i = 0;
  let j = 0;
  let pending: { i: number; j: number } | null = null;
  const flush = () => {
    if (!pending) return;
    // Replaced lines from old line pending.i to i, by new lines pending.j to j, with their line breaks.
    const from = lineFrom(head + pending.i);
    const to = lineFrom(head + i);
    const text = b
      .slice(pending.j, j)
      .map((l) => l + state.lineBreak)
      .join("");
    if (to === doc.length && from <= to && head + i >= old.length) {
      // The last lines of the document have no line break after them.
      const start = from > 0 && text === "" ? from - 1 : from;
      changes.push({ from: start, to, insert: text === "" ? "" : text.slice(0, -state.lineBreak.length) });
    } else changes.push({ from, to, insert: text });
    pending = null;
  };
  while (i < a.length || j < b.length) {
    if (i < a.length && j < b.length && a[i] === b[j] && lcs[i][j] === lcs[i + 1][j + 1] + 1) {
      flush();
      i++;
      j++;
    } else {
      pending ??= { i, j };
      if (j < b.length && (i >= a.length || lcs[i][j + 1] >= lcs[i + 1][j])) j++;
      else i++;
    }
  }
  flush();
  const set = ChangeSet.of(changes, doc.length, state.lineBreak);
  // A change that does not give the text exactly (line breaks at the document's end) falls back to one replacement.
  if (set.apply(doc).toString() !== next) return ChangeSet.of({ from: 0, to: doc.length, insert: next }, doc.length, state.lineBreak);
  return set;
}

/// The drop of a source at slot `n`: its change and selection, or null when nothing changes.
export function dropAt(slots: Slots, n: number): { changes: ChangeSet; selection: EditorSelection; line: number } | null {
  if (n === 0) return null;
  const slot = slots.at(n);
  if (!slot) return null;
  const changes = lineDiff(slots.start, slot.state.doc.toString());
  if (changes.empty) return null;
  return { changes, selection: slot.state.selection, line: slot.line };
}
