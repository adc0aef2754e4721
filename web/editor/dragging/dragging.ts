// Drag and drop in the editor: one plugin for the block handle beside the block under the pointer,
// the column handle above a table and the table's vertical borders. Blocks drop where repeated
// keyboard moves would take them; columns drop through `moveColumn`; borders resize through `setWidths`.
import { isolateHistory } from "@codemirror/commands";
import { StateEffect, type Extension, type Range } from "@codemirror/state";
import { Decoration, type DecorationSet, EditorView, ViewPlugin, type ViewUpdate } from "@codemirror/view";
import { userEvents } from "../core/tags";
import { slideEffect } from "../moves/slide";
import { dragSourceAt, type DragSource } from "../moves/moves";
import { caretCell, columnMenuDetail, paddedDashes, rowMenuDetail, runTableAction, tableAt, type Table } from "../tables";
import { innerBorderUnits, outerBorderUnits, outerResizing, startingUnits } from "../tables/resize";
import { dropAt, mostSlots, Slots } from "./drop";

const handleWidth = 12;
const handleHeight = 18;
// The gap between handle and text unless the window's setting (`--dnd-handle-gap`) gives one.
const handleGap = 16;
const hoverMargin = 30;
const columnZone = 16;
const dragDistance = 4;
const borderReach = 4;
const scrollZone = 48;
const scrollStep = 18;
const settleTime = 200;

/// The new first line of a dropped block, carried by its drop.
export const droppedLine = StateEffect.define<number>();
const redraw = StateEffect.define<null>();

type Edges = { left: number; right: number }[];

// A table as drawn: its record, its row line elements and the cells' edges in the first row.
type DrawnTable = { table: Table; rows: HTMLElement[]; edges: Edges; top: number; bottom: number };

type Press =
  | { kind: "block"; source: DragSource; x: number; y: number; line: number }
  | { kind: "column"; drawn: DrawnTable; column: number; x: number; y: number };

type BlockDrag = {
  kind: "block";
  source: DragSource;
  slots: Slots;
  slot: number;
  startY: number;
  startScroll: number;
  pointerY: number;
  top: number;
  bottom: number;
  preview: HTMLElement;
  frame: number;
};

type ColumnDrag = { kind: "column"; drawn: DrawnTable; column: number; startX: number; slot: number; preview: HTMLElement };

type Resize = { kind: "resize"; drawn: DrawnTable; edge: number; units: number[]; unit: number; resizing: boolean[] };

const lineElement = (view: EditorView, pos: number): HTMLElement | null => {
  const { node } = view.domAtPos(pos);
  const element = node instanceof HTMLElement ? node : node.parentElement;
  return element?.closest<HTMLElement>(".cm-line") ?? null;
};

// The union of the boxes of a column's cells in a row line.
function columnBox(row: HTMLElement, column: number): { left: number; right: number } | null {
  const cells = [...row.querySelectorAll<HTMLElement>(`.cm-col-${column}`)];
  if (cells.length === 0) return null;
  const boxes = cells.map((cell) => cell.getBoundingClientRect());
  return { left: Math.min(...boxes.map((b) => b.left)), right: Math.max(...boxes.map((b) => b.right)) };
}

class DragMachine {
  decorations: DecorationSet = Decoration.none;
  readonly handle: HTMLElement;
  readonly columnHandle: HTMLElement;
  hovered: { source: DragSource; line: number } | null = null;
  hoveredColumn: { drawn: DrawnTable; column: number } | null = null;
  border: { drawn: DrawnTable; edge: number } | null = null;
  press: Press | null = null;
  active: BlockDrag | ColumnDrag | Resize | null = null;
  settle: { lines: number[]; shifts: Map<number, number>; phase: "instant" | "sliding" } | null = null;
  columnBump: { lines: number[]; column: number; direction: string; phase: "a" | "b" } | null = null;
  timers: ReturnType<typeof setTimeout>[] = [];
  stops: (() => void)[] = [];

  constructor(readonly view: EditorView) {
    const make = (className: string) => {
      const element = document.createElement("div");
      element.className = className;
      element.setAttribute("aria-hidden", "true");
      view.dom.appendChild(element);
      return element;
    };
    this.handle = make("cm-dnd-handle");
    this.columnHandle = make("cm-dnd-handle cm-dnd-column-handle");
    const listen = <E extends Event = PointerEvent>(
      target: HTMLElement | Window,
      name: string,
      run: (event: E) => void,
      capture = false,
    ) => {
      target.addEventListener(name, run as EventListener, capture);
      this.stops.push(() => target.removeEventListener(name, run as EventListener, capture));
    };
    listen(view.scrollDOM, "pointermove", (e) => this.hover(e));
    // Moving onto a handle leaves the scroller but keeps the handle.
    listen(view.scrollDOM, "pointerleave", (e) => {
      if (e.relatedTarget !== this.handle && e.relatedTarget !== this.columnHandle) this.hideHandles();
    });
    listen(view.scrollDOM, "pointerdown", (e) => this.pressBorder(e), true);
    listen(this.handle, "pointerdown", (e) => this.pressHandle(e, "block"));
    listen(this.columnHandle, "pointerdown", (e) => this.pressHandle(e, "column"));
    listen(window, "pointermove", (e) => this.move(e), true);
    listen(window, "pointerup", (e) => this.release(e), true);
    listen(window, "pointercancel", () => this.cancel(), true);
    listen<KeyboardEvent>(window, "keydown", (e) => this.key(e), true);
    listen(window, "blur", () => this.cancel());
    listen(window, "resize", () => this.cancel());
    listen<CustomEvent>(view.dom, "tablecolumns", (e) => this.settleColumns(e));
    listen<CustomEvent>(view.dom, "tablecolumnbump", (e) => this.bumpColumn(e));
  }

  update(update: ViewUpdate) {
    // A document change not made here ends a settle and a column bump.
    const isOwn = update.transactions.some((tr) => tr.effects.some((e) => e.is(redraw)));
    if (update.docChanged && !isOwn) {
      this.settle = null;
      this.columnBump = null;
      if (this.active) this.cancel(false);
    }
    this.decorations = this.draw();
  }

  // --- Hover -------------------------------------------------------------------------------

  hover(event: PointerEvent) {
    if (event.buttons !== 0) return this.hideHandles();
    if (this.active || this.press) return;
    this.border = this.borderAt(event.clientX, event.clientY);
    this.view.scrollDOM.classList.toggle("cm-table-resize", this.border !== null);
    this.hoveredColumn = this.border ? null : this.columnAt(event.clientX, event.clientY);
    this.placeColumnHandle();
    this.hovered = this.border || this.hoveredColumn ? null : this.blockAt(event.clientX, event.clientY);
    this.view.scrollDOM.classList.toggle("cm-dnd-hover", this.hovered !== null);
  }

  hideHandles() {
    if (this.active) return;
    this.hovered = null;
    this.hoveredColumn = null;
    this.handle.classList.remove("is-visible");
    this.columnHandle.classList.remove("is-visible");
    this.view.scrollDOM.classList.remove("cm-dnd-hover");
    if (!this.active) this.view.scrollDOM.classList.remove("cm-table-resize");
  }

  // The table drawn at a row line element.
  drawnTable(row: HTMLElement): DrawnTable | null {
    const table = tableAt(this.view.state, this.view.posAtDOM(row));
    if (!table) return null;
    const rows = table.rows.map((r) => lineElement(this.view, r.line.from)).filter((e): e is HTMLElement => e !== null);
    if (rows.length === 0) return null;
    const edges: Edges = [];
    for (let c = 0; c < table.columns; c++) {
      const box = columnBox(rows[0], c);
      if (box) edges.push(box);
    }
    if (edges.length === 0) return null;
    return { table, rows, edges, top: rows[0].getBoundingClientRect().top, bottom: rows[rows.length - 1].getBoundingClientRect().bottom };
  }

  rowElementAt(x: number, y: number): HTMLElement | null {
    for (const dy of [0, columnZone]) {
      const hit = this.view.dom.ownerDocument.elementFromPoint(x, y + dy);
      const row = hit instanceof Element ? hit.closest<HTMLElement>(".cm-table-row") : null;
      if (row && this.view.contentDOM.contains(row)) return row;
    }
    return null;
  }

  borderAt(x: number, y: number): { drawn: DrawnTable; edge: number } | null {
    const hit = this.view.dom.ownerDocument.elementFromPoint(x, y);
    const row = hit instanceof Element ? hit.closest<HTMLElement>(".cm-table-row") : null;
    if (!row || !this.view.contentDOM.contains(row)) return null;
    const drawn = this.drawnTable(row);
    if (!drawn || y < drawn.top || y > drawn.bottom) return null;
    const lines = [...drawn.edges.map((e) => e.left), drawn.edges[drawn.edges.length - 1].right];
    const place = drawn.table.place;
    for (let edge = 0; edge < lines.length; edge++) {
      if (edge === 0 && place === "left") continue;
      if (edge === lines.length - 1 && place === "right") continue;
      if (Math.abs(x - lines[edge]) <= borderReach) return { drawn, edge };
    }
    return null;
  }

  columnAt(x: number, y: number): { drawn: DrawnTable; column: number } | null {
    const row = this.rowElementAt(x, y);
    const drawn = row ? this.drawnTable(row) : null;
    if (!drawn || y < drawn.top - columnZone || y > drawn.bottom) return null;
    const column = drawn.edges.findIndex((e) => x >= e.left && x < e.right);
    return column < 0 ? null : { drawn, column };
  }

  placeColumnHandle() {
    const at = this.hoveredColumn;
    this.columnHandle.classList.toggle("is-visible", at !== null);
    if (!at) return;
    const host = this.view.dom.getBoundingClientRect();
    const edge = at.drawn.edges[at.column];
    this.columnHandle.style.left = `${(edge.left + edge.right) / 2 - handleHeight / 2 - host.left}px`;
    this.columnHandle.style.top = `${at.drawn.top - handleWidth / 2 - host.top}px`;
  }

  blockAt(x: number, y: number): { source: DragSource; line: number } | null {
    const view = this.view;
    const content = view.contentDOM.getBoundingClientRect();
    const pos = view.posAtCoords({ x: content.left + 1, y }, false);
    const line = view.state.doc.lineAt(pos);
    const source = dragSourceAt(view.state, line.number, false);
    if (!source) return this.hideBlockHandle();
    // The handle stands by the source's first shown line (past its settings comment line).
    let first = source.first;
    let element = lineElement(view, view.state.doc.line(first).from);
    while (element && element.offsetHeight === 0 && first < source.last) element = lineElement(view, view.state.doc.line(++first).from);
    if (!element) return this.hideBlockHandle();
    const box = element.getBoundingClientRect();
    const style = getComputedStyle(element);
    // The text start, or the list marker or task box drawn before it: the handle never covers them.
    let textStart = box.left + (parseFloat(style.paddingLeft) || 0);
    for (const child of element.children) {
      const r = child.getBoundingClientRect();
      if (r.width > 0 && r.left < textStart && r.left >= box.left) textStart = r.left;
    }
    const scroller = view.scrollDOM.getBoundingClientRect();
    const gap = parseFloat(getComputedStyle(view.dom).getPropertyValue("--dnd-handle-gap"));
    const left = Math.max(textStart - (Number.isFinite(gap) ? gap : handleGap) - handleWidth, scroller.left + 2);
    const lineHeight = Math.min(box.height, parseFloat(style.lineHeight) || box.height);
    const top = box.top + lineHeight / 2 - handleHeight / 2;
    const isNear = x < textStart && x >= left - hoverMargin && y >= top - 10 - box.height && y <= box.bottom + 10;
    if (!isNear && !this.handle.matches(":hover")) return this.hideBlockHandle();
    const host = view.dom.getBoundingClientRect();
    this.handle.style.left = `${left - host.left}px`;
    this.handle.style.top = `${top - host.top}px`;
    this.handle.classList.add("is-visible");
    return { source, line: line.number };
  }

  hideBlockHandle(): null {
    this.handle.classList.remove("is-visible");
    return null;
  }

  // --- Press and drag -----------------------------------------------------------------------

  pressHandle(event: PointerEvent, kind: "block" | "column") {
    if (event.button !== 0) return;
    event.preventDefault();
    event.stopPropagation();
    if (kind === "block" && this.hovered)
      this.press = { kind, source: this.hovered.source, line: this.hovered.line, x: event.clientX, y: event.clientY };
    else if (kind === "column" && this.hoveredColumn) this.press = { kind, ...this.hoveredColumn, x: event.clientX, y: event.clientY };
  }

  pressBorder(event: PointerEvent) {
    if (event.button !== 0 || !this.border || this.active) return;
    const { drawn, edge } = this.border;
    event.preventDefault();
    event.stopPropagation();
    const row = drawn.rows[0];
    const style = getComputedStyle(row);
    const inner = row.clientWidth - (parseFloat(style.paddingLeft) || 0) - (parseFloat(style.paddingRight) || 0);
    const unit = inner / 60;
    const codes = paddedDashes(drawn.table.dashes, drawn.table.columns);
    const isOuter = edge === 0 || edge === drawn.edges.length;
    const resizing = isOuter ? outerResizing(codes) : codes.map((_, i) => i === edge - 1 || i === edge);
    const widths = drawn.edges.map((e) => e.right - e.left);
    this.active = { kind: "resize", drawn, edge, unit, resizing, units: startingUnits({ widths, codes, unit }, resizing) };
    this.view.dom.ownerDocument.documentElement.classList.add("is-resizing");
    this.refresh();
  }

  move(event: PointerEvent) {
    const active = this.active;
    if (!active && this.press) {
      const press = this.press;
      if (Math.hypot(event.clientX - press.x, event.clientY - press.y) >= dragDistance) {
        this.press = null;
        if (press.kind === "block") this.startBlockDrag(press, event);
        else this.startColumnDrag(press);
      }
    }
    if (!this.active) return;
    event.preventDefault();
    if (this.active.kind === "block") {
      this.active.pointerY = event.clientY;
      this.dragBlock();
      this.autoScroll();
    } else if (this.active.kind === "column") this.dragColumn(event.clientX);
    else this.resize(event.clientX);
  }

  release(event: PointerEvent) {
    const press = this.press;
    this.press = null;
    if (press && !this.active) return this.click(press);
    const active = this.active;
    if (!active) return;
    event.preventDefault();
    if (active.kind === "block") this.dropBlock(active);
    else if (active.kind === "column") this.dropColumn(active);
    else this.endResize(active);
  }

  key(event: KeyboardEvent) {
    if (!this.active && !this.press) return;
    // Every key is swallowed while dragging; Escape cancels.
    event.preventDefault();
    event.stopPropagation();
    if (event.key === "Escape") this.cancel();
  }

  cancel(redraw = true) {
    this.press = null;
    const active = this.active;
    if (!active) return;
    this.active = null;
    if (active.kind !== "resize") active.preview.remove();
    if (active.kind === "block") cancelAnimationFrame(active.frame);
    this.endDragClasses();
    if (redraw) this.refresh();
  }

  endDragClasses() {
    const root = this.view.dom.ownerDocument.documentElement;
    root.classList.remove("is-dragging", "is-resizing");
    this.view.scrollDOM.classList.remove("cm-table-resize");
  }

  click(press: Press) {
    const view = this.view;
    if (press.kind === "column") {
      const handle = this.columnHandle.getBoundingClientRect();
      const caret = caretCell(view.state);
      const row = caret && caret.table.from === press.drawn.table.from ? caret.row : 0;
      view.dom.dispatchEvent(
        new CustomEvent("tablemenu", { detail: columnMenuDetail(press.drawn.table, row, press.column, handle.left, handle.bottom) }),
      );
      return;
    }
    // A table's or a table row's handle opens the row menu; other blocks open nothing.
    const line = view.state.doc.line(press.source.first);
    const table =
      tableAt(view.state, line.from) ??
      tableAt(view.state, view.state.doc.line(Math.min(press.source.first + 1, view.state.doc.lines)).from);
    if (!table || (!press.source.isRow && table.from > view.state.doc.line(press.source.last).to)) return;
    const row = press.source.isRow
      ? Math.max(
          0,
          table.rows.findIndex((r) => r.line.number === press.source.first),
        )
      : 0;
    const caret = caretCell(view.state);
    const column = caret && caret.table.from === table.from ? caret.column : 0;
    const handle = this.handle.getBoundingClientRect();
    view.dom.dispatchEvent(new CustomEvent("tablemenu", { detail: rowMenuDetail(table, row, column, handle.left, handle.bottom) }));
  }

  // --- Blocks -------------------------------------------------------------------------------

  lineTop = (n: number) => this.view.lineBlockAt(this.view.state.doc.line(n).from).top;
  lineBottom = (n: number) => this.view.lineBlockAt(this.view.state.doc.line(n).from).bottom;

  startBlockDrag(press: Extract<Press, { kind: "block" }>, event: PointerEvent) {
    const view = this.view;
    // The drag reads the whole parse; hovering only read what was parsed.
    const source = dragSourceAt(view.state, press.line) ?? press.source;
    const top = this.lineTop(source.first);
    const bottom = this.lineBottom(source.last);
    const preview = this.preview(source, press.kind);
    this.active = {
      kind: "block",
      source,
      slots: new Slots(view.state, source),
      slot: 0,
      startY: press.y,
      startScroll: view.scrollDOM.scrollTop,
      pointerY: event.clientY,
      top,
      bottom,
      preview,
      frame: 0,
    };
    this.handle.classList.remove("is-visible");
    view.dom.ownerDocument.documentElement.classList.add("is-dragging");
    this.dragBlock();
  }

  // A copy of the dragged lines inside a container with the editor's classes, over the lines.
  preview(source: DragSource, kind: string): HTMLElement {
    const view = this.view;
    const card = document.createElement("div");
    card.className = `cm-dnd-preview cm-dnd-preview--${kind === "block" ? this.cardKind(source) : "frame"}`;
    const editor = document.createElement("div");
    editor.className = view.dom.className.replace(/\bcm-focused\b/, "");
    const content = document.createElement("div");
    content.className = view.contentDOM.className;
    editor.appendChild(content);
    card.appendChild(editor);
    let box: { left: number; top: number; right: number; bottom: number } | null = null;
    for (let n = source.first; n <= source.last; n++) {
      const element = lineElement(view, view.state.doc.line(n).from);
      if (!element) continue;
      content.appendChild(element.cloneNode(true));
      const r = element.getBoundingClientRect();
      box = box
        ? {
            left: Math.min(box.left, r.left),
            top: Math.min(box.top, r.top),
            right: Math.max(box.right, r.right),
            bottom: Math.max(box.bottom, r.bottom),
          }
        : { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    }
    const at = box ?? view.contentDOM.getBoundingClientRect();
    const px = (v: number) => `${Math.round(v * 1000) / 1000}px`;
    const [width, height] = [at.right - at.left, at.bottom - at.top];
    Object.assign(card.style, { position: "fixed", left: px(at.left), top: px(at.top), width: px(width), height: px(height) });
    // The copy is laid out as wide as the lines, without the editor's own room around them.
    Object.assign(editor.style, { position: "static", height: "auto", width: px(width), margin: "0", padding: "0", transform: "none" });
    Object.assign(content.style, { padding: "0", margin: "0", minHeight: "0", width: px(width) });
    card.style.setProperty("--card-left", px(at.left));
    card.style.setProperty("--card-top", px(at.top));
    card.style.setProperty("--card-width", px(width));
    card.style.setProperty("--card-height", px(height));
    document.body.appendChild(card);
    return card;
  }

  cardKind(source: DragSource): string {
    if (source.isRow) return "square";
    const text = this.view.state.doc.line(source.first).text;
    if (tableAt(this.view.state, this.view.state.doc.line(source.first).from)) return "square";
    return /^\s*(```|~~~)/.test(text) ? "code" : "round";
  }

  // The slot for the dragged block's place: the middles of the slots it has passed.
  dragBlock() {
    const drag = this.active;
    if (!drag || drag.kind !== "block") return;
    const dy = drag.pointerY - drag.startY + (this.view.scrollDOM.scrollTop - drag.startScroll);
    drag.preview.style.transform = `translateY(${drag.pointerY - drag.startY}px)`;
    const { source, slots } = drag;
    const lines = this.view.state.doc.lines;
    let slot = 0;
    if (dy > 0) {
      let previous = drag.bottom;
      for (let k = 1; k <= mostSlots; k++) {
        const at = slots.at(k);
        if (!at) break;
        const cut = Math.min(source.last + (at.line - source.first), lines);
        const edge = this.lineBottom(cut);
        if (drag.bottom + dy < (previous + edge) / 2) break;
        slot = k;
        previous = edge;
      }
    } else if (dy < 0) {
      let previous = drag.top;
      for (let k = 1; k <= mostSlots; k++) {
        const at = slots.at(-k);
        if (!at) break;
        const cut = Math.max(source.first - (source.first - at.line), 1);
        const edge = this.lineTop(cut);
        if (drag.top + dy > (previous + edge) / 2) break;
        slot = -k;
        previous = edge;
      }
    }
    if (slot !== drag.slot) {
      drag.slot = slot;
      this.refresh();
    }
  }

  autoScroll() {
    const drag = this.active;
    if (!drag || drag.kind !== "block") return;
    cancelAnimationFrame(drag.frame);
    const box = this.view.scrollDOM.getBoundingClientRect();
    const depth =
      drag.pointerY < box.top + scrollZone
        ? drag.pointerY - (box.top + scrollZone)
        : drag.pointerY > box.bottom - scrollZone
          ? drag.pointerY - (box.bottom - scrollZone)
          : 0;
    if (depth === 0) return;
    const step = Math.max(-scrollStep, Math.min(scrollStep, (scrollStep * depth) / scrollZone));
    drag.frame = requestAnimationFrame(() => {
      if (this.active !== drag) return;
      this.view.scrollDOM.scrollTop += step;
      this.dragBlock();
      this.autoScroll();
    });
  }

  dropBlock(drag: BlockDrag) {
    const view = this.view;
    const previewTop = drag.preview.getBoundingClientRect().top;
    this.cancel(false);
    const drop = dropAt(drag.slots, drag.slot);
    if (!drop) return this.refresh();
    view.dispatch({
      changes: drop.changes,
      selection: drop.selection,
      effects: [droppedLine.of(drop.line), redraw.of(null)],
      annotations: isolateHistory.of("full"),
      userEvent: userEvents.moveDrop,
    });
    // The dropped lines slide from where the preview was to their new place.
    const newTop = view.lineBlockAt(view.state.doc.line(drop.line).from).top + view.documentTop;
    const count = drag.source.last - drag.source.first;
    view.dispatch({
      effects: slideEffect.of({ spans: [{ first: drop.line, last: drop.line + count, shift: previewTop - newTop }], isDrop: true }),
    });
    view.focus();
  }

  // --- Columns ------------------------------------------------------------------------------

  startColumnDrag(press: Extract<Press, { kind: "column" }>) {
    const view = this.view;
    const { drawn, column } = press;
    // A selection collapses to the column's cell in the caret's row.
    const caret = caretCell(view.state);
    if (!view.state.selection.main.empty) {
      const row = caret && caret.table.from === drawn.table.from ? caret.row : 0;
      const cell = drawn.table.rows[row]?.cells[column];
      if (cell) view.dispatch({ selection: { anchor: cell.textFrom }, userEvent: userEvents.select });
    }
    const edge = drawn.edges[column];
    const preview = document.createElement("div");
    preview.className = "cm-dnd-preview cm-dnd-preview--frame cm-dnd-preview--square";
    Object.assign(preview.style, {
      position: "fixed",
      left: `${edge.left}px`,
      top: `${drawn.top}px`,
      width: `${edge.right - edge.left}px`,
      height: `${drawn.bottom - drawn.top}px`,
      pointerEvents: "none",
      zIndex: "50",
    });
    document.body.appendChild(preview);
    this.active = { kind: "column", drawn, column, startX: press.x, slot: 0, preview };
    this.columnHandle.classList.remove("is-visible");
    view.dom.ownerDocument.documentElement.classList.add("is-dragging");
    this.refresh();
  }

  dragColumn(x: number) {
    const drag = this.active;
    if (!drag || drag.kind !== "column") return;
    const dx = x - drag.startX;
    drag.preview.style.transform = `translateX(${dx}px)`;
    const { edges } = drag.drawn;
    const own = edges[drag.column];
    let slot = 0;
    if (dx > 0) for (let c = drag.column + 1; c < edges.length && own.right + dx > (edges[c].left + edges[c].right) / 2; c++) slot++;
    else if (dx < 0) for (let c = drag.column - 1; c >= 0 && own.left + dx < (edges[c].left + edges[c].right) / 2; c--) slot--;
    if (slot !== drag.slot) {
      drag.slot = slot;
      this.refresh();
    }
  }

  dropColumn(drag: ColumnDrag) {
    this.cancel(false);
    const view = this.view;
    if (drag.slot === 0) return this.refresh();
    const caret = caretCell(view.state);
    const row = caret && caret.table.from === drag.drawn.table.from ? caret.row : 0;
    runTableAction(view, "moveColumn", { pos: drag.drawn.table.node.from, row, column: drag.column, to: drag.column + drag.slot });
    view.focus();
  }

  // --- Resizing -----------------------------------------------------------------------------

  resize(x: number) {
    const active = this.active;
    if (!active || active.kind !== "resize") return;
    const { drawn, edge, unit, resizing } = active;
    const edges = drawn.edges;
    if (edge > 0 && edge < edges.length) active.units = innerBorderUnits(active.units, edge - 1, x - edges[edge - 1].left, unit);
    else {
      const left = edges[0].left;
      const right = edges[edges.length - 1].right;
      const width = drawn.table.place === "center" ? 2 * Math.abs(x - (left + right) / 2) : edge === 0 ? right - x : x - left;
      active.units = outerBorderUnits(active.units, resizing, width, unit);
    }
    this.refresh();
  }

  endResize(active: Resize) {
    this.active = null;
    this.endDragClasses();
    const view = this.view;
    const caret = caretCell(view.state);
    const inTable = caret && caret.table.from === active.drawn.table.from;
    const codes = paddedDashes(active.drawn.table.dashes, active.drawn.table.columns);
    const dashes = active.units.map((u, i) => (codes[i] === 1 && !active.resizing[i] ? 1 : u));
    const isChanged = dashes.some((d, i) => d !== codes[i]);
    this.refresh();
    if (isChanged)
      runTableAction(view, "setWidths", {
        pos: active.drawn.table.node.from,
        row: inTable ? caret.row : 0,
        column: inTable ? caret.column : 0,
        dashes,
      });
    view.focus();
  }

  // --- Settling and bumping columns -----------------------------------------------------------

  rowLines(tablePos: number): number[] {
    const table = tableAt(this.view.state, tablePos);
    return table ? table.rows.map((r) => r.line.number) : [];
  }

  settleColumns(event: CustomEvent<{ table: number; lefts: number[]; moves: { from: number; to: number }[] }>) {
    if (this.active) return;
    const { table: pos, lefts, moves } = event.detail;
    const table = tableAt(this.view.state, pos);
    const first = table && lineElement(this.view, table.rows[0].line.from);
    if (!table || !first) return;
    const shifts = new Map<number, number>();
    for (const { from, to } of moves) {
      const box = columnBox(first, to);
      if (box && lefts[from] !== undefined) shifts.set(to, lefts[from] - box.left);
    }
    if ([...shifts.values()].every((s) => Math.round(s) === 0)) return;
    this.settle = { lines: table.rows.map((r) => r.line.number), shifts, phase: "instant" };
    this.refresh();
    // Drawn at the old places without transition, then, after a layout, let go to slide home.
    void this.view.contentDOM.offsetHeight;
    requestAnimationFrame(() => {
      if (!this.settle) return;
      this.settle = { ...this.settle, phase: "sliding" };
      this.refresh();
      this.timers.push(
        setTimeout(() => {
          this.settle = null;
          this.refresh();
        }, settleTime),
      );
    });
  }

  bumpColumn(event: CustomEvent<{ table: number; column: number; direction: string }>) {
    if (this.active || this.settle) return;
    const { table, column, direction } = event.detail;
    this.columnBump = { lines: this.rowLines(table), column, direction, phase: this.columnBump?.phase === "a" ? "b" : "a" };
    this.refresh();
    const bump = this.columnBump;
    this.timers.push(
      setTimeout(() => {
        if (this.columnBump !== bump) return;
        this.columnBump = null;
        this.refresh();
      }, 201 + 50),
    );
  }

  // --- Drawing ------------------------------------------------------------------------------

  refresh() {
    this.view.dispatch({ effects: redraw.of(null) });
  }

  draw(): DecorationSet {
    const doc = this.view.state.doc;
    const out: Range<Decoration>[] = [];
    const line = (n: number, className: string, style = "") => {
      if (n < 1 || n > doc.lines) return;
      out.push(Decoration.line(style ? { class: className, attributes: { style } } : { class: className }).range(doc.line(n).from));
    };
    const active = this.active;
    if (active?.kind === "block") {
      const { source, slot } = active;
      const height = active.bottom - active.top;
      let from = 0;
      let to = -1;
      const at = slot === 0 ? null : active.slots.at(slot);
      if (at && slot > 0) [from, to] = [source.last + 1, Math.min(source.last + (at.line - source.first), doc.lines)];
      if (at && slot < 0) [from, to] = [Math.max(at.line, 1), source.first - 1];
      const shift = slot > 0 ? -height : height;
      for (let n = Math.max(1, Math.min(from, source.first) - 1); n <= Math.min(doc.lines, Math.max(to, source.last) + 1); n++) {
        if (n >= source.first && n <= source.last) line(n, "cm-dnd-gap");
        else if (n >= from && n <= to) line(n, "cm-dnd-line", `transform: translateY(${Math.round(shift * 1000) / 1000}px)`);
        else line(n, "cm-dnd-line");
      }
    } else if (active?.kind === "column") {
      const order = Array.from({ length: active.drawn.table.columns }, (_, i) => i);
      order.splice(active.column, 1);
      order.splice(active.column + active.slot, 0, active.column);
      const classes = `cm-dnd-columns cm-dnd-gap-col-${active.column}${orderClasses(order, active.column)}`;
      const width = active.drawn.edges[active.column].right - active.drawn.edges[active.column].left;
      const shifts = order
        .map((c, i) =>
          c === active.column
            ? ""
            : i < order.indexOf(active.column) !== c < active.column
              ? `--dnd-shift-${c}: ${c < active.column ? width : -width}px`
              : "",
        )
        .filter(Boolean)
        .join("; ");
      for (const n of active.drawn.table.rows.map((r) => r.line.number)) line(n, `${classes} cm-dnd-sliding`, shifts);
    } else if (active?.kind === "resize") {
      const widths = active.units.map((u, i) =>
        u === 1 && !active.resizing[i] ? active.drawn.edges[i].right - active.drawn.edges[i].left : u * active.unit,
      );
      const total = widths.reduce((s, w) => s + w, 0);
      const px = (v: number) => `${Math.round(v * 1000) / 1000}px`;
      const style = [
        `--resize-table-width: ${px(total)}`,
        `--table-width: ${px(total)}`,
        ...widths.flatMap((w, i) => [`--resize-w-${i}: ${px(w)}`, `--w-${i}: ${px(w)}`]),
      ].join("; ");
      for (const n of active.drawn.table.rows.map((r) => r.line.number)) line(n, "cm-table-resizing", style);
    }
    if (this.settle) {
      const { shifts, phase } = this.settle;
      const style = [...shifts].map(([c, s]) => `--dnd-shift-${c}: ${phase === "instant" ? Math.round(s * 1000) / 1000 : 0}px`).join("; ");
      for (const n of this.settle.lines) line(n, `cm-dnd-columns ${phase === "instant" ? "cm-dnd-instant" : "cm-dnd-sliding"}`, style);
    } else if (this.columnBump && !active) {
      const { column, direction, phase, lines } = this.columnBump;
      for (const n of lines)
        line(n, `cm-dnd-columns cm-col-bump-${column} cm-bump-${direction}-${phase}`, "--bump: 3px; --bump-duration: 201ms");
    }
    return Decoration.set(out, true);
  }

  destroy() {
    this.cancel(false);
    this.timers.forEach(clearTimeout);
    this.stops.forEach((stop) => stop());
    this.handle.remove();
    this.columnHandle.remove();
  }
}

// The order classes: the column directly left of the dragged one, and the last column.
function orderClasses(order: readonly number[], dragged: number): string {
  const at = order.indexOf(dragged);
  let classes = at > 0 ? ` cm-dnd-right-${order[at - 1]}` : "";
  const last = order[order.length - 1];
  if (last !== dragged) classes += ` cm-dnd-right-${last} cm-dnd-edge-${last}`;
  return classes;
}

const theme = EditorView.baseTheme({
  "&": { "--dnd-handle-width": `${handleWidth}px`, "--dnd-handle-height": `${handleHeight}px`, "--dnd-preview-opacity": "1" },
  ".cm-dnd-handle": {
    position: "absolute",
    width: "var(--dnd-handle-width)",
    height: "var(--dnd-handle-height)",
    borderRadius: "3px",
    cursor: "grab",
    opacity: "0",
    pointerEvents: "none",
    zIndex: "5",
    backgroundImage: "radial-gradient(circle, var(--color--text-muted, #8a8a90) 1.2px, transparent 1.6px)",
    backgroundSize: "6px 6px",
    backgroundPosition: "center",
    transition: "opacity 120ms",
  },
  ".cm-dnd-handle.is-visible": { opacity: "0.8", pointerEvents: "auto" },
  ".cm-dnd-handle:hover": { opacity: "1", backgroundColor: "var(--color--hover, rgba(0, 0, 0, 0.06))" },
  ".cm-dnd-column-handle": { width: "var(--dnd-handle-height)", height: "var(--dnd-handle-width)" },
  ".cm-table-resize .cm-content, .cm-table-resize": { cursor: "col-resize" },
  ".cm-line.cm-dnd-gap": { visibility: "hidden" },
  ".cm-line.cm-dnd-line": { transition: "transform var(--move-duration, 150ms) ease-out" },
  ".cm-dnd-columns .cm-table-cell, .cm-dnd-columns .cm-table-empty": { position: "relative" },
  ".cm-dnd-sliding .cm-table-cell, .cm-dnd-sliding .cm-table-empty": { transition: "transform 150ms ease-out" },
  ".cm-dnd-instant .cm-table-cell, .cm-dnd-instant .cm-table-empty": { transition: "none" },
  ...Object.fromEntries(
    Array.from({ length: 64 }, (_, i) => [
      [`.cm-dnd-columns .cm-col-${i}`, { transform: `translateX(var(--dnd-shift-${i}, 0px))` }],
      [`.cm-dnd-gap-col-${i} .cm-col-${i}`, { opacity: "0.25" }],
      [
        `.cm-col-bump-${i}.cm-bump-left-a .cm-col-${i}, .cm-col-bump-${i}.cm-bump-left-b .cm-col-${i}`,
        { animation: "cm-col-bump-left var(--bump-duration) ease-out" },
      ],
      [
        `.cm-col-bump-${i}.cm-bump-right-a .cm-col-${i}, .cm-col-bump-${i}.cm-bump-right-b .cm-col-${i}`,
        { animation: "cm-col-bump-right var(--bump-duration) ease-out" },
      ],
    ]).flat(),
  ),
  "@keyframes cm-col-bump-left": { "40%": { transform: "translateX(calc(-1 * var(--bump)))" } },
  "@keyframes cm-col-bump-right": { "40%": { transform: "translateX(var(--bump))" } },
});

const previewTheme = `
.cm-dnd-preview { pointer-events: none; z-index: 50; overflow: hidden; opacity: var(--dnd-preview-opacity, 1); box-shadow: 0 6px 18px rgba(0, 0, 0, 0.18); background: var(--color--paper, #fff); }
.cm-dnd-preview--round { border-radius: 0.5rem; }
.cm-dnd-preview--code { border-radius: 0.3rem; }
.cm-dnd-preview--frame { outline: 2px solid var(--color--accent, #3b73d9); background: transparent; box-shadow: none; }
.cm-dnd-preview .cm-content { padding: 0; }
`;

// The preview lives outside the editor, so its card rules go in the document's head once.
function addPreviewStyle() {
  if (typeof document === "undefined" || document.getElementById("cm-dnd-preview-style")) return;
  const style = document.createElement("style");
  style.id = "cm-dnd-preview-style";
  style.textContent = previewTheme;
  document.head.appendChild(style);
}

/// Drag and drop of blocks, rows and columns, and border resizing: one plugin, in both views.
export function dragAndDrop(): Extension {
  return [
    ViewPlugin.fromClass(
      class {
        machine: DragMachine;
        constructor(view: EditorView) {
          addPreviewStyle();
          this.machine = new DragMachine(view);
        }
        get decorations() {
          return this.machine.decorations;
        }
        update(update: ViewUpdate) {
          this.machine.update(update);
        }
        destroy() {
          this.machine.destroy();
        }
      },
      { decorations: (plugin) => plugin.decorations },
    ),
    theme,
  ];
}
