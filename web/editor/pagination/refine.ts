// One refinement step of the page measurer: at most one page start is moved, added or removed.
import type { EditorView } from "@codemirror/view";
import type { Pagination } from "./state";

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

/// One refinement step, or null when nothing is to change.
export function refine(
  _view: EditorView,
  _value: Pagination,
  _starts: readonly number[],
  _boxes: readonly PageBox[],
  _fills: readonly number[],
  _bases: readonly (number | null)[],
): Step | null {
  return null;
}
