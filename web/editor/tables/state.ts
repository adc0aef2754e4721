// The table parts of the format state: the caret's column and row with their looks.
import type { EditorState } from "@codemirror/state";
import type { FormatState, TableColumnState, TableRowState } from "../format/state";
import { caretCell } from "./keys";

/// The caret's table column and row, or nulls outside a table.
export function tableFormatState(state: EditorState): { table: boolean; column: TableColumnState | null; row: TableRowState | null } {
  const at = caretCell(state);
  if (!at) return { table: false, column: null, row: null };
  const { table, row, column } = at;
  return {
    table: true,
    column: { index: column, align: table.aligns[column] ?? "", look: { ...(table.columnLooks[column] ?? {}) } },
    row: { index: row, isHeader: row < table.headers, look: { ...(table.rowLooks[row] ?? {}) } },
  };
}

/// A format state with the caret's table column and row filled in when the selection is in a table.
export function withTableState(format: FormatState, state: EditorState): FormatState {
  if (!format.table) return format;
  const { column, row } = tableFormatState(state);
  return { ...format, column, row };
}
