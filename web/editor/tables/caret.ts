// The caret and selection inside drawn tables: carets kept in cells, Backspace and Delete kept to
// the cell they start in, and covered rows shown as selected.
import { syntaxTree } from "@codemirror/language";
import { Annotation, EditorSelection, EditorState, Transaction, type Extension, type Range } from "@codemirror/state";
import { Decoration, EditorView, ViewPlugin, type DecorationSet, type ViewUpdate } from "@codemirror/view";
import { placeNativeCaret } from "../core/internals";
import { isEvent, userEvents } from "../core/tags";
import { inlineMarksOfLine, stepOverMarks } from "../formatted/inlineMarks";
import { boundsOfCells, cellAt, cellSpan, reachedRows, selectedRows, tableAt, tableOf, type Table } from "./model";

/// Where a caret in a table row may stand: the position itself when it lies in a cell's caret span,
/// else the nearest cell start or end; positions outside rows stay.
export function clampedCaret(state: EditorState, pos: number): { pos: number; assoc: -1 | 1 } | null {
  // Only lines with a pipe belong to a table.
  if (!state.doc.lineAt(pos).text.includes("|")) return null;
  const table = tableAt(state, pos);
  if (!table) return null;
  const doc = state.doc;
  if (table.delimiter && doc.lineAt(pos).number === table.delimiter.number) {
    // The hidden delimiter row: the end of the row above it, else the start of the row below.
    const above = table.rows.filter((row) => row.line.number < table.delimiter!.number).pop();
    const below = table.rows.find((row) => row.line.number > table.delimiter!.number);
    const bounds = above ? boundsOfCells(doc, above.cells) : below ? boundsOfCells(doc, below.cells) : null;
    return bounds ? { pos: above ? bounds.end : bounds.start, assoc: above ? -1 : 1 } : null;
  }
  const at = cellAt(table, pos);
  if (!at) return null;
  const cells = table.rows[at.row].cells;
  const spans = cells.map((cell) => cellSpan(doc, cell));
  if (spans.length === 0) return null;
  for (const span of spans) {
    if (pos >= span.start && pos <= span.end) return { pos, assoc: pos === span.end && pos > span.start ? -1 : 1 };
  }
  if (pos < spans[0].start) return { pos: spans[0].start, assoc: 1 };
  for (let i = 0; i < spans.length - 1; i++) {
    if (pos > spans[i].end && pos < spans[i + 1].start) {
      const isNearerEnd = pos - spans[i].end <= spans[i + 1].start - pos;
      return isNearerEnd ? { pos: spans[i].end, assoc: -1 } : { pos: spans[i + 1].start, assoc: 1 };
    }
  }
  return { pos: spans[spans.length - 1].end, assoc: -1 };
}

/// Marks a move to the place before or after a table at the document's edge, which the clamp leaves alone.
export const toTableEdge = Annotation.define<boolean>();

// Empty ranges in table rows move into the row's caret span.
const caretClamp = EditorState.transactionFilter.of((tr) => {
  if ((!tr.selection && !tr.docChanged) || tr.annotation(toTableEdge)) return tr;
  const state = tr.state;
  const selection = state.selection;
  if (!selection.ranges.some((r) => r.empty)) return tr;
  let isMoved = false;
  const ranges = selection.ranges.map((range) => {
    if (!range.empty) return range;
    const place = clampedCaret(state, range.head);
    if (!place || (place.pos === range.head && place.assoc === range.assoc)) return range;
    if (place.pos === range.head && !tr.selection) return range;
    isMoved = true;
    return EditorSelection.cursor(place.pos, place.assoc);
  });
  if (!isMoved) return tr;
  return [tr, { selection: EditorSelection.create(ranges, selection.mainIndex), sequential: true }];
});

/// The deletion a Backspace or Delete makes when it starts in a cell: clipped to that cell, or null when nothing is left.
export function clippedDeletion(state: EditorState, from: number, to: number, head: number): { from: number; to: number } | null | "keep" {
  const table = tableAt(state, head);
  const at = table && cellAt(table, head);
  if (!table || !at) return "keep";
  const cell = table.rows[at.row].cells[at.column];
  if (!cell) return "keep";
  const span = cellSpan(state.doc, cell);
  if (head < span.start || head > span.end) return "keep";
  const clipped = { from: Math.max(from, span.start), to: Math.min(to, span.end) };
  return clipped.to > clipped.from ? clipped : null;
}

const deletionClip = EditorState.transactionFilter.of((tr) => {
  if (!tr.docChanged || !isEvent(tr, userEvents.deleteBackward, userEvents.deleteForward)) return tr;
  const start = tr.startState;
  const main = start.selection.main;
  if (!main.empty) return tr;
  let from = -1;
  let to = -1;
  let inserts = false;
  let count = 0;
  tr.changes.iterChanges((fromA, toA, _fromB, _toB, inserted) => {
    count++;
    from = fromA;
    to = toA;
    if (inserted.length > 0) inserts = true;
  });
  if (count !== 1 || inserts) return tr;
  const clipped = clippedDeletion(start, from, to, main.head);
  if (clipped === "keep" || (clipped && clipped.from === from && clipped.to === to)) return tr;
  if (clipped === null) return { selection: start.selection };
  const head = main.head > clipped.from ? clipped.from : main.head;
  return {
    changes: clipped,
    selection: EditorSelection.cursor(head),
    userEvent: tr.annotation(Transaction.userEvent) ?? userEvents.deleteBackward,
  };
});

// The row classes of covered, following and reached rows.
function selectedRowClasses(view: EditorView): DecorationSet {
  const state = view.state;
  const marks: Range<Decoration>[] = [];
  const main = state.selection.main;
  if (main.empty) return Decoration.none;
  const seen = new Set<number>();
  syntaxTree(state).iterate({
    from: main.from,
    to: main.to,
    enter: (node) => {
      if (node.name !== "Table") return;
      if (seen.has(node.from)) return false;
      seen.add(node.from);
      const table: Table = tableOf(state, node.node);
      const covered = selectedRows(state, table, main.from, main.to);
      const reached = reachedRows(state, table, main.from, main.to);
      table.rows.forEach((row, i) => {
        const classes = [
          covered[i] && "cm-table-row-selected",
          !covered[i] && i > 0 && covered[i - 1] && "cm-table-row-below-selected",
          reached[i] && "cm-table-row-reached",
        ].filter(Boolean);
        if (classes.length) marks.push(Decoration.line({ class: classes.join(" ") }).range(row.line.from));
      });
      return false;
    },
  });
  return Decoration.set(marks, true);
}

const selectedRowsPlugin = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;
    constructor(view: EditorView) {
      this.decorations = selectedRowClasses(view);
    }
    update(update: ViewUpdate) {
      if (update.selectionSet || update.docChanged || update.viewportChanged) this.decorations = selectedRowClasses(update.view);
    }
  },
  { decorations: (plugin) => plugin.decorations },
);

// The text node and offset at the edge of the text beside a DOM position: the end of the text
// before it (side -1) or the start of the text after it (side 1).
function textBeside(at: { node: Node; offset: number }, side: -1 | 1): [Node, number] | null {
  if (at.node.nodeType === Node.TEXT_NODE) return [at.node, at.offset];
  let node: Node | null = at.node.childNodes[side < 0 ? at.offset - 1 : at.offset] ?? null;
  while (node && node.nodeType !== Node.TEXT_NODE) {
    if (node instanceof HTMLElement && node.contentEditable === "false") return null;
    node = side < 0 ? node.lastChild : node.firstChild;
  }
  return node ? [node, side < 0 ? (node.nodeValue ?? "").length : 0] : null;
}

// Text typed in a cell goes where the editor's caret is: the browser's own editing would put it
// wherever its caret settled among the cell's drawn edges and hidden padding.
const cellTyping = EditorView.domEventHandlers({
  beforeinput(event, view) {
    if (event.inputType !== "insertText" || !event.data || view.composing) return false;
    const main = view.state.selection.main;
    const table = tableAt(view.state, main.head);
    if (!table || !cellAt(table, main.head) || view.state.selection.ranges.length !== 1) return false;
    event.preventDefault();
    view.dispatch(view.state.replaceSelection(event.data), { userEvent: userEvents.type, scrollIntoView: true });
    // The browser's own caret stays at the end of the typed text: beside the hidden padding that
    // follows, it would settle on the next line it can edit.
    const place = textBeside(view.domAtPos(view.state.selection.main.head), -1);
    const selection = document.getSelection();
    if (place && selection && view.state.selection.main.empty) selection.collapse(place[0], place[1]);
    return true;
  },
});

// Where the browser's caret goes for a caret at a cell's start or end: the position in the cell's
// text that only hidden marks separate from it, as `pos` with the side it is reached from; null
// when the caret stands elsewhere or something shown lies between (a picture, a break).
function cellTextEdge(state: EditorState): { head: number; pos: number; side: -1 | 1 } | null {
  const { main, ranges } = state.selection;
  if (ranges.length !== 1 || !main.empty || !state.doc.lineAt(main.head).text.includes("|")) return null;
  const table = tableAt(state, main.head);
  const at = table && cellAt(table, main.head);
  const cell = at && table.rows[at.row].cells[at.column];
  if (!cell || cell.text === "") return null;
  const span = cellSpan(state.doc, cell);
  const side = main.head === span.start ? 1 : main.head === span.end ? -1 : 0;
  if (side === 0) return null;
  const pos = stepOverMarks(inlineMarksOfLine(state, main.head), main.head, side);
  if (pos === main.head || pos < span.start || pos > span.end) return null;
  return { head: main.head, pos, side };
}

// At a cell's start or end the view puts the browser's caret beside the hidden marks there, in the
// cell element between drawn pieces; it goes into the cell's text instead, where the browser draws
// and types from the text itself.
const nativeCaret = ViewPlugin.fromClass(
  class {
    update(update: ViewUpdate) {
      const edge = cellTextEdge(update.state);
      if (!edge) return;
      update.view.requestMeasure({
        key: nativeCaret,
        read: () => null,
        write: (_, view) => {
          const now = cellTextEdge(view.state);
          if (!view.hasFocus || !now || now.head !== edge.head || now.pos !== edge.pos) return;
          const text = textBeside(view.domAtPos(now.pos, now.side), now.side);
          if (text && view.posAtDOM(text[0], text[1]) === now.pos) placeNativeCaret(view, text[0], text[1]);
        },
      });
    }
  },
);

/// The caret rules of drawn tables.
export function tableCaret(): Extension {
  return [caretClamp, deletionClip, selectedRowsPlugin, cellTyping, nativeCaret];
}
