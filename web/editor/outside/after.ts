// The place after a table or fenced code block that ends the document. Its last line is drawn
// as grid cells or a hidden fence, so no line of the text stands below it for the caret: the
// caret reaches this place by Ctrl+End, Down, Right or a click below the text, is drawn there,
// and what is typed there starts a new paragraph after the block.
import { ensureSyntaxTree, syntaxTree } from "@codemirror/language";
import { EditorSelection, Prec, StateEffect, StateField, type EditorState, type Extension } from "@codemirror/state";
import { Decoration, EditorView, keymap, type Command, type KeyBinding } from "@codemirror/view";
import type { SyntaxNode } from "@lezer/common";
import { userEvents } from "../core/tags";
import { boundsOfCells, tableOf } from "../tables/model";
import { DrawnCaret, typingAt } from "./typing";

/// The block that ends a document: where its last line ends (the outside place) and the caret
/// position it is left for inside (the last cell's text end, the code's last content end).
export interface EndBlock {
  kind: "table" | "code";
  after: number;
  inside: number;
  /// The first position of the block's last line of text (the last row, the last code line).
  lastLine: number;
  /// What closes the block before a new paragraph ("" for a closed block, the fence for an open one).
  closing: string;
}

// Only blanks and at most one line break may follow: more make an empty paragraph the caret reaches.
const isEnding = (rest: string) => /^[ \t]*(?:\n[ \t]*)?$/.test(rest);

/// The table or fenced code block at the top level whose last line is the document's last text, or null.
export function endBlockOf(state: EditorState): EndBlock | null {
  const doc = state.doc;
  // The end may not be parsed yet on a busy machine; a moment's parse finds the block there.
  const tree = ensureSyntaxTree(state, doc.length, 100) ?? syntaxTree(state);
  let last: SyntaxNode | null = tree.topNode.lastChild;
  while (last && last.from >= last.to) last = last.prevSibling;
  if (!last) return null;
  const lastLine = doc.lineAt(Math.max(last.from, last.to - 1));
  if (!isEnding(doc.sliceString(lastLine.to))) return null;
  if (last.name === "Table") {
    const table = tableOf(state, last);
    const row = table.rows[table.rows.length - 1];
    const bounds = row && boundsOfCells(doc, row.cells);
    if (!bounds || row.line.number !== lastLine.number) return null;
    return { kind: "table", after: lastLine.to, inside: bounds.end, lastLine: row.line.from, closing: "" };
  }
  if (last.name === "FencedCode") {
    const marks = last.getChildren("CodeMark");
    const opening = doc.lineAt(last.from);
    const isClosed = marks.length >= 2 && doc.lineAt(marks[marks.length - 1].from).number > opening.number;
    if (isClosed) {
      if (lastLine.number <= opening.number + 1) return null;
      const code = doc.line(lastLine.number - 1);
      return { kind: "code", after: lastLine.to, inside: code.to, lastLine: code.from, closing: "" };
    }
    // An open fence runs to the end: leaving it closes it after its last line of code (the
    // text's final line break is no code line of its own).
    let code = doc.lineAt(last.to);
    if (code.length === 0 && code.number > opening.number + 1) code = doc.line(code.number - 1);
    if (code.number <= opening.number || marks.length === 0) return null;
    const fence = doc.sliceString(marks[0].from, marks[0].to);
    return { kind: "code", after: code.to, inside: code.to, lastLine: code.from, closing: "\n" + fence };
  }
  return null;
}

const setOutside = StateEffect.define<boolean>();

// Whether the caret stands at the outside place; any other move or any change ends it.
const outside = StateField.define<boolean>({
  create: () => false,
  update(value, tr) {
    for (const effect of tr.effects) if (effect.is(setOutside)) return effect.value;
    // Undoing a paragraph typed at the place takes the caret back there, not into the block.
    if (tr.isUserEvent("undo") && tr.docChanged) {
      const after = endBlockOf(tr.state)?.after;
      let isTakenBack = false;
      tr.changes.iterChanges((fromA, toA, fromB, toB) => {
        if (fromB === after && toB === fromB && toA > fromA) isTakenBack = true;
      });
      if (isTakenBack) return true;
    }
    return value && !tr.docChanged && !tr.selection ? value : false;
  },
  provide: (field) => [
    EditorView.decorations.compute([field], (state) => {
      const end = state.field(field) ? endBlockOf(state) : null;
      return end ? Decoration.set(caretLine.range(end.after)) : Decoration.none;
    }),
    EditorView.editorAttributes.compute([field], (state): Record<string, string> =>
      state.field(field) ? { class: "cm-caret-outside" } : {},
    ),
  ],
});

const caretLine = Decoration.widget({ widget: new DrawnCaret("div", "cm-outside-after"), block: true, side: 1 });

/// Whether the caret stands after the block that ends the document.
export const isOutsideAfter = (state: EditorState) => state.field(outside, false) === true;

function goOutside(view: EditorView): boolean {
  const end = endBlockOf(view.state);
  if (!end) return false;
  view.dispatch({
    selection: EditorSelection.cursor(end.after),
    effects: setOutside.of(true),
    scrollIntoView: true,
    userEvent: userEvents.select,
  });
  return true;
}

// The caret inside the block's last line, where Right or Down leaves it.
function isAtExit(state: EditorState, end: EndBlock, isDown: boolean): boolean {
  const main = state.selection.main;
  if (!main.empty || state.selection.ranges.length !== 1) return false;
  return isDown ? main.head >= end.lastLine && main.head <= end.after : main.head >= end.inside && main.head <= end.after;
}

const leave =
  (isDown: boolean): Command =>
  (view) => {
    // Only near the end can the caret stand in the ending block's last line.
    const { doc, selection } = view.state;
    if (doc.lineAt(selection.main.head).number < doc.lines - 2) return false;
    const end = endBlockOf(view.state);
    if (!end || isOutsideAfter(view.state) || !isAtExit(view.state, end, isDown)) return false;
    return goOutside(view);
  };

// Back into the block: Left, Up and Backspace.
const enter: Command = (view) => {
  if (!isOutsideAfter(view.state)) return false;
  const end = endBlockOf(view.state);
  if (!end) return false;
  view.dispatch({ selection: EditorSelection.cursor(end.inside), effects: setOutside.of(false), userEvent: userEvents.select });
  return true;
};

/// Starts a new paragraph after the ending block with a text (empty for Enter), the caret after it.
export function typeOutside(view: EditorView, text: string, userEvent: string = userEvents.type): boolean {
  if (!isOutsideAfter(view.state)) return false;
  const end = endBlockOf(view.state);
  if (!end) return false;
  const insert = end.closing + "\n\n" + text;
  view.dispatch({
    changes: { from: end.after, insert },
    selection: EditorSelection.cursor(end.after + insert.length),
    scrollIntoView: true,
    userEvent,
  });
  return true;
}

// Claimed while outside: nothing lies after the place.
const stay: Command = (view) => isOutsideAfter(view.state);

/// The keys at the ending block and at the place after it.
export const outsideKeymap: readonly KeyBinding[] = [
  { key: "Mod-End", run: goOutside },
  { key: "ArrowDown", run: (view) => leave(true)(view) || stay(view) },
  { key: "ArrowRight", run: (view) => leave(false)(view) || stay(view) },
  { key: "ArrowLeft", run: enter },
  { key: "ArrowUp", run: enter },
  { key: "Backspace", run: enter },
  { key: "Delete", run: stay },
  { key: "End", run: stay },
  { key: "Enter", run: (view) => typeOutside(view, "", userEvents.input) },
];

const handlers = EditorView.domEventHandlers({
  // A press below the last line of text.
  mousedown(event, view) {
    if (event.button !== 0 || event.shiftKey) return false;
    if (event.clientY <= view.documentTop + view.lineBlockAt(view.state.doc.length).bottom) return false;
    const end = endBlockOf(view.state);
    if (!end) return false;
    event.preventDefault();
    view.focus();
    return goOutside(view);
  },
});

const theme = EditorView.baseTheme({
  ".cm-outside-after": { height: "1.6em", display: "flex", alignItems: "center", paddingLeft: "1rem" },
  ".cm-outside-after .cm-drawn-caret": {
    display: "inline-block",
    width: "2px",
    height: "1.2em",
    backgroundColor: "var(--color--text--primary, currentcolor)",
    animation: "cm-outside-blink 1.2s steps(1) infinite",
  },
  "@keyframes cm-outside-blink": { "50%": { opacity: "0" } },
  // The browser's caret would show in the hidden line the place belongs to.
  "&.cm-caret-outside .cm-content": { caretColor: "transparent" },
  "&.cm-caret-outside .cm-cursor": { display: "none" },
});

/// The outside place after a table or code block ending the document, in the formatted view.
export function outsideAfter(): Extension {
  return [outside, Prec.highest([keymap.of(outsideKeymap), typingAt(isOutsideAfter, typeOutside), handlers]), theme];
}
