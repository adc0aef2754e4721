// What the editor store reaches tables through: the caret cell's column alignment and cell looks.
import type { EditorView } from "@codemirror/view";
import { cloneSettings, deletePath, setPath } from "../../document";
import { blockSettingsChange } from "../../document";
import { userEvents } from "../core/tags";
import { runTableAction } from "./actions";
import { caretCell } from "./keys";

const alignActions = { left: "alignLeft", center: "alignCenter", right: "alignRight", "": "alignNone", none: "alignNone" } as const;

/// Sets the alignment of the caret's column, keeping the caret's offset; false outside a table or for an unknown alignment.
export function setColumnAlign(view: EditorView, align: string): boolean {
  const at = caretCell(view.state);
  const name = alignActions[align as keyof typeof alignActions];
  if (!at || !name) return false;
  return runTableAction(view, name, { pos: at.table.node.from, row: at.row, column: at.column, offset: at.head - at.start });
}

/// A part of a table a cell look is set for.
export type CellPart = "header" | "column" | "row";

/// Sets a look parameter of the header, the caret's column or the caret's row in the table's own settings (null removes it).
export function setCellLook(view: EditorView, part: CellPart, param: string, value: unknown): boolean {
  const state = view.state;
  const at = caretCell(state);
  if (!at) return false;
  const path =
    part === "header" ? `header.${param}` : part === "column" ? `column.${at.column + 1}.${param}` : `row.${at.row + 1}.${param}`;
  const settings = cloneSettings(at.table.own ?? {});
  if (value === null || value === undefined || value === "") deletePath(settings, path);
  else setPath(settings, path, value);
  const change = blockSettingsChange(at.table.node, state.doc, settings);
  if (!change) return false;
  const changes = state.changes(change);
  view.dispatch({ changes, selection: state.selection.map(changes, 1), userEvent: userEvents.formatTable });
  return true;
}
