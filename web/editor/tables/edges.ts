// Typing or deleting over a selection that crosses a table's edge: every row that stays keeps its
// cells, covered rows go, and the typed text lands in the cell where the selection began.
import { syntaxTree } from "@codemirror/language";
import {
  EditorSelection,
  EditorState,
  Transaction,
  type ChangeSet,
  type ChangeSpec,
  type Extension,
  type SelectionRange,
} from "@codemirror/state";
import { isEvent } from "../core/tags";
import { gridOf, writeGrid, type Grid } from "./grid";
import { cellAt, cellSpan, selectedRows, tableOf, writeLooks, type Table } from "./model";

/// Text as it may stand in a cell: line breaks as `<br>` (trailing ones dropped), pipes escaped, tabs as spaces.
export function escapeForCell(text: string): string {
  return text
    .replace(/(?:\r\n?|\n)+$/, "")
    .replace(/\r\n?|\n/g, "<br>")
    .replace(/(^|[^\\])((?:\\\\)*)\|/g, "$1$2\\|")
    .replace(/\t/g, " ");
}

function tablesIn(state: EditorState, from: number, to: number): Table[] {
  const out: Table[] = [];
  syntaxTree(state).iterate({
    from,
    to,
    enter: (node) => {
      if (node.name !== "Table") return;
      out.push(tableOf(state, node.node));
      return false;
    },
  });
  return out.filter((t) => t.to >= from && t.from <= to);
}

// The end of the last non-blank line before a position, or the position when none lies between.
function lastTextEndBefore(state: EditorState, pos: number, floor: number): number {
  for (let n = state.doc.lineAt(pos).number - 1; n >= 1; n--) {
    const line = state.doc.line(n);
    if (line.to < floor) return floor;
    if (line.text.trim() !== "") return Math.max(line.to, floor);
  }
  return floor;
}

// The start of the first non-blank line after a position, or the ceiling.
function firstTextStartAfter(state: EditorState, pos: number, ceiling: number): number {
  for (let n = state.doc.lineAt(pos).number + 1; n <= state.doc.lines; n++) {
    const line = state.doc.line(n);
    if (line.from > ceiling) return ceiling;
    if (line.text.trim() !== "") return Math.min(line.from, ceiling);
  }
  return ceiling;
}

// A cell's text without the selected part.
function cutCell(state: EditorState, span: { start: number; end: number }, from: number, to: number): string {
  const doc = state.doc;
  const a = Math.max(span.start, Math.min(from, span.end));
  const b = Math.min(span.end, Math.max(to, span.start));
  return (doc.sliceString(span.start, a) + doc.sliceString(b, span.end)).trim();
}

// The block after a top-level table that a selection from its last row may end in.
function followingBlock(state: EditorState, table: Table, to: number): { from: number; to: number; text: string } | null {
  const next = table.node.nextSibling;
  if (!next || !table.node.parent?.type.isTop || to < next.from || to > next.to) return null;
  if (next.name !== "Paragraph" && !/^ATXHeading/.test(next.name)) return null;
  let text = state.doc.sliceString(to, next.to);
  if (next.name !== "Paragraph") {
    const mark = next.getChild("HeaderMark");
    if (mark && to < mark.to) text = state.doc.sliceString(mark.to, next.to);
    text = text.replace(/[ \t]+#+[ \t]*$/, "").replace(/^[ \t]+/, "");
  }
  return { from: next.from, to: next.to, text };
}

/// The change and caret of typing `typed` over [from, to] when that crosses one table's edge, or null.
export function crossEdgeEdit(
  state: EditorState,
  from: number,
  to: number,
  typed: string,
): { changes: ChangeSet; selection: SelectionRange } | null {
  const tables = tablesIn(state, from, to);
  if (tables.length !== 1) return null;
  const table = tables[0];
  const isFromIn = from >= table.from && from <= table.to;
  const isToIn = to >= table.from && to <= table.to;
  if (!isFromIn && !isToIn) return null;
  const startAt = isFromIn ? cellAt(table, from) : null;
  const doc = state.doc;
  if (isFromIn && isToIn) {
    const endAt = cellAt(table, to);
    if (startAt && endAt && startAt.row === endAt.row && startAt.column === endAt.column) return null;
  }
  if (isFromIn && !startAt) return null;
  const grid: Grid = gridOf(table);
  const covered = selectedRows(state, table, from, to);
  const cellText = escapeForCell(typed);
  let start: { row: number; column: number; offset: number } | null = null as { row: number; column: number; offset: number } | null;
  const changes: ChangeSpec[] = [];
  let tableTo = table.to;
  table.rows.forEach((row, r) => {
    if (covered[r] || row.line.to < from || row.line.from > to) return;
    row.cells.forEach((cell, c) => {
      const span = cellSpan(doc, cell);
      grid.cells[r][c] = cutCell(state, span, from, to);
      if (startAt && startAt.row === r && startAt.column === c) {
        const before = doc.sliceString(span.start, Math.max(span.start, Math.min(from, span.end))).replace(/^[ \t]+/, "");
        const block = !isToIn && r === table.rows.length - 1 ? followingBlock(state, table, to) : null;
        grid.cells[r][c] = before + cellText + (block ? escapeForCell(block.text) : "");
        start = { row: r, column: c, offset: before.length + cellText.length };
        if (block) tableTo = block.to;
      }
    });
  });
  const keep = covered.map((isCovered) => !isCovered);
  const paragraph = typed !== "" && isFromIn && !start ? typed : null;
  const firstKept = keep.indexOf(true);
  const lastKept = keep.lastIndexOf(true);
  // Rows that go are cut out of the grid; a gap between kept rows splits the table.
  const parts: Grid[] = [];
  let current: Grid | null = null;
  let paragraphAt = -1;
  grid.cells.forEach((cells, r) => {
    if (!keep[r]) {
      if (current && paragraphAt < 0 && r > firstKept && r < lastKept) {
        parts.push(current);
        current = null;
        paragraphAt = parts.length;
      }
      return;
    }
    if (!current)
      current = {
        cells: [],
        headers: parts.length === 0 ? Math.min(grid.headers, r < grid.headers ? grid.headers - r : 0) : 0,
        columns: grid.columns,
        rowLooks: [],
      };
    current.cells.push(cells);
    current.rowLooks.push(grid.rowLooks[r]);
  });
  if (current) parts.push(current);
  const lineBreak = state.lineBreak || "\n";
  const gap = lineBreak + lineBreak;
  const written = parts.map((part) => writeGrid(part, table.prefix, lineBreak));
  let text = "";
  let caretOffset = -1;
  let paragraphOffset = -1;
  const atStart = paragraph !== null && firstKept !== 0 && (paragraphAt < 0 || firstKept < 0);
  if (atStart) {
    text += paragraph + (parts.length ? gap : "");
    paragraphOffset = paragraph.length;
  }
  written.forEach((part, i) => {
    if (i > 0) {
      text += gap;
      if (paragraph !== null && i === paragraphAt) {
        text += paragraph + gap;
        paragraphOffset = text.length - gap.length;
      }
    }
    const at = start ? parts[i].cells.indexOf(grid.cells[start.row]) : -1;
    if (start && at >= 0) caretOffset = text.length + part.starts[at][start.column] + start.offset;
    text += part.text;
  });
  if (paragraph !== null && !atStart && paragraphAt < 0) {
    text += (parts.length ? gap : "") + paragraph;
    paragraphOffset = text.length;
  }
  let replaceFrom = table.from;
  // A table whose every row goes takes its settings line with it.
  if (parts.length === 0 && table.settings) replaceFrom = table.settings.from;
  else if (parts.length > 0) {
    const looks = writeLooks(
      state,
      table,
      grid.columns.map((c) => c.look),
      parts[0].rowLooks,
    );
    if (looks) changes.push(looks);
  }
  changes.push({ from: replaceFrom, to: tableTo, insert: text });
  let caret: number | null = null;
  if (!isFromIn) {
    const end = lastTextEndBefore(state, table.settings?.from ?? table.from, from);
    changes.push({ from, to: end, insert: typed });
  }
  if (!isToIn && tableTo === table.to) {
    const after = firstTextStartAfter(state, table.to, to);
    if (to > after) changes.push({ from: after, to, insert: "" });
  }
  const set = state.changes(changes);
  if (!isFromIn) caret = set.mapPos(from, -1) + typed.length;
  else if (caretOffset >= 0) caret = set.mapPos(replaceFrom, -1) + caretOffset;
  else if (paragraphOffset >= 0) caret = set.mapPos(replaceFrom, -1) + paragraphOffset;
  else caret = set.mapPos(from, -1);
  return { changes: set, selection: EditorSelection.cursor(Math.min(caret, set.newLength)) };
}

const crossEdgeFilter = EditorState.transactionFilter.of((tr) => {
  if (!tr.docChanged || !isEvent(tr, "input", "delete") || tr.isUserEvent("input.type.compose")) return tr;
  const state = tr.startState;
  if (state.selection.ranges.length !== 1 || state.selection.main.empty) return tr;
  const { from, to } = state.selection.main;
  let typed: string | null = null;
  let count = 0;
  tr.changes.iterChanges((fromA, toA, _fromB, _toB, inserted) => {
    count++;
    if (fromA === from && toA === to) typed = inserted.toString();
  });
  if (count !== 1 || typed === null) return tr;
  const edit = crossEdgeEdit(state, from, to, typed);
  if (!edit) return tr;
  return { changes: edit.changes, selection: edit.selection, userEvent: tr.annotation(Transaction.userEvent), scrollIntoView: true };
});

/// Edits across a table's edge keep its rows well-formed.
export function tableEdges(): Extension {
  return crossEdgeFilter;
}
