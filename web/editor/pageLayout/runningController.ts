// The running controller: edits the running header and footer in place. It draws nothing; a
// press on a drawn row opens the running editor over it, and the row's menu commands become
// edits of the document's settings.
import type { EditorView } from "@codemirror/view";
import { getPath, rowParts } from "../../document";
import type { RunningAction, RunningEdit } from "../../settings/running";

/// What the running editor is shown with, in unscaled pixels of the editor's scroller.
export interface RunningEditRecord {
  id: number;
  place: "header" | "footer";
  isFirst: boolean;
  cells: string[];
  align: ("left" | "center" | "right")[];
  columns: string;
  column: number;
  left: number;
  /// A footer's bottom edge, a header's top.
  top: number;
  width: number;
  height: number;
  font: { family: string; size: number; weight: string; letterSpacing: string; lineHeight: string; gap: number };
}

/// The running menu's record.
export interface RunningMenu {
  kind: "running";
  place: "header" | "footer";
  isFirst: boolean;
  column: number;
  columns: number;
  align: "left" | "center" | "right";
  isFirstPage: boolean;
  at: { x: number; y: number };
}

/// What the running controller needs around it.
export interface RunningHost {
  view(): EditorView | null;
  /// The document's own settings (its settings line, else the user's defaults).
  ownSettings(): unknown;
  editRunning(action: RunningAction, edit: RunningEdit): void;
  /// Shows or clears the running editor.
  setEdit(edit: RunningEditRecord | null): void;
  /// Puts a placeholder at the caret of the open running editor's field for a column.
  insertPlaceholder?(name: string, column: number): void;
  openMenu(menu: RunningMenu): void;
  closeMenu(): void;
  /// The format panel now shows the running rows.
  selectRunning?(): void;
  /// The editor's drawing scale (1 when not zoomed).
  scale?(): number;
}

const alignOf = (delimiter: string): "left" | "center" | "right" => {
  const text = delimiter.trim();
  if (text.startsWith(":") && text.endsWith(":") && text.length > 1) return "center";
  return text.endsWith(":") ? "right" : "left";
};

interface Target {
  row: HTMLElement;
  place: "header" | "footer";
  isFirst: boolean;
  column: number;
}

/// Lets the user edit the running rows in place.
export class RunningController {
  #host: RunningHost;
  #view: EditorView;
  #layer: HTMLElement;
  #edit: RunningEditRecord | null = null;
  #row: HTMLElement | null = null;
  #id = 0;
  #stops: (() => void)[] = [];

  constructor(host: RunningHost, view: EditorView) {
    this.#host = host;
    this.#view = view;
    this.#layer = document.createElement("div");
    this.#layer.className = "cm-running-layer";
    view.scrollDOM.append(this.#layer);
    const press = (event: MouseEvent) => {
      const target = event.button === 0 ? this.#target(event) : null;
      if (!target) return;
      event.preventDefault();
      event.stopPropagation();
      this.start(target.row, target.column);
    };
    const menu = (event: MouseEvent) => {
      const target = this.#target(event);
      if (!target) return;
      event.preventDefault();
      event.stopPropagation();
      this.openMenu(target.column, event.clientX, event.clientY, target.row);
    };
    view.dom.addEventListener("mousedown", press, true);
    view.dom.addEventListener("contextmenu", menu, true);
    this.#stops.push(
      () => view.dom.removeEventListener("mousedown", press, true),
      () => view.dom.removeEventListener("contextmenu", menu, true),
    );
  }

  /// The layer the running editor is placed in.
  get layer(): HTMLElement {
    return this.#layer;
  }

  /// The open edit, or null.
  get openEdit(): RunningEditRecord | null {
    return this.#edit;
  }

  /// Starts editing the drawn row at a cell.
  start(row: HTMLElement, column: number): void {
    if (this.#edit) this.commit(this.#edit.cells, false);
    const place = row.dataset.place === "footer" ? "footer" : "header";
    const isFirst = row.dataset.first === "true";
    this.#host.selectRunning?.();
    const { cells, delimiters } = this.#stored(place, isFirst);
    row.classList.add("editing");
    this.#row = row;
    const box = row.getBoundingClientRect();
    const scroller = this.#view.scrollDOM.getBoundingClientRect();
    const scale = this.#host.scale?.() || 1;
    const style = getComputedStyle(row);
    const size = parseFloat(style.fontSize) || 0;
    const left = (box.left - scroller.left) / scale + this.#view.scrollDOM.scrollLeft;
    const top = (box.top - scroller.top) / scale + this.#view.scrollDOM.scrollTop;
    const height = box.height / scale;
    this.#edit = {
      id: ++this.#id,
      place,
      isFirst,
      cells,
      align: delimiters.map(alignOf),
      columns: style.gridTemplateColumns || "",
      column: Math.max(0, Math.min(column, cells.length - 1)),
      left,
      top: place === "footer" ? top + height : top,
      width: box.width / scale,
      height,
      font: {
        family: style.fontFamily,
        size,
        weight: style.fontWeight,
        letterSpacing: style.letterSpacing,
        lineHeight: style.lineHeight,
        gap: size,
      },
    };
    this.#host.setEdit(this.#edit);
  }

  /// Ends the edit, writing the cells when they changed.
  commit(cells: readonly string[], refocus = true): void {
    const edit = this.#edit;
    if (!edit) return;
    this.end(refocus);
    if (cells.join("\n") !== this.#stored(edit.place, edit.isFirst).cells.join("\n"))
      this.#host.editRunning("cells", { place: edit.place, isFirst: edit.isFirst, cells: [...cells] });
  }

  /// Ends the edit without writing.
  end(refocus = true): void {
    this.#edit = null;
    this.#row?.classList.remove("editing");
    this.#row = null;
    this.#host.setEdit(null);
    this.#host.closeMenu();
    if (refocus) this.#view.focus();
  }

  /// Opens the running menu for a drawn row's column at the pointer.
  openMenu(column: number, x: number, y: number, target: HTMLElement): void {
    const place = target.dataset.place === "footer" ? "footer" : "header";
    const isFirst = target.dataset.first === "true";
    const { cells, delimiters } = this.#stored(place, isFirst);
    const own = this.#host.ownSettings();
    const at = Math.max(0, Math.min(column, cells.length - 1));
    this.#host.openMenu({
      kind: "running",
      place,
      isFirst,
      column: at,
      columns: cells.length,
      align: alignOf(delimiters[at] ?? ""),
      isFirstPage: getPath(own, "page.header.first") !== undefined || getPath(own, "page.footer.first") !== undefined,
      at: { x, y: y + 4 },
    });
  }

  /// A running menu command.
  edit(command: string, target: { place: "header" | "footer"; isFirst: boolean; column: number }): void {
    if (command.startsWith("variable:")) {
      const name = command.slice("variable:".length);
      if (this.#edit && this.#host.insertPlaceholder) this.#host.insertPlaceholder(name, target.column);
      else this.#host.editRunning("insert", { ...target, name });
      return;
    }
    if (this.#edit) this.commit(this.#edit.cells, false);
    this.#host.editRunning(command as RunningAction, { ...target });
  }

  destroy(): void {
    if (this.#edit) this.end(false);
    for (const stop of this.#stops) stop();
    this.#layer.remove();
  }

  #stored(place: "header" | "footer", isFirst: boolean): { cells: string[]; delimiters: string[] } {
    const text = getPath(this.#host.ownSettings(), `page.${place}.${isFirst ? "first" : "content"}`);
    return rowParts(typeof text === "string" ? text : "");
  }

  #target(event: MouseEvent): Target | null {
    const element = event.target instanceof Element ? event.target : null;
    const row = element?.closest<HTMLElement>(".cm-running");
    if (!row || !this.#view.dom.contains(row)) return null;
    const cell = element?.closest<HTMLElement>("[data-column]");
    const column = cell ? Number(cell.dataset.column) || 0 : 0;
    return { row, place: row.dataset.place === "footer" ? "footer" : "header", isFirst: row.dataset.first === "true", column };
  }
}
