// The caret around the marks that open a line: it never rests inside one, a left arrow at the
// start of the visible text goes to the end of the previous line, selections do not end inside a
// mark, and deletions take a line's mark or an escape's backslash along.
import { EditorSelection, Prec, type EditorState, type Extension } from "@codemirror/state";
import { keymap, type Command } from "@codemirror/view";
import { syntaxTree } from "@codemirror/language";
import { namedFilter } from "../core/filters";
import { isEvent, rebuilt, userEvents } from "../core/tags";
import {
  contentStart,
  continuationIndent,
  cursorLeftOverLineMark,
  isInFenceOrTable,
  isInRawBlock,
  lineMarkOf,
  previousContentEnd,
} from "./lineMarksModel";

export { contentStart, continuationIndent, lineMarkOf, previousContentEnd, type LineMark } from "./lineMarksModel";

// The end of the mark a caret may not stand before on a line: its line mark, else its continuation indent.
function floorOf(state: EditorState, line: number): number {
  const mark = lineMarkOf(state, line);
  if (mark) return mark.to;
  const { from } = state.doc.line(line);
  const indent = continuationIndent(state, line);
  return indent > 0 && !isInRawBlock(state, from + indent) ? from + indent : from;
}

const caretFloor = namedFilter("lineMarkCaretFloor", (tr) => {
  if ((!tr.selection && !tr.docChanged) || !tr.newSelection.ranges.every((r) => r.empty)) return tr;
  const state = tr.state;
  let isMoved = false;
  const ranges = tr.newSelection.ranges.map((range) => {
    const floor = floorOf(state, state.doc.lineAt(range.head).number);
    if (range.head >= floor) return range;
    isMoved = true;
    return EditorSelection.cursor(floor);
  });
  return isMoved ? [tr, { selection: EditorSelection.create(ranges, tr.newSelection.mainIndex), sequential: true }] : tr;
});

const selectionEnds = namedFilter("lineMarkSelectionEnds", (tr) => {
  if (!tr.selection || isEvent(tr, userEvents.selectLineMark)) return tr;
  const state = tr.state;
  let isMoved = false;
  const ranges = tr.selection.ranges.map((range) => {
    if (range.empty) return range;
    const line = state.doc.lineAt(range.head);
    if (state.doc.lineAt(range.anchor).number !== line.number || !lineMarkOf(state, line.number)) return range;
    const start = contentStart(state, line.number);
    if (range.from <= start && range.to <= start) {
      isMoved = true;
      return EditorSelection.cursor(start);
    }
    if (range.head < start && range.anchor >= start) {
      isMoved = true;
      return EditorSelection.range(range.anchor, start);
    }
    return range;
  });
  return isMoved ? rebuilt(tr, { selection: EditorSelection.create(ranges, tr.selection.mainIndex) }) : tr;
});

const escapes = namedFilter("lineMarkEscapes", (tr) => {
  if (!tr.docChanged || !isEvent(tr, "delete")) return tr;
  const start = tr.startState;
  const backslashes: number[] = [];
  tr.changes.iterChanges((fromA, toA) => {
    if (toA === fromA || fromA === 0) return;
    const node = syntaxTree(start).resolveInner(fromA, -1);
    if (node.name === "Escape" && node.from === fromA - 1 && node.to === fromA + 1) backslashes.push(tr.changes.mapPos(node.from, -1));
  });
  if (backslashes.length === 0) return tr;
  return [tr, { changes: backslashes.map((from) => ({ from, to: from + 1 })), sequential: true }];
});

const joining = namedFilter("lineMarkJoining", (tr) => {
  if (!tr.docChanged || !isEvent(tr, "input", "delete") || isEvent(tr, "input.type.compose")) return tr;
  const start = tr.startState;
  const { ranges, main } = start.selection;
  if (ranges.length > 1 || main.empty) return tr;
  const first = start.doc.lineAt(main.from);
  const last = start.doc.lineAt(main.to);
  if (last.number === first.number || main.to !== last.from || main.from <= contentStart(start, first.number)) return tr;
  const mark = lineMarkOf(start, last.number);
  if (!mark || mark.to === mark.from) return tr;
  let changes = 0;
  let isExact = false;
  let after = 0;
  tr.changes.iterChanges((fromA, toA, _fromB, toB) => {
    changes++;
    isExact = fromA === main.from && toA === main.to;
    after = toB;
  });
  if (changes !== 1 || !isExact) return tr;
  return [tr, { changes: { from: after, to: after + (mark.to - mark.from) }, sequential: true }];
});

// Shift-ArrowLeft: selects a list marker as a unit, then extends to the previous content line.
const shiftLeftOverMark: Command = (view) => {
  const { state } = view;
  if (state.selection.ranges.length > 1) return false;
  const { anchor, head, empty } = state.selection.main;
  const line = state.doc.lineAt(head);
  const mark = lineMarkOf(state, line.number);
  const start = contentStart(state, line.number);
  const isList = mark?.kind === "list";
  if (isList && head === start && anchor >= start && head > line.from) {
    view.dispatch({ selection: EditorSelection.range(anchor, line.from), userEvent: userEvents.selectLineMark });
    return true;
  }
  const isAtMark = mark !== null && head === (isList ? line.from : start);
  if (!isAtMark && head !== line.from) return false;
  if (line.number === 1) return isAtMark;
  const target = previousContentEnd(state, line.number);
  if (target === null) return false;
  const container = isInFenceOrTable(state, target);
  const isDirectlyAbove = target === state.doc.line(line.number - 1).to;
  if (!isAtMark && (isDirectlyAbove || !container)) return false;
  const newAnchor = container && (empty || (isAtMark && anchor === start)) ? line.from : anchor;
  let newHead = target;
  if (container?.name === "Table") {
    const isAtx = /^[ \t]{0,3}#/.test(line.text) && mark?.kind === "heading";
    newHead = isAtMark && !isAtx ? container.from : lastCellEnd(state, target);
  }
  view.dispatch({ selection: EditorSelection.range(newAnchor, newHead), userEvent: userEvents.select, scrollIntoView: true });
  return true;
};

// The end of the content of the last cell of a table row, or the position itself when the row has no cells.
function lastCellEnd(state: EditorState, pos: number): number {
  const row = state.doc.lineAt(pos);
  const match = /[ \t]*\|?[ \t]*$/.exec(row.text);
  const end = match ? row.from + match.index : row.to;
  return row.text.includes("|") ? Math.max(row.from, end) : pos;
}

/// The caret rules around line marks, one group at high precedence for the formatted view.
export function lineMarkCaret(): Extension {
  return [
    caretFloor,
    selectionEnds,
    escapes,
    joining,
    Prec.high(
      keymap.of([
        { key: "ArrowLeft", run: cursorLeftOverLineMark },
        { key: "Mod-ArrowLeft", mac: "Alt-ArrowLeft", run: cursorLeftOverLineMark },
        { key: "Shift-ArrowLeft", run: shiftLeftOverMark },
        { key: "Mod-Shift-ArrowLeft", mac: "Alt-Shift-ArrowLeft", run: shiftLeftOverMark },
      ]),
    ),
  ];
}
