// The pagination state: where pages begin, how much blank each page ends with, what is to be
// measured again, and the widgets drawn from it.
import { StateField, type EditorState, type Range, type Transaction } from "@codemirror/state";
import { Decoration, EditorView, type DecorationSet } from "@codemirror/view";
import { syntaxTree } from "@codemirror/language";
import { forceBreaks, moveBreaks, setBases, setFills, setPages, setRunning, type PagesRecord, type RunningRecord } from "./effects";
import { breakPoint, carryFills, snapStart } from "./breaks";
import { resolveRow } from "./running";
import { FirstHeaderWidget, PageBreakWidget, TableHeaderWidget, type Screen } from "./widgets";
import { tableAt } from "../tables/model";

/// The pagination state of an editor.
export interface Pagination {
  /// The current pages record; null while the page view is off.
  readonly pages: PagesRecord | null;
  readonly starts: readonly number[];
  readonly forced: readonly number[];
  /// Offsets forced before the last forced list and not any more.
  readonly unforced: readonly number[];
  /// One per page: the blank left at its bottom.
  readonly fills: readonly number[];
  /// One per page: the content height measured while it was clean and on screen, or null.
  readonly bases: readonly (number | null)[];
  readonly dirtyFrom: number | null;
  readonly dirty: readonly [number, number][];
  /// A newer record of the same shape, waiting for its fills.
  readonly pending: PagesRecord | null;
  readonly isHeld: boolean;
  readonly running: RunningRecord | null;
  readonly decorations: DecorationSet;
  readonly screen: Screen;
}

const initial = (): Pagination => ({
  pages: null,
  starts: [],
  forced: [],
  unforced: [],
  fills: [],
  bases: [],
  dirtyFrom: 0,
  dirty: [],
  pending: null,
  isHeld: false,
  running: null,
  decorations: Decoration.none,
  screen: { view: null },
});

const shapeText = (record: PagesRecord) => JSON.stringify([record.separator, record.sizes]);

/// Whether the page view draws pages.
export const isShown = (value: Pagination) => value.pages !== null && value.pages.separator !== "none";

function applyRecord(value: Pagination, record: PagesRecord | null): Pagination {
  const starts = record?.starts;
  return {
    ...value,
    pages: record,
    dirtyFrom: starts ? (record!.until ?? null) : 0,
    dirty: [],
    bases: [],
    fills: record?.fills ?? carryFills(value.fills, value.starts, starts ?? value.starts) ?? [],
    starts: starts ?? value.starts,
    forced: record?.forced ?? (starts ? [] : value.forced),
    unforced: [],
    pending: null,
    isHeld: false,
  };
}

function receive(value: Pagination, record: PagesRecord | null): Pagination {
  const pending = value.pending;
  if (record?.fills && pending && record.starts === pending.starts && record.sizes !== pending.sizes) return value;
  if (record?.starts && !record.fills && value.pages && value.fills.length > 0 && shapeText(record) === shapeText(value.pages))
    return { ...value, pending: record };
  return applyRecord(value, record);
}

/// Whether a page's extent is to be measured again.
export function isDirty(value: Pagination, from: number, to: number): boolean {
  if (value.dirtyFrom !== null && to >= value.dirtyFrom) return true;
  return value.dirty.some(([a, b]) => a <= to && b >= from);
}

/// Sorted ranges with overlapping or touching ones merged.
export function mergeRanges(ranges: readonly [number, number][]): [number, number][] {
  const sorted = [...ranges].sort((a, b) => a[0] - b[0] || a[1] - b[1]);
  const merged: [number, number][] = [];
  for (const [from, to] of sorted) {
    const last = merged[merged.length - 1];
    if (last && from <= last[1]) last[1] = Math.max(last[1], to);
    else merged.push([from, to]);
  }
  return merged;
}

function followEdits(value: Pagination, tr: Transaction): Pagination {
  if (value.pending) value = applyRecord(value, value.pending);
  if (!value.pages && value.starts.length === 0 && value.forced.length === 0) return value;
  const { changes, state } = tr;
  const starts = value.starts.map((start) => {
    const mapped = changes.mapPos(start, 1);
    return changes.touchesRange(start) ? snapStart(state, mapped) : mapped;
  });
  const changed: [number, number][] = [];
  changes.iterChangedRanges((_fromA, _toA, fromB, toB) => changed.push([fromB, toB]));
  return {
    ...value,
    starts,
    forced: value.forced.map((at) => changes.mapPos(at, 1)),
    unforced: value.unforced.map((at) => changes.mapPos(at, 1)),
    dirtyFrom: value.dirtyFrom === null ? null : changes.mapPos(value.dirtyFrom, -1),
    dirty: mergeRanges([
      ...value.dirty.map(([from, to]) => [changes.mapPos(from, -1), changes.mapPos(to, 1)] as [number, number]),
      ...changed,
    ]),
  };
}

function applyEffects(value: Pagination, tr: Transaction): Pagination {
  for (const effect of tr.effects) {
    if (effect.is(setPages)) value = receive(value, effect.value);
    else if (effect.is(forceBreaks)) {
      if (effect.value === null) value = { ...value, isHeld: true };
      else {
        const next = effect.value;
        const unforced = [...value.unforced, ...value.forced].filter((at) => !next.includes(at));
        value = { ...value, isHeld: false, unforced, forced: next };
      }
    } else if (effect.is(setRunning)) value = { ...value, running: effect.value };
    else if (effect.is(setFills)) value = { ...value, fills: effect.value };
    else if (effect.is(moveBreaks) || effect.is(setBases)) {
      const payload = effect.value;
      if (payload.doc !== tr.startState.doc || payload.pages !== value.pages) continue;
      if (effect.is(moveBreaks)) {
        const moved = effect.value;
        value = {
          ...value,
          starts: moved.starts ?? value.starts,
          fills: moved.fills ?? value.fills,
          dirty: moved.dirty ? mergeRanges([...value.dirty, moved.dirty]) : value.dirty,
        };
      }
      if (payload.bases) value = { ...value, bases: payload.bases };
    }
  }
  return value;
}

// Removes inline marks from a header cell's text.
const headerText = (text: string) => text.replace(/\*\*|__|~~|`|<\/?u>/gi, "");

/// The page starts that are drawn: ascending, after 0 and within the document.
export function keptStarts(starts: readonly number[], length: number): number[] {
  const kept: number[] = [];
  for (const start of starts) {
    if (start <= (kept[kept.length - 1] ?? 0) || start > length) continue;
    kept.push(start);
  }
  return kept;
}

/// The decorations of a pagination state.
export function buildDecorations(state: EditorState, value: Pagination): DecorationSet {
  const pages = value.pages;
  if (!pages || pages.separator === "none") return Decoration.none;
  const shape = { separator: pages.separator, sizes: pages.sizes };
  const starts = keptStarts(value.starts, state.doc.length);
  const count = starts.length + 1;
  const running = value.running;
  const distances = running?.distances ?? null;
  const ranges: Range<Decoration>[] = [];
  const firstHeader = resolveRow(running, "header", 1, count);
  if (firstHeader && running)
    ranges.push(
      Decoration.widget({
        widget: new FirstHeaderWidget(firstHeader, pages.sizes.top, running.distances.header),
        block: true,
        side: -3,
      }).range(0),
    );
  starts.forEach((start, i) => {
    const page = i + 1;
    const point = breakPoint(state, start);
    const widget = new PageBreakWidget(
      shape,
      value.fills[i] ?? 0,
      point.isInline,
      false,
      resolveRow(running, "footer", page, count),
      resolveRow(running, "header", page + 1, count),
      distances,
      value.screen,
    );
    ranges.push(Decoration.widget({ widget, block: !point.isInline, side: -2 }).range(point.at));
    if (point.isInline) return;
    const table = tableAt(state, point.at);
    if (!table) return;
    const index = table.rows.findIndex((row) => row.line.from === point.at);
    if (index <= 0 || index < table.headers) return;
    ranges.push(Decoration.line({ class: "cm-page-table-end" }).range(table.rows[index - 1].line.from));
    if (table.headers > 0) {
      const texts = table.rows[0].cells.map((cell) => headerText(cell.text));
      ranges.push(
        Decoration.widget({ widget: new TableHeaderWidget(table.rows[0].line.from, texts, point.at), block: true, side: -1 }).range(
          point.at,
        ),
      );
    }
  });
  const end = new PageBreakWidget(
    shape,
    value.fills[starts.length] ?? 0,
    false,
    true,
    resolveRow(running, "footer", count, count),
    null,
    distances,
    value.screen,
  );
  ranges.push(Decoration.widget({ widget: end, block: true, side: 1 }).range(state.doc.length));
  return Decoration.set(ranges, true);
}

/// The pagination state field.
export const paginationField = StateField.define<Pagination>({
  create: initial,
  update(old, tr) {
    let value = applyEffects(old, tr);
    if (tr.docChanged) value = followEdits(value, tr);
    const isSame =
      !tr.docChanged &&
      value.pages === old.pages &&
      value.starts === old.starts &&
      value.fills === old.fills &&
      value.running === old.running &&
      syntaxTree(tr.state) === syntaxTree(tr.startState);
    return isSame ? value : { ...value, decorations: buildDecorations(tr.state, value) };
  },
  provide: (field) => EditorView.decorations.from(field, (value) => value.decorations),
});

/// The pagination state of an editor state, or null without the page view's extensions.
export function paginationOf(state: EditorState): Pagination | null {
  return state.field(paginationField, false) ?? null;
}
