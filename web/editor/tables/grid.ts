// A table as a plain grid of cell texts with column and row descriptions, and its written form:
// every structural table command changes a grid and writes the whole table back in one change.
import { EditorSelection, type ChangeSpec, type EditorState, type SelectionRange, type TransactionSpec } from "@codemirror/state";
import { cloneSettings, type Settings } from "../../document";
import { userEvents } from "../core/tags";
import { fullWidth, writeLooks, type Align, type Table } from "./model";

/// A column: its alignment, width code and look.
export interface Column {
  align: Align;
  dashes: number;
  look: Settings | null;
}

/// The cell texts of every row (header rows first), padded to the column count, with the columns and row looks.
export interface Grid {
  cells: string[][];
  headers: number;
  columns: Column[];
  rowLooks: (Settings | null)[];
}

/// Where the caret goes after a rewrite: a cell and an offset into its text.
export type CellTarget = { row: number; column: number; offset?: number };

/// The grid of a table.
export function gridOf(table: Table): Grid {
  const count = Math.max(table.columns, ...table.rows.map((row) => row.cells.length));
  return {
    cells: table.rows.map((row) => Array.from({ length: count }, (_, i) => row.cells[i]?.text ?? "")),
    headers: table.headers,
    columns: Array.from({ length: count }, (_, i) => ({
      align: table.aligns[i] ?? "",
      dashes: table.dashes[i] ?? 3,
      look: table.columnLooks[i] ? cloneSettings(table.columnLooks[i]!) : null,
    })),
    rowLooks: table.rows.map((_, i) => (table.rowLooks[i] ? cloneSettings(table.rowLooks[i]!) : null)),
  };
}

/// The width codes a table is written with: equal codes above 1 that are at most 3, or reach the
/// full width together, are all written as 3.
export function writtenDashes(dashes: readonly number[]): number[] {
  const first = dashes[0];
  const isSame = dashes.length > 0 && first > 1 && dashes.every((d) => d === first);
  if (isSame && (first <= 3 || first * dashes.length >= fullWidth)) return dashes.map(() => 3);
  return dashes.map((d) => Math.max(1, Math.round(d)));
}

function delimiterCell(column: Column, dashes: number): string {
  const line = "-".repeat(dashes);
  switch (column.align) {
    case "left":
      return `:${line}`;
    case "center":
      return `:${line}:`;
    case "right":
      return `${line}:`;
    default:
      return line;
  }
}

/// The written lines of a grid, each after the prefix, and the text start of every cell (offsets into the joined text).
export function writeGrid(grid: Grid, prefix: string, lineBreak = "\n"): { text: string; starts: number[][] } {
  const lead = prefix ? `${prefix} ` : "";
  const lines: string[] = [];
  const starts: number[][] = [];
  let offset = 0;
  const push = (line: string) => {
    lines.push(line);
    offset += line.length + lineBreak.length;
  };
  const row = (cells: string[]) => {
    const own: number[] = [];
    let line = `${lead}|`;
    for (const cell of cells) {
      line += " ";
      own.push(offset + line.length);
      line += `${cell} |`;
    }
    starts.push(own);
    push(line);
  };
  const headers = Math.min(grid.headers, grid.cells.length);
  const dashes = writtenDashes(grid.columns.map((c) => c.dashes));
  grid.cells.slice(0, headers).forEach(row);
  push(`${lead}|${grid.columns.map((c, i) => ` ${delimiterCell(c, dashes[i])} |`).join("")}`);
  grid.cells.slice(headers).forEach(row);
  return { text: lines.join(lineBreak), starts };
}

const lineBreakOf = (state: EditorState) => state.lineBreak || "\n";

/// The transaction that writes a grid over a table (looks in its settings comment), the caret in the target cell.
export function rewrite(
  state: EditorState,
  table: Table,
  grid: Grid,
  target: CellTarget | null,
  label: string = userEvents.formatTable,
): TransactionSpec {
  const { text, starts } = writeGrid(grid, table.prefix, lineBreakOf(state));
  const looks = writeLooks(
    state,
    table,
    grid.columns.map((c) => c.look),
    grid.rowLooks,
  ) as { from: number; to?: number; insert: string } | null;
  const changes: ChangeSpec[] = [];
  let tableText = text;
  let shift = 0;
  if (looks && looks.to === undefined && looks.from === table.from) {
    // An inserted comment line goes in front of the table in the same replacement.
    tableText = looks.insert + text;
    shift = looks.insert.length;
  } else if (looks) {
    changes.push(looks);
    if (looks.from < table.from) shift = looks.insert.length - ((looks.to ?? looks.from) - looks.from);
  }
  changes.push({ from: table.from, to: table.to, insert: tableText });
  let selection: SelectionRange | undefined;
  if (target && grid.cells.length > 0) {
    const row = Math.max(0, Math.min(target.row, grid.cells.length - 1));
    const column = Math.max(0, Math.min(target.column, grid.columns.length - 1));
    const offset = Math.max(0, Math.min(target.offset ?? 0, grid.cells[row][column].length));
    selection = EditorSelection.cursor(table.from + shift + starts[row][column] + offset);
  }
  return { changes, selection, userEvent: label, scrollIntoView: true };
}

/// A grid row of empty cells.
export const emptyRow = (grid: Grid) => grid.columns.map(() => "");
