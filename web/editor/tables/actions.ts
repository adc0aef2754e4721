// The table actions: rows, columns, merges, header, alignment, widths, placement, borders and
// deleting the table, each one change of the whole table.
import type { EditorState, TransactionSpec } from "@codemirror/state";
import { EditorSelection } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { blockSettingsChange, cloneSettings, deletePath, setPath } from "../../document";
import { tableDefaults } from "../core/facets";
import { userEvents } from "../core/tags";
import { emptyRow, gridOf, rewrite, type Grid } from "./grid";
import { fullWidth, removalRange, roomToFill, tableAt, type Align, type Table } from "./model";

/// The names of the table actions.
export const tableActionNames = Object.freeze([
  "rowAbove",
  "rowBelow",
  "deleteRow",
  "makeHeader",
  "removeHeader",
  "columnLeft",
  "columnRight",
  "deleteColumn",
  "moveLeft",
  "moveRight",
  "moveColumn",
  "alignLeft",
  "alignCenter",
  "alignRight",
  "alignNone",
  "mergeLeft",
  "mergeUp",
  "fitColumn",
  "fillColumn",
  "fitContent",
  "fullWidth",
  "setWidths",
  "placeLeft",
  "placeCenter",
  "placeRight",
  "placeNone",
  "borders",
  "deleteTable",
] as const);

/// One of the table actions.
export type TableActionName = (typeof tableActionNames)[number];

/// Whether a name is one of the table actions.
export const isTableAction = (name: string): name is TableActionName => (tableActionNames as readonly string[]).includes(name);

/// What a table action acts on: the table's position, a cell, and the action's own values.
export interface TableActionArgs {
  pos: number;
  row: number;
  column: number;
  /// The caret's offset within the cell's text (0 when absent).
  offset?: number;
  /// The target column of `moveColumn`.
  to?: number;
  /// The width codes of `setWidths`.
  dashes?: readonly number[];
}

// Joins two cell texts with one space when both have text.
const joined = (a: string, b: string) => (a && b ? `${a} ${b}` : a + b);

// The width code of a new column: the rounded mean of the codes above 1 (at least 3), or 1 when all fit.
function newColumnDashes(grid: Grid): number {
  const wide = grid.columns.map((c) => c.dashes).filter((d) => d > 1);
  if (wide.length === 0) return 1;
  return Math.max(3, Math.round(wide.reduce((s, d) => s + d, 0) / wide.length));
}

function deleteTableSpec(state: EditorState, table: Table): TransactionSpec {
  const range = removalRange(state, table);
  return { changes: range, selection: EditorSelection.cursor(range.from), userEvent: userEvents.deleteTable, scrollIntoView: true };
}

const aligns: Record<string, Align> = { alignLeft: "left", alignCenter: "center", alignRight: "right", alignNone: "" };
const places: Record<string, string | null> = { placeLeft: "left", placeCenter: "center", placeRight: "right", placeNone: null };

// Writes one key of the table's own settings (removed when it equals the document's table look).
function ownSetting(state: EditorState, table: Table, key: string, value: string | null, fallback: string): TransactionSpec | null {
  const settings = cloneSettings(table.own ?? {});
  if (value === null || value === fallback) deletePath(settings, key);
  else setPath(settings, key, value);
  const change = blockSettingsChange(table.node, state.doc, settings);
  if (!change) return null;
  return { changes: change, userEvent: userEvents.formatTable, scrollIntoView: true };
}

// The structural actions: a new grid and the caret's cell, or null when refused.
function changeGrid(
  name: TableActionName,
  grid: Grid,
  args: TableActionArgs,
): { row: number; column: number; offset: number } | null | "delete" {
  const { row, column } = args;
  const offset = args.offset ?? 0;
  const rows = grid.cells.length;
  const count = grid.columns.length;
  switch (name) {
    case "rowAbove":
    case "rowBelow": {
      const at = name === "rowAbove" ? row : row + 1;
      grid.cells.splice(at, 0, emptyRow(grid));
      grid.rowLooks.splice(at, 0, null);
      return { row: at, column, offset: 0 };
    }
    case "deleteRow":
      if (rows <= 1) return "delete";
      grid.cells.splice(row, 1);
      grid.rowLooks.splice(row, 1);
      if (row < grid.headers) grid.headers--;
      return { row: Math.min(row, rows - 2), column, offset: 0 };
    case "makeHeader": {
      if (row < grid.headers) return null;
      if (grid.headers > 0) {
        [grid.cells[0], grid.cells[row]] = [grid.cells[row], grid.cells[0]];
        [grid.rowLooks[0], grid.rowLooks[row]] = [grid.rowLooks[row], grid.rowLooks[0]];
      } else {
        grid.cells.unshift(...grid.cells.splice(row, 1));
        grid.rowLooks.unshift(...grid.rowLooks.splice(row, 1));
      }
      grid.headers = 1;
      return { row: 0, column, offset };
    }
    case "removeHeader":
      if (grid.headers === 0) return null;
      grid.headers = 0;
      return { row: 0, column, offset };
    case "columnLeft":
    case "columnRight": {
      const at = name === "columnLeft" ? column : column + 1;
      grid.columns.splice(at, 0, { align: "", dashes: newColumnDashes(grid), look: null });
      for (const cells of grid.cells) cells.splice(at, 0, "");
      return { row, column: at, offset: 0 };
    }
    case "deleteColumn":
      if (count <= 1) return "delete";
      grid.columns.splice(column, 1);
      for (const cells of grid.cells) cells.splice(column, 1);
      return { row, column: Math.min(column, count - 2), offset: 0 };
    case "moveLeft":
    case "moveRight":
    case "moveColumn": {
      const to = name === "moveLeft" ? column - 1 : name === "moveRight" ? column + 1 : Math.max(0, Math.min(args.to ?? column, count - 1));
      if (to < 0 || to >= count || to === column) return null;
      grid.columns.splice(to, 0, ...grid.columns.splice(column, 1));
      for (const cells of grid.cells) cells.splice(to, 0, ...cells.splice(column, 1));
      return { row, column: to, offset };
    }
    case "alignLeft":
    case "alignCenter":
    case "alignRight":
    case "alignNone":
      grid.columns[column].align = aligns[name];
      return { row, column, offset };
    case "mergeLeft": {
      if (column === 0) return null;
      const codes = grid.columns.map((c) => c.dashes);
      if (codes.every((d) => d === codes[0])) for (const c of grid.columns) c.dashes = Math.round(fullWidth / count);
      const [left, right] = [grid.columns[column - 1], grid.columns[column]];
      left.dashes =
        left.dashes === 1 && right.dashes === 1 ? 1 : (left.dashes === 1 ? 0 : left.dashes) + (right.dashes === 1 ? 0 : right.dashes);
      const join = grid.cells[row][column - 1].length + (grid.cells[row][column - 1] && grid.cells[row][column] ? 1 : 0);
      for (const cells of grid.cells) cells.splice(column - 1, 2, joined(cells[column - 1], cells[column]));
      grid.columns.splice(column, 1);
      return { row, column: column - 1, offset: join };
    }
    case "mergeUp": {
      if (row === 0) return null;
      const upper = grid.cells[row - 1];
      const join = upper[column].length + (upper[column] && grid.cells[row][column] ? 1 : 0);
      grid.cells[row - 1] = upper.map((text, i) => joined(text, grid.cells[row][i]));
      grid.cells.splice(row, 1);
      grid.rowLooks.splice(row, 1);
      if (row < grid.headers) grid.headers--;
      return { row: row - 1, column, offset: join };
    }
    case "fitColumn":
      grid.columns[column].dashes = 1;
      return { row, column, offset };
    case "fillColumn": {
      const room = roomToFill(
        grid.columns.map((c) => c.dashes),
        column,
      );
      if (room === 0) return null;
      grid.columns[column].dashes = room;
      return { row, column, offset };
    }
    case "fitContent":
    case "fullWidth":
    case "setWidths":
      grid.columns.forEach((c, i) => {
        const given = args.dashes?.[i];
        c.dashes = name === "fitContent" ? 1 : name === "fullWidth" ? 3 : Number.isFinite(given) ? Math.max(1, Math.round(given!)) : 3;
      });
      return { row, column, offset };
    default:
      return null;
  }
}

/// The transaction of a table action on the table at a position, or null when it is refused.
export function tableAction(state: EditorState, name: TableActionName, args: TableActionArgs): TransactionSpec | null {
  const table = tableAt(state, args.pos);
  if (!table) return null;
  if (name === "deleteTable") return deleteTableSpec(state, table);
  if (name in places) return ownSetting(state, table, "align", places[name], state.facet(tableDefaults).align || "left");
  if (name === "borders") {
    const documentStyle = state.facet(tableDefaults).border?.style || "solid";
    const value = table.isBorderless ? (documentStyle === "none" ? "solid" : documentStyle) : "none";
    return ownSetting(state, table, "border.style", value, documentStyle);
  }
  const grid = gridOf(table);
  if (grid.cells.length === 0) return null;
  const row = Math.max(0, Math.min(args.row, grid.cells.length - 1));
  const column = Math.max(0, Math.min(args.column, grid.columns.length - 1));
  const target = changeGrid(name, grid, { ...args, row, column });
  if (target === null) return null;
  if (target === "delete") return deleteTableSpec(state, table);
  return rewrite(state, table, grid, target);
}

/// Runs a table action in a view; reports whether it acted.
export function runTableAction(view: EditorView, name: TableActionName, args: TableActionArgs): boolean {
  const spec = tableAction(view.state, name, args);
  if (!spec) return false;
  view.dispatch(spec);
  return true;
}
