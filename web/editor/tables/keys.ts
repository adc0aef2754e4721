// The keys inside a table: moving between cells, adding rows, line breaks in cells, Backspace
// and Delete at cell edges, arrows across rows, and the table shortcut actions.
import { syntaxTree } from "@codemirror/language";
import { EditorSelection, Prec, type EditorState, type Extension } from "@codemirror/state";
import type { SyntaxNode } from "@lezer/common";
import { keymap, type Command, type EditorView, type KeyBinding } from "@codemirror/view";
import { provideShortcut } from "../commands/shortcuts";
import { userEvents } from "../core/tags";
import { tableAction, runTableAction } from "./actions";
import { gridOf, rewrite } from "./grid";
import { boundsOfCells, cellAt, cellSpan, quotePrefixOf, rowBounds, tableAt, type Table } from "./model";

/// The cell of the caret: its table, row, column, and the caret's offset in its text.
export interface CaretCell {
  table: Table;
  row: number;
  column: number;
  start: number;
  end: number;
  head: number;
}

/// The cell the main selection's head stands in, or null outside table rows.
export function caretCell(state: EditorState): CaretCell | null {
  const head = state.selection.main.head;
  const table = tableAt(state, head);
  const at = table && cellAt(table, head);
  if (!table || !at) return null;
  const cell = table.rows[at.row].cells[at.column];
  if (!cell) return { table, row: at.row, column: 0, start: head, end: head, head };
  const span = cellSpan(state.doc, cell);
  return { table, ...at, start: span.start, end: span.end, head };
}

// The caret at the end (or start) of a cell's text.
function cellPlace(state: EditorState, table: Table, row: number, column: number, atEnd = true): number | null {
  const cells = table.rows[row]?.cells;
  if (!cells || cells.length === 0) return null;
  const cell = cells[Math.min(column, cells.length - 1)];
  const span = cellSpan(state.doc, cell);
  return atEnd ? span.end : span.start;
}

const moveTo = (view: EditorView, pos: number) => {
  view.dispatch({ selection: EditorSelection.cursor(pos), userEvent: userEvents.select, scrollIntoView: true });
  return true;
};

const tab: Command = (view) => {
  const at = caretCell(view.state);
  if (!at) return false;
  const { table, row, column } = at;
  const count = table.rows[row].cells.length;
  if (column + 1 < count) return moveTo(view, cellPlace(view.state, table, row, column + 1)!);
  if (row + 1 < table.rows.length) return moveTo(view, cellPlace(view.state, table, row + 1, 0)!);
  return runTableAction(view, "rowBelow", { pos: table.node.from, row, column: 0 }) || true;
};

const shiftTab: Command = (view) => {
  const at = caretCell(view.state);
  if (!at) return false;
  const { table, row, column } = at;
  if (column > 0) return moveTo(view, cellPlace(view.state, table, row, column - 1)!);
  if (row > 0) return moveTo(view, cellPlace(view.state, table, row - 1, table.rows[row - 1].cells.length - 1)!);
  return true;
};

const enter: Command = (view) => {
  const at = caretCell(view.state);
  if (!at || !view.state.selection.main.empty) return false;
  const { table, row, column } = at;
  if (row + 1 < table.rows.length) return moveTo(view, cellPlace(view.state, table, row + 1, column)!);
  return runTableAction(view, "rowBelow", { pos: table.node.from, row, column }) || true;
};

const shiftEnter: Command = (view) => {
  const at = caretCell(view.state);
  const range = view.state.selection.main;
  if (!at || view.state.doc.lineAt(range.from).number !== view.state.doc.lineAt(range.to).number) return false;
  view.dispatch({
    changes: { from: range.from, to: range.to, insert: "<br>" },
    selection: EditorSelection.cursor(range.from + 4),
    userEvent: userEvents.input,
  });
  return true;
};

const backspace: Command = (view) => {
  const state = view.state;
  const at = caretCell(state);
  if (!at || !state.selection.main.empty || at.head !== at.start) return false;
  const { table, row, column } = at;
  const grid = gridOf(table);
  if (column > 0) {
    const join = grid.cells[row][column - 1].length;
    grid.cells[row][column - 1] += grid.cells[row][column];
    grid.cells[row][column] = "";
    view.dispatch(rewrite(state, table, grid, { row, column: column - 1, offset: join }, userEvents.deleteCell));
    return true;
  }
  if (row > 0) {
    if (grid.cells[row].every((text) => text === "")) {
      const spec = tableAction(state, "deleteRow", { pos: table.node.from, row, column: 0 });
      if (!spec) return true;
      const next = state.update({ ...spec, userEvent: userEvents.deleteRow }).state;
      const previous = tableAt(next, table.node.from);
      const bounds = previous ? boundsOfCells(next.doc, previous.rows[row - 1].cells) : null;
      view.dispatch({ ...spec, userEvent: userEvents.deleteRow, selection: bounds ? EditorSelection.cursor(bounds.end) : spec.selection });
      return true;
    }
    const last = grid.columns.length - 1;
    const join = grid.cells[row - 1][last].length;
    grid.cells[row - 1][last] += grid.cells[row][0];
    grid.cells[row][0] = "";
    view.dispatch(rewrite(state, table, grid, { row: row - 1, column: last, offset: join }, userEvents.deleteCell));
    return true;
  }
  if (grid.cells.every((cells) => cells.every((text) => text === ""))) {
    const spec = tableAction(state, "deleteTable", { pos: table.node.from, row: 0, column: 0 });
    if (spec) view.dispatch(spec);
  }
  return true;
};

const deleteForward: Command = (view) => {
  const at = caretCell(view.state);
  return at !== null && view.state.selection.main.empty && at.head === at.end;
};

// Up and Down: the same column of the row above or below, at the same offset where it fits.
const vertical =
  (dir: 1 | -1): Command =>
  (view) => {
    const at = caretCell(view.state);
    if (!at || !view.state.selection.main.empty) return false;
    const target = at.table.rows[at.row + dir];
    if (!target || target.cells.length === 0) return false;
    const cell = target.cells[Math.min(at.column, target.cells.length - 1)];
    const span = cellSpan(view.state.doc, cell);
    return moveTo(view, Math.min(span.start + (at.head - at.start), span.end));
  };

// Lines the caret passes over between rows: blank lines, delimiter rows and settings lines.
function isPassedOver(state: EditorState, number: number): boolean {
  const line = state.doc.line(number);
  const text = line.text.slice(quotePrefixOf(line.text).length).trim();
  if (text === "") return true;
  const table = tableAt(state, line.from);
  if (table?.delimiter?.number === number || table?.settings?.number === number) return true;
  const below = number < state.doc.lines ? tableAt(state, state.doc.line(number + 1).from) : null;
  return below?.settings?.number === number;
}

// Left at a row's start and Right at its end go to the neighbouring line.
const across =
  (dir: 1 | -1): Command =>
  (view) => {
    const state = view.state;
    const at = caretCell(state);
    if (!at || !state.selection.main.empty) return false;
    const bounds = boundsOfCells(state.doc, at.table.rows[at.row].cells);
    if (!bounds || at.head !== (dir < 0 ? bounds.start : bounds.end)) return false;
    let number = state.doc.lineAt(at.head).number + dir;
    while (number >= 1 && number <= state.doc.lines && isPassedOver(state, number)) number += dir;
    if (number < 1 || number > state.doc.lines) return false;
    const line = state.doc.line(number);
    const table = tableAt(state, line.from);
    const row = table?.rows.find((r) => r.line.number === number);
    const rowBounds = row ? boundsOfCells(state.doc, row.cells) : null;
    if (rowBounds) return moveTo(view, dir < 0 ? rowBounds.end : rowBounds.start);
    return moveTo(view, dir < 0 ? line.to : line.from);
  };

// Shift-Right at the end of a line whose next text starts a table: the table's first cell start.
function intoTable(state: EditorState): number | null {
  const { doc, selection } = state;
  const main = selection.main;
  const line = doc.lineAt(main.head);
  if (selection.ranges.length !== 1 || main.head !== line.to || tableAt(state, main.head)) return null;
  let number = line.number + 1;
  while (number <= doc.lines && doc.line(number).text.trim() === "") number++;
  if (number > doc.lines) return null;
  const table = tableAt(state, doc.line(number).from);
  const first = table?.rows[0];
  if (!table || !first || (first.line.number !== number && table.settings?.number !== number)) return null;
  return cellPlace(state, table, 0, 0, false);
}

// Past a table's last row: the start of a paragraph or heading after it, else the end of that block.
function pastTable(state: EditorState, table: Table): number | null {
  const doc = state.doc;
  let number = doc.lineAt(table.to).number + 1;
  while (number <= doc.lines && doc.line(number).text.trim() === "") number++;
  if (number > doc.lines) return null;
  const line = doc.line(number);
  const block = syntaxTree(state).resolveInner(line.from + (line.text.length - line.text.trimStart().length), 1);
  let node: SyntaxNode | null = block;
  while (node?.parent && node.parent.name !== "Document") node = node.parent;
  if (!node || node.name === "Paragraph" || /^ATXHeading/.test(node.name)) return line.from;
  return doc.lineAt(node.to).to;
}

// Shift at a cell's edge extends the selection to the neighbouring cell's edge; from the line
// before a table into it, and past its last row into the next block.
const extend =
  (dir: 1 | -1): Command =>
  (view) => {
    const state = view.state;
    const at = caretCell(state);
    if (!at) {
      const target = dir > 0 ? intoTable(state) : null;
      if (target === null) return false;
      view.dispatch({ selection: EditorSelection.range(state.selection.main.anchor, target), userEvent: userEvents.select });
      return true;
    }
    const { table, row, column } = at;
    if (dir > 0 && at.head !== at.end) return false;
    if (dir < 0 && at.head !== at.start) return false;
    let target: number | null = null;
    if (dir > 0) {
      if (column + 1 < table.rows[row].cells.length) target = cellPlace(state, table, row, column + 1, false);
      else if (row + 1 < table.rows.length) target = cellPlace(state, table, row + 1, 0, false);
      else target = pastTable(state, table);
    } else {
      if (column > 0) target = cellPlace(state, table, row, column - 1);
      else if (row > 0) target = cellPlace(state, table, row - 1, table.rows[row - 1].cells.length - 1);
    }
    if (target === null) return false;
    view.dispatch({ selection: EditorSelection.range(state.selection.main.anchor, target), userEvent: userEvents.select });
    return true;
  };

// Home and End go to the row's first cell start and last cell end: the view's own line boundary,
// measured beside a hidden mark in a drawn row, can land at the document's start.
const rowEdge =
  (isEnd: boolean, isExtending: boolean): Command =>
  (view) => {
    const { selection } = view.state;
    if (selection.ranges.length > 1) return false;
    const bounds = rowBounds(view.state, selection.main.head);
    if (!bounds) return false;
    const target = isEnd ? bounds.end : bounds.start;
    view.dispatch({
      selection: isExtending ? EditorSelection.range(selection.main.anchor, target) : EditorSelection.cursor(target, isEnd ? -1 : 1),
      userEvent: userEvents.select,
      scrollIntoView: true,
    });
    return true;
  };

// A column move by key, telling the drag machinery to animate it (or the column to bump at the edge).
const moveColumnBy =
  (dir: 1 | -1): Command =>
  (view) => {
    const at = caretCell(view.state);
    if (!at) return false;
    const to = at.column + dir;
    const columns = at.table.rows[at.row].cells.length;
    if (to < 0 || to >= columns) {
      view.contentDOM.dispatchEvent(
        new CustomEvent("tablecolumnbump", {
          bubbles: true,
          detail: { table: at.table.from, column: at.column, direction: dir < 0 ? "left" : "right" },
        }),
      );
      return true;
    }
    const lefts = cellLefts(view, at.table);
    const isDone = runTableAction(view, dir < 0 ? "moveLeft" : "moveRight", {
      pos: at.table.node.from,
      row: at.row,
      column: at.column,
      offset: at.head - at.start,
    });
    if (isDone) {
      const moves = [
        { from: at.column, to },
        { from: to, to: at.column },
      ];
      view.contentDOM.dispatchEvent(new CustomEvent("tablecolumns", { bubbles: true, detail: { table: at.table.from, lefts, moves } }));
    }
    return true;
  };

// The left edges of the first row's cells on screen, before a move.
function cellLefts(view: EditorView, table: Table): number[] {
  const row = table.rows[0];
  if (!row || typeof view.coordsAtPos !== "function") return [];
  return row.cells.map((cell) => view.coordsAtPos(cellSpan(view.state.doc, cell).start)?.left ?? 0);
}

const onCell =
  (name: "columnRight" | "mergeLeft" | "rowBelow" | "mergeUp"): Command =>
  (view) => {
    const at = caretCell(view.state);
    if (!at) return false;
    return runTableAction(view, name, { pos: at.table.node.from, row: at.row, column: at.column, offset: at.head - at.start }) || true;
  };

provideShortcut("moveColumnLeft", moveColumnBy(-1));
provideShortcut("moveColumnRight", moveColumnBy(1));
provideShortcut("columnRight", onCell("columnRight"));
provideShortcut("mergeLeft", onCell("mergeLeft"));
provideShortcut("rowBelow", onCell("rowBelow"));
provideShortcut("mergeUp", onCell("mergeUp"));

/// The in-table keys of a view (Backspace, the arrows, Home and End only in the formatted view).
export function tableKeymap(isMarkdown: boolean): readonly KeyBinding[] {
  const both: KeyBinding[] = [
    { key: "Tab", run: tab, preventDefault: true },
    { key: "Shift-Tab", run: shiftTab, preventDefault: true },
    { key: "Enter", run: enter },
    { key: "Shift-Enter", run: shiftEnter },
  ];
  if (isMarkdown) return both;
  return [
    ...both,
    { key: "Backspace", run: backspace },
    { key: "Delete", run: deleteForward },
    { key: "ArrowUp", run: vertical(-1) },
    { key: "ArrowDown", run: vertical(1) },
    { key: "ArrowLeft", run: across(-1), shift: extend(-1) },
    { key: "ArrowRight", run: across(1), shift: extend(1) },
    { key: "Home", run: rowEdge(false, false), shift: rowEdge(false, true) },
    { key: "End", run: rowEdge(true, false), shift: rowEdge(true, true) },
  ];
}

/// The in-table keys, tried before every other key handler.
export function tableKeys(isMarkdown: boolean): Extension {
  return Prec.highest(keymap.of(tableKeymap(isMarkdown)));
}
