// Editing the running header and footer rows of the document settings: one-row Markdown tables
// under `page.header.content`, `page.header.first`, `page.footer.content`, `page.footer.first`.
import { cloneSettings, defaultRow, deletePath, getPath, rowParts, rowText, setPath } from "../document";
import type { Plain } from "./records";

/// The ways a running row is edited.
export type RunningAction =
  | "firstPage"
  | "add"
  | "delete"
  | "cells"
  | "insert"
  | "columnLeft"
  | "columnRight"
  | "deleteColumn"
  | "alignLeft"
  | "alignCenter"
  | "alignRight";

/// Where and what a running edit changes.
export interface RunningEdit {
  place: "header" | "footer";
  isFirst?: boolean;
  column?: number;
  cells?: readonly string[];
  name?: string;
}

const places = ["header", "footer"] as const;
const newRow = () => rowText(defaultRow.cells, defaultRow.delimiters);
const aligns: Partial<Record<RunningAction, string>> = { alignLeft: ":---", alignCenter: ":---:", alignRight: "---:" };

/// A copy of the settings with one running-row edit applied.
export function editRunning(settings: Plain, action: RunningAction, edit: RunningEdit): Plain {
  const out = cloneSettings(settings);
  const { place, isFirst = false, column = 0 } = edit;
  const key = (where: string, first: boolean) => `page.${where}.${first ? "first" : "content"}`;
  const hasFirst = places.some((where) => getPath(out, key(where, true)) !== undefined);

  const remove = () => {
    if (isFirst) setPath(out, key(place, true), "");
    else {
      deletePath(out, key(place, false));
      if (hasFirst) setPath(out, key(place, true), "");
    }
  };

  if (action === "firstPage") {
    for (const where of places) {
      if (hasFirst) deletePath(out, key(where, true));
      else setPath(out, key(where, true), getPath(out, key(where, false)) !== undefined ? newRow() : "");
    }
  } else if (action === "add") {
    setPath(out, key(place, isFirst), newRow());
    if (hasFirst && !isFirst) setPath(out, key(place, true), newRow());
  } else if (action === "delete") {
    remove();
  } else {
    const current = getPath(out, key(place, isFirst));
    const row = rowParts(typeof current === "string" ? current : "");
    changeRow(row, action, column, edit);
    if (row.cells.length === 0) remove();
    else setPath(out, key(place, isFirst), rowText(row.cells, row.delimiters));
  }
  return out;
}

function changeRow(row: { cells: string[]; delimiters: string[] }, action: RunningAction, column: number, edit: RunningEdit): void {
  if (action === "cells") row.cells = [...(edit.cells ?? [])];
  else if (action === "insert") row.cells[column] = (row.cells[column] ?? "") + `{{${edit.name ?? ""}}}`;
  else if (action === "columnLeft" || action === "columnRight") {
    const at = action === "columnLeft" ? column : column + 1;
    row.cells.splice(at, 0, "");
    row.delimiters.splice(at, 0, "---");
  } else if (action === "deleteColumn") {
    row.cells.splice(column, 1);
    row.delimiters.splice(column, 1);
  } else if (aligns[action]) row.delimiters[column] = aligns[action]!;
  while (row.delimiters.length < row.cells.length) row.delimiters.push("---");
  row.delimiters.length = row.cells.length;
}
