// The place before a fenced code block or a table that opens the document. The block's opening
// fence line is hidden, and a table's first line is drawn as cells, so no line of the text stands
// above the block for the caret: the caret stands at the block's start, is drawn there, and what
// is typed there starts a new paragraph above the block. Before a table the place is reached only
// by Left from the first cell, since a click at the row's start means its first cell.
import { syntaxTree } from "@codemirror/language";
import { EditorSelection, EditorState, Prec, StateEffect, StateField, type Extension } from "@codemirror/state";
import { Decoration, EditorView, keymap, ViewPlugin, type Command, type KeyBinding, type ViewUpdate } from "@codemirror/view";
import { userEvents } from "../core/tags";
import { toTableEdge } from "../tables/caret";
import { boundsOfCells, tableAt } from "../tables/model";
import { DrawnCaret, typingAt } from "./typing";

/// The fenced code block on line 1 with a line of code: where its code starts, or null.
export function startCodeOf(state: EditorState): { inside: number; fenceEnd: number } | null {
  const first = syntaxTree(state).topNode.firstChild;
  if (!first || first.name !== "FencedCode" || first.from !== 0) return null;
  const doc = state.doc;
  const fence = doc.line(1);
  const marks = first.getChildren("CodeMark");
  const closing = marks.length > 1 ? doc.lineAt(marks[marks.length - 1].from).number : null;
  // At least one line of code between the fences (or below an open fence).
  if (doc.lines < 2 || closing === 2) return null;
  return { inside: doc.line(2).from, fenceEnd: fence.to };
}

/// The table that opens the document (on line 1, or below a settings line there) with cells in its
/// first row: the place before it (its first row's start) and its first cell's start, or null.
export function startTableOf(state: EditorState): { before: number; inside: number } | null {
  const doc = state.doc;
  for (const number of [1, 2]) {
    if (number > doc.lines) return null;
    const line = doc.line(number);
    if (!line.text.includes("|")) continue;
    const table = tableAt(state, line.from);
    const first = table?.rows[0];
    if (!table || !first || table.node.parent?.parent) return null;
    if (first.line.number !== number || (number === 2 && table.settings?.number !== 1)) return null;
    const bounds = boundsOfCells(doc, first.cells);
    return bounds ? { before: first.line.from, inside: bounds.start } : null;
  }
  return null;
}

const setBeforeTable = StateEffect.define<boolean>();

// Whether an arrow put the caret before the opening table; any other move or any change ends it.
const beforeTable = StateField.define<boolean>({
  create: () => false,
  update(value, tr) {
    for (const effect of tr.effects) if (effect.is(setBeforeTable)) return effect.value;
    return value && !tr.docChanged && !tr.selection ? value : false;
  },
});

const isBeforeTable = (state: EditorState) => state.field(beforeTable, false) === true && startTableOf(state) !== null;

/// Whether the caret stands before the code block or table that opens the document.
export function isOutsideBefore(state: EditorState): boolean {
  const main = state.selection.main;
  if (state.selection.ranges.length !== 1 || !main.empty) return false;
  if (isBeforeTable(state)) return true;
  return main.head === 0 && startCodeOf(state) !== null;
}

const caretMark = Decoration.widget({ widget: new DrawnCaret("span", "cm-outside-code cm-outside-code--before"), side: -1 });
const tableCaretMark = Decoration.widget({ widget: new DrawnCaret("span", "cm-outside-table cm-outside-table--before"), side: -1 });

const drawn = [
  EditorView.decorations.compute(["selection", "doc", beforeTable], (state) => {
    if (!isOutsideBefore(state)) return Decoration.none;
    const table = isBeforeTable(state) ? startTableOf(state) : null;
    if (table) return Decoration.set(tableCaretMark.range(table.before));
    const code = startCodeOf(state);
    return code ? Decoration.set(caretMark.range(code.inside)) : Decoration.none;
  }),
  EditorView.editorAttributes.compute(["selection", "doc", beforeTable], (state): Record<string, string> =>
    isOutsideBefore(state) ? { class: "cm-caret-outside" } : {},
  ),
];

// Before a table the browser's caret would stand in the first cell: it is kept in the drawn caret.
const nativeCaret = ViewPlugin.fromClass(
  class {
    update(update: ViewUpdate) {
      if (!isBeforeTable(update.state)) return;
      update.view.requestMeasure({
        read: () => null,
        write: (_, view) => {
          const text = view.contentDOM.querySelector(".cm-outside-table--before .cm-drawn-caret")?.firstChild;
          if (text && view.hasFocus) document.getSelection()?.collapse(text, 0);
        },
      });
    }
  },
);

// A caret put into the hidden opening fence line (after its start) goes to the place before the block.
const fenceCaret = EditorState.transactionFilter.of((tr) => {
  if (!tr.selection || tr.selection.ranges.length !== 1 || !tr.selection.main.empty) return tr;
  const head = tr.selection.main.head;
  if (head === 0 || head > tr.newDoc.line(1).length) return tr;
  const code = startCodeOf(tr.state);
  if (!code || head > code.fenceEnd) return tr;
  return [tr, { selection: EditorSelection.cursor(0), sequential: true }];
});

/// Starts a new paragraph above the opening code block or table with a text (empty for Enter).
export function typeBefore(view: EditorView, text: string, userEvent: string = userEvents.type): boolean {
  if (!isOutsideBefore(view.state)) return false;
  view.dispatch({
    changes: { from: 0, insert: text + "\n\n" },
    selection: EditorSelection.cursor(text.length),
    scrollIntoView: true,
    userEvent,
  });
  return true;
}

const select = (view: EditorView, pos: number) => {
  view.dispatch({ selection: EditorSelection.cursor(pos), userEvent: userEvents.select, scrollIntoView: true });
  return true;
};

/// Left from the opening table's first cell start: the caret goes to the place before the table.
export const toBeforeTable: Command = (view) => {
  const table = startTableOf(view.state);
  const main = view.state.selection.main;
  if (!table || view.state.selection.ranges.length !== 1 || !main.empty || main.head !== table.inside) return false;
  view.dispatch({
    selection: EditorSelection.cursor(table.before),
    effects: setBeforeTable.of(true),
    annotations: toTableEdge.of(true),
    userEvent: userEvents.select,
    scrollIntoView: true,
  });
  return true;
};

// From the code's first line to the place before it, and back.
const toBefore: Command = (view) => {
  const code = startCodeOf(view.state);
  const main = view.state.selection.main;
  if (!code || view.state.selection.ranges.length !== 1 || !main.empty || main.head !== code.inside) return false;
  return select(view, 0);
};

const intoCode: Command = (view) => {
  if (!isOutsideBefore(view.state)) return false;
  const table = isBeforeTable(view.state) ? startTableOf(view.state) : null;
  return select(view, table ? table.inside : startCodeOf(view.state)!.inside);
};

// Up on the code's first line stays on it rather than entering the hidden fence line.
const upInFirstLine: Command = (view) => {
  const code = startCodeOf(view.state);
  const main = view.state.selection.main;
  if (!code || view.state.selection.ranges.length !== 1 || !main.empty) return false;
  const line = view.state.doc.lineAt(main.head);
  if (line.number !== 2 || main.head === code.inside) return false;
  return select(view, line.from);
};

// Claimed there: nothing lies before the place.
const stay: Command = (view) => isOutsideBefore(view.state);

const beforeKeymap: readonly KeyBinding[] = [
  { key: "ArrowLeft", run: (view) => toBefore(view) || toBeforeTable(view) || stay(view) },
  { key: "ArrowRight", run: intoCode },
  { key: "ArrowDown", run: intoCode },
  { key: "ArrowUp", run: (view) => upInFirstLine(view) || stay(view) },
  { key: "Delete", run: intoCode },
  { key: "Backspace", run: stay },
  { key: "Enter", run: (view) => typeBefore(view, "", userEvents.input) },
];

const theme = EditorView.baseTheme({
  ".cm-outside-code--before": { position: "relative", display: "inline-block", width: "0" },
  ".cm-outside-table--before": { position: "relative", display: "inline-block", width: "0", flex: "none" },
  ".cm-outside-table--before .cm-drawn-caret": {
    position: "absolute",
    left: "-0.5em",
    top: "0.15em",
    width: "2px",
    height: "1.2em",
    backgroundColor: "var(--color--text--primary, currentcolor)",
    animation: "cm-outside-blink 1.2s steps(1) infinite",
  },
  ".cm-outside-code--before .cm-drawn-caret": {
    position: "absolute",
    left: "0",
    bottom: "calc(100% + 0.5em)",
    width: "2px",
    height: "1.2em",
    backgroundColor: "var(--color--text--primary, currentcolor)",
    animation: "cm-outside-blink 1.2s steps(1) infinite",
  },
});

/// The outside place before a code block or table opening the document, in the formatted view.
export function outsideBefore(): Extension {
  return [
    beforeTable,
    drawn,
    nativeCaret,
    fenceCaret,
    Prec.highest([keymap.of(beforeKeymap), typingAt(isOutsideBefore, typeBefore)]),
    theme,
  ];
}
