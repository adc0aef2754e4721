// Tables in the editor: the model, the drawing, the actions, the keys and the caret rules.
import type { Extension } from "@codemirror/state";
import { tableCaret } from "./caret";
import { tableDrawing } from "./drawing";
import { tableEdges } from "./edges";
import { tableKeys } from "./keys";
import { tableMenu } from "./menu";
import "./convert";

export * from "./model";
export * from "./actions";
export { tableFormatState, withTableState } from "./state";
export { setColumnAlign, setCellLook, type CellPart } from "./store";
export { caretCell } from "./keys";
export { columnMenuDetail, rowMenuDetail } from "./menu";

/// The table extensions of a view: in the formatted view drawn as grids with the caret kept in cells.
export function tables(isMarkdown: boolean): Extension {
  return isMarkdown ? tableKeys(true) : [tableKeys(false), tableDrawing(), tableCaret(), tableEdges(), tableMenu()];
}
