// The table's menus: a right click in a cell asks the block menu for that row's menu; the column
// handle asks for a column's menu.
import type { Extension } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { cellAt, roomToFill, tableAt, type Table } from "./model";

/// The `tablemenu` detail for a row menu at a table's row and column, at a client point.
export function rowMenuDetail(table: Table, row: number, column: number, x: number, y: number): Record<string, unknown> {
  const dashes = Array.from({ length: table.columns }, (_, i) => table.dashes[i] ?? 3);
  return {
    kind: "row",
    pos: table.node.from,
    row,
    column,
    columns: table.columns,
    headers: table.headers,
    align: table.aligns[column] ?? "",
    place: table.place,
    isBorderless: table.isBorderless,
    isFit: table.isFit,
    isColumnFit: dashes[column] === 1,
    canFill: roomToFill(dashes, column) > 0,
    hasFit: dashes.some((d) => d === 1),
    x,
    y,
  };
}

/// The `tablemenu` detail for a column menu: the same flags, of kind `column`.
export function columnMenuDetail(table: Table, row: number, column: number, x: number, y: number): Record<string, unknown> {
  return { ...rowMenuDetail(table, row, column, x, y), kind: "column" };
}

/// Right clicks in a drawn table open its row menu.
export function tableMenu(): Extension {
  return EditorView.domEventHandlers({
    contextmenu(event, view) {
      if (!(event.target instanceof Element) || !event.target.closest(".cm-table-row")) return false;
      const pos = view.posAtCoords({ x: event.clientX, y: event.clientY });
      const table = pos === null ? null : tableAt(view.state, pos);
      const cell = table && pos !== null ? cellAt(table, pos) : null;
      if (!table || !cell) return false;
      event.preventDefault();
      view.dom.dispatchEvent(
        new CustomEvent("tablemenu", { detail: rowMenuDetail(table, cell.row, cell.column, event.clientX, event.clientY) }),
      );
      return true;
    },
  });
}
