// One refinement step of the page measurer: at most one page start is moved, added or removed,
// so that the drawn pages come to agree with the paper over a few frames.
import { EditorSelection, type EditorState } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { syntaxTree } from "@codemirror/language";
import { breakPoint } from "./breaks";
import { isDirty, type Pagination } from "./state";
import { tableAt } from "../tables/model";

/// A page as measured: its extent, its content's top and bottom in document heights (screen px).
export interface PageBox {
  from: number;
  to: number;
  top: number;
  bottom: number;
  content: number;
  isOnScreen: boolean;
  isEndInline: boolean;
}

/// A refinement step's result: the new starts, fills (zoom-1 px), bases and the changed range.
export interface Step {
  starts: number[];
  fills: number[];
  bases: (number | null)[];
  dirty: [number, number];
}

const loneComment = /^\s*<!--.*-->\s*$/;
const isBlank = (text: string) => text.trim() === "";

// The nearest line above a line that is neither blank nor a lone comment line, or null.
function lineAbove(state: EditorState, number: number) {
  for (let n = number - 1; n >= 1; n--) {
    const line = state.doc.line(n);
    if (!isBlank(line.text) && !loneComment.test(line.text)) return line;
  }
  return null;
}

function isHeadingLine(state: EditorState, line: { from: number; to: number; text: string }): boolean {
  if (/^\s{0,3}#{1,6}(\s|$)/.test(line.text)) return true;
  for (
    let node: { name: string; parent: unknown } | null = syntaxTree(state).resolveInner(line.to, -1);
    node;
    node = node.parent as typeof node
  )
    if (node.name === "SetextHeading1" || node.name === "SetextHeading2") return true;
  return false;
}

// The table rows before the first body row (the header and delimiter), as line starts.
function headerRowsOf(
  state: EditorState,
  offset: number,
): { table: NonNullable<ReturnType<typeof tableAt>>; isHeader: boolean; isFirstBody: boolean } | null {
  const table = tableAt(state, offset);
  if (!table) return null;
  const line = state.doc.lineAt(offset);
  const index = table.rows.findIndex((row) => row.line.from === line.from);
  const isDelimiter = table.delimiter?.from === line.from;
  return {
    table,
    isHeader: isDelimiter || (index >= 0 && index < table.headers),
    isFirstBody: isDelimiter || (index === table.headers && index >= 0),
  };
}

/// The start a page may really begin at near an offset: a table's first body row gives the
/// table's start, and a heading above is taken along; the offset stays when that is not after `minimum`.
export function pullBack(state: EditorState, offset: number, minimum: number): number {
  const point = breakPoint(state, offset);
  if (point.isInline) return offset;
  let at = point.at;
  const rows = headerRowsOf(state, at);
  if (rows?.isFirstBody) at = rows.table.from;
  for (;;) {
    const above = lineAbove(state, state.doc.lineAt(at).number);
    if (!above || !isHeadingLine(state, above)) break;
    at = above.from;
  }
  return at > minimum ? at : offset;
}

/// Whether a page starting at an offset would leave a heading (or a table's header rows) at the end of the page before.
export function strandsHeading(state: EditorState, offset: number): boolean {
  const point = breakPoint(state, offset);
  if (point.isInline) return false;
  if (headerRowsOf(state, point.at)?.isHeader && tableAt(state, point.at)!.from !== point.at) return true;
  const above = lineAbove(state, state.doc.lineAt(point.at).number);
  return above !== null && isHeadingLine(state, above);
}

/// What a refinement step reads from the screen, in document heights (screen px).
export interface Geometry {
  /// The view's vertical scale.
  scale: number;
  /// The heights of the drawn range.
  shown: { top: number; bottom: number };
  defaultLineHeight: number;
  /// Where the break of an offset would be drawn, or null when it has no place on screen.
  breakTop(offset: number): number | null;
  /// The start of the screen line at a height.
  visualLineAt(height: number): number | null;
  /// The end of the screen line holding an offset, or null when it is not drawn.
  lineEndAt(offset: number): number | null;
}

/// The geometry of an editor view.
export function viewGeometry(view: EditorView): Geometry {
  const state = view.state;
  const documentTop = view.documentTop;
  return {
    scale: view.scaleY || 1,
    shown: { top: view.lineBlockAt(view.viewport.from).top, bottom: view.lineBlockAt(view.viewport.to).bottom },
    defaultLineHeight: view.defaultLineHeight,
    breakTop(offset) {
      const point = breakPoint(state, offset);
      if (!point.isInline) return view.lineBlockAt(point.at).top;
      const rect = view.coordsAtPos(offset, 1);
      return rect ? rect.top - documentTop : null;
    },
    visualLineAt(height) {
      const content = view.contentDOM.getBoundingClientRect();
      const padding = parseFloat(getComputedStyle(view.contentDOM).paddingLeft) || 0;
      const pos = view.posAtCoords({ x: content.left + padding * view.scaleX + 1, y: documentTop + height }, false);
      return view.moveToLineBoundary(EditorSelection.cursor(pos), false, true).head;
    },
    lineEndAt(offset) {
      if (!view.coordsAtPos(offset, 1)) return null;
      return view.moveToLineBoundary(EditorSelection.cursor(offset), true, true).head;
    },
  };
}

/// One refinement step, or null when nothing is to change.
export function refine(
  state: EditorState,
  geometry: Geometry,
  value: Pagination,
  starts: readonly number[],
  boxes: readonly PageBox[],
  fills: readonly number[],
  bases: readonly (number | null)[],
): Step | null {
  const pages = value.pages;
  if (!pages || value.isHeld) return null;
  const isAnyDirty = value.dirtyFrom !== null || value.dirty.length > 0;
  if (!isAnyDirty && value.forced.length === 0 && value.unforced.length === 0) return null;
  if (!boxes.some((box) => box.isOnScreen)) return null;
  const doc = state.doc;
  const { scale, shown, breakTop, visualLineAt } = geometry;
  const P = pages.sizes.page * scale;
  const isOnScreen = (height: number) => height >= shown.top && height <= shown.bottom;
  const forced = new Set(value.forced);
  const zoomed = (n: number) => Math.max(0, Math.round(n / scale));
  const result = (nextStarts: number[], nextFills: number[], around: number, dirty: [number, number], delta: number): Step => {
    const nextBases = [...bases];
    if (delta > 0) nextBases.splice(around + 1, 0, null);
    if (delta < 0) nextBases.splice(around + 1, 1);
    for (const k of [around, around + 1]) if (k < nextBases.length) nextBases[k] = null;
    return {
      starts: nextStarts,
      fills: nextFills.map((fill) => Math.max(0, Math.round(fill))),
      bases: nextBases.slice(0, nextStarts.length + 1),
      dirty,
    };
  };
  const sameBreak = (a: number, b: number) => breakPoint(state, a).at === breakPoint(state, b).at;
  const pageOf = (offset: number) => {
    let k = 0;
    while (k < starts.length && starts[k] <= offset) k++;
    return k;
  };
  const endOf = (k: number) => (k < starts.length ? starts[k] : doc.length);
  // The screen line one page below a content top, past the break box in the way, pulled back
  // not before `minimum`; null when it is off screen or not strictly between `after` and `before`.
  const pageBelow = (top: number, breakBox: { top: number; bottom: number } | null, minimum: number, after: number, before: number) => {
    let height = top + P;
    if (breakBox && height > breakBox.top) height += breakBox.bottom - breakBox.top;
    if (!isOnScreen(height)) return null;
    const line = visualLineAt(height);
    if (line === null) return null;
    const at = pullBack(state, line, minimum);
    const atTop = breakTop(at);
    return at > after && at < before && atTop !== null ? { at, top: atTop } : null;
  };
  // Page k's end break, as the bottom of page k's content and the top of page k + 1's.
  const breakBoxAt = (k: number) => (boxes[k + 1] ? { top: boxes[k].bottom, bottom: boxes[k + 1].top } : null);

  // Forced breaks become page starts.
  for (const at of value.forced) {
    if (at <= 0 || at > doc.length || starts.some((start) => sameBreak(start, at))) continue;
    const top = breakTop(at);
    if (top === null || !isOnScreen(top)) continue;
    const u = pageOf(at);
    const below = Math.max(0, boxes[u].top + boxes[u].content - top);
    const next = boxes[u + 1];
    const nextStarts = [...starts];
    const nextFills = [...fills];
    nextFills[u] = fills[u] + below / scale;
    const dirty: [number, number] = [Math.max(0, at - 1), Math.max(0, at - 1)];
    if (!next || forced.has(starts[u]) || !isOnScreen(next.top)) {
      nextStarts.splice(u, 0, at);
      nextFills.splice(u + 1, 0, (P - below) / scale);
      return result(nextStarts, nextFills, u, dirty, 1);
    }
    if (below + next.content <= P + 1) {
      nextStarts[u] = at;
      nextFills[u + 1] = (P - (below + next.content)) / scale;
      return result(nextStarts, nextFills, u, dirty, 0);
    }
    // The new page takes the next page's first lines, up to one page below the forced break.
    const moved = pageBelow(top, breakBoxAt(u), at, starts[u], endOf(u + 1));
    if (!moved) continue;
    const content = moved.top - next.top;
    nextStarts.splice(u, 1, at, moved.at);
    nextFills.splice(u + 1, 0, (P - (below + content)) / scale);
    nextFills[u + 2] = fills[u + 1] + content / scale;
    return result(nextStarts, nextFills, u, dirty, 1);
  }

  // Formerly forced breaks go when the two pages fit on one, else move down to fill their page.
  for (const at of value.unforced) {
    const k = starts.findIndex((start) => !forced.has(start) && sameBreak(start, at));
    if (k < 0 || !isOnScreen(boxes[k].bottom) || !isOnScreen(boxes[k + 1].top)) continue;
    const together = boxes[k].content + boxes[k + 1].content;
    const nextStarts = [...starts];
    const nextFills = [...fills];
    if (together <= P + 1) {
      nextStarts.splice(k, 1);
      nextFills.splice(k, 2, (P - together) / scale);
      return result(nextStarts, nextFills, k, [boxes[k].from, boxes[k + 1].to], -1);
    }
    const moved = pageBelow(boxes[k].top, breakBoxAt(k), k === 0 ? 0 : starts[k - 1], starts[k], endOf(k + 1));
    if (!moved) continue;
    const content = moved.top - boxes[k + 1].top;
    nextStarts[k] = moved.at;
    nextFills[k] = fills[k] - content / scale;
    nextFills[k + 1] = fills[k + 1] + content / scale;
    return result(nextStarts, nextFills, k, [boxes[k].from, moved.at], 0);
  }
  // Dirty pages that overflow give up their last lines; those with room take the next page's first.
  for (let k = 0; k < boxes.length; k++) {
    const box = boxes[k];
    if (!box.isOnScreen || !isDirty(value, box.from, box.to)) continue;
    const base = bases[k];
    const limit = Math.max(P, (base ?? 0) * scale);
    if (box.content > limit + 1) {
      const height = box.top + limit;
      if (!isOnScreen(height)) continue;
      const line = visualLineAt(height);
      if (line === null) continue;
      const at = pullBack(state, line, box.from);
      const top = breakTop(at);
      if (at <= box.from || at >= box.to || top === null) continue;
      const moved = Math.max(0, box.bottom - top);
      const nextStarts = [...starts];
      const nextFills = [...fills];
      nextFills[k] = zoomed(P - (box.content - moved));
      if (k < starts.length && !forced.has(starts[k])) {
        nextStarts[k] = at;
        nextFills[k + 1] = Math.max(0, fills[k + 1] - moved / scale);
        return result(nextStarts, nextFills, k, [at, box.to], 0);
      }
      nextStarts.splice(k, 0, at);
      nextFills.splice(k + 1, 0, zoomed(P - moved));
      return result(nextStarts, nextFills, k, [at, box.to], 1);
    }
    if (k >= starts.length || forced.has(starts[k])) continue;
    const next = boxes[k + 1];
    if (!isOnScreen(next.top)) continue;
    const unitEnd = firstUnitEnd(state, geometry, starts[k], next.to);
    if (unitEnd === null) continue;
    const isWhole = unitEnd >= next.to;
    const endTop = isWhole ? null : breakTop(unitEnd);
    if (!isWhole && endTop === null) continue;
    const unit = isWhole ? next.content : endTop! - next.top;
    const room = (base !== null && base !== undefined && P - base * scale >= unit ? base * scale : P) - box.content;
    if (unit < geometry.defaultLineHeight / 2 || room < unit + 1 || (!isWhole && strandsHeading(state, unitEnd))) continue;
    const nextStarts = [...starts];
    const nextFills = [...fills];
    if (isWhole) {
      nextStarts.splice(k, 1);
      nextFills.splice(k, 2, zoomed(P - box.content - next.content));
      return result(nextStarts, nextFills, k, [box.from, next.to], -1);
    }
    nextStarts[k] = unitEnd;
    nextFills[k] = Math.max(0, fills[k] - unit / scale);
    nextFills[k + 1] = fills[k + 1] + unit / scale;
    return result(nextStarts, nextFills, k, [box.from, unitEnd], 0);
  }
  return null;
}

// Where the first unit of a page starting at `start` ends: its first screen line (a table row
// whole), passing blank lines; `end` when the unit is the whole page.
function firstUnitEnd(state: EditorState, geometry: Geometry, start: number, end: number): number | null {
  const doc = state.doc;
  const line = doc.lineAt(start);
  let after: number;
  if (tableAt(state, start) && line.text.includes("|")) after = line.to + 1;
  else {
    const lineEnd = geometry.lineEndAt(start);
    if (lineEnd === null) return null;
    after = lineEnd >= line.to ? line.to + 1 : lineEnd;
  }
  if (after > doc.length) return end;
  // The next line with content begins the next unit.
  let next = doc.lineAt(after);
  if (after === next.from) while (isBlank(next.text) && next.number < doc.lines && next.to < end) next = doc.line(next.number + 1);
  const at = after === doc.lineAt(after).from ? next.from : after;
  const rows = headerRowsOf(state, at);
  if (rows?.isHeader) {
    const body = rows.table.rows[rows.table.headers];
    return Math.min(end, body ? body.line.from : rows.table.to + 1);
  }
  return at >= end ? end : at;
}
