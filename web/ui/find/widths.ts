// The find bar's widths: two fields that shrink together so the row never overflows, the row
// centred while replace is closed and growing to the right when it opens.

/// What the find bar measured, in px.
export type FindMeasures = {
  rem: number;
  rowWidth: number;
  /// The "replace" label's width.
  nameWidth: number;
  /// The query part without its field.
  findRest: number;
  /// The replace controls without their field.
  replaceRest: number;
  /// The row gaps, the replace check, the replace part's own gap and the done button.
  otherWidth: number;
};

/// The widths the bar lays itself out with.
export type FindWidths = { findField: number; replaceField: number; replaceGroup: number; start: number; doneMargin: number };

/// The widths for the measures, with replace open or closed.
export function findWidths(m: FindMeasures, isReplace: boolean): FindWidths {
  const s = 3 * m.rem;
  const c = 18 * m.rem;
  const l = 16 * m.rem;
  const overflow = Math.max(0, m.findRest + c + m.otherWidth + m.replaceRest + l - m.rowWidth);
  const shrinkable = c + l - 2 * s;
  const f = shrinkable > 0 ? Math.min(1, overflow / shrinkable) : 0;
  const openFind = c - f * (c - s);
  const closedFind = Math.max(s, Math.min(c, m.rowWidth - m.findRest - m.otherWidth - m.nameWidth));
  const replaceField = l - f * (l - s);
  const replaceGroup = m.replaceRest + replaceField;
  const closed = m.findRest + closedFind + m.otherWidth + m.nameWidth;
  const open = m.findRest + openFind + m.otherWidth + replaceGroup;
  const start = Math.max(0, Math.min((m.rowWidth - closed) / 2, m.rowWidth - open));
  const doneMargin = m.rowWidth - (isReplace ? open : closed) - 2 * start;
  return { findField: isReplace ? openFind : closedFind, replaceField, replaceGroup, start, doneMargin };
}

/// The count text's key and values for a search state, or null for no text.
export function countText(
  found: { count: number; current: number; isDone: boolean },
  hasQuery: boolean,
): { key: string; values?: Record<string, number> } | null {
  if (!hasQuery) return null;
  if (found.count === 0) return found.isDone ? { key: "find.none" } : null;
  if (found.current >= 0) return { key: "find.of", values: { current: found.current + 1, count: found.count } };
  return found.count === 1 ? { key: "find.one" } : { key: "find.count", values: { count: found.count } };
}
