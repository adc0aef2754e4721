// The caret around hidden inline marks: arrows and deletions step over them so that a key always
// acts on visible text, and a caret placed at a line's edge stands inside the marks there.
import { cursorCharLeft, cursorCharRight, selectCharLeft, selectCharRight } from "@codemirror/commands";
import { CharCategory, EditorSelection, findClusterBreak, Prec, type Extension } from "@codemirror/state";
import { keymap, type Command, type EditorView } from "@codemirror/view";
import { namedFilter } from "../core/filters";
import { inlineMarksOfLine, stepOverMarks } from "./inlineMarks";
import { contentStart, cursorLeftOverLineMark } from "./lineMarksModel";
import { isEvent, userEvents } from "../core/tags";

const onlyWhitespaceAfter = (view: EditorView, pos: number) => {
  const doc = view.state.doc;
  const end = Math.min(doc.length, pos + 4096);
  return end === doc.length && /^\s*$/.test(doc.sliceString(pos, end));
};

function arrow(dir: 1 | -1, isShift: boolean): Command {
  const left: Command = (view) => cursorLeftOverLineMark(view) || cursorCharLeft(view);
  const ordinary = dir > 0 ? (isShift ? selectCharRight : cursorCharRight) : isShift ? selectCharLeft : left;
  return (view) => {
    const { state } = view;
    const { ranges, main } = state.selection;
    if (ranges.length > 1 || (!isShift && !main.empty)) return false;
    const past = stepOverMarks(inlineMarksOfLine(state, main.head), main.head, dir);
    if (past === main.head) return false;
    if (dir > 0 && !isShift && onlyWhitespaceAfter(view, past)) return true;
    const selection = isShift ? EditorSelection.range(main.anchor, past) : EditorSelection.cursor(past);
    // A step of the key, not a placement: unlabelled, so the caret is not put back inside the marks.
    view.dispatch({ selection });
    ordinary(view);
    return true;
  };
}

function deletion(dir: 1 | -1): Command {
  return (view) => {
    const { state } = view;
    const { ranges, main } = state.selection;
    if (ranges.length > 1) return false;
    const userEvent = dir > 0 ? userEvents.deleteForward : userEvents.deleteBackward;
    // A selection goes as it is drawn: the component would widen it over hidden marks at its ends.
    if (!main.empty) {
      view.dispatch({
        changes: { from: main.from, to: main.to },
        selection: EditorSelection.cursor(main.from),
        userEvent,
        scrollIntoView: true,
      });
      return true;
    }
    const line = state.doc.lineAt(main.head);
    const past = stepOverMarks(inlineMarksOfLine(state, main.head), main.head, dir);
    if (past === main.head) return false;
    const edge = dir > 0 ? line.to : contentStart(state, line.number);
    if (past === edge) {
      view.dispatch({ selection: EditorSelection.cursor(past) });
      return false;
    }
    const offset = past - line.from;
    const other = line.from + findClusterBreak(line.text, offset, dir > 0);
    const from = Math.min(past, other);
    const to = Math.max(past, other);
    const changes = state.changes({ from, to });
    view.dispatch({
      changes,
      selection: EditorSelection.cursor(changes.mapPos(main.head, dir)),
      userEvent,
      scrollIntoView: true,
    });
    return true;
  };
}

// Ctrl+Arrow by word over the visible text: hidden marks are no group of their own, so a word
// selected this way holds the word and never ends in its marks.
function byWord(dir: 1 | -1, isShift: boolean): Command {
  return (view) => {
    const { state } = view;
    const { ranges, main } = state.selection;
    if (ranges.length > 1) return false;
    const marks = inlineMarksOfLine(state, main.head);
    if (marks.length === 0) return false;
    const line = state.doc.lineAt(main.head);
    const chars: number[] = [];
    for (let pos = line.from, m = 0; pos < line.to; pos++) {
      while (m < marks.length && marks[m].to <= pos) m++;
      if (m >= marks.length || pos < marks[m].from) chars.push(pos);
    }
    const categorize = state.charCategorizer(main.head);
    const kind = (i: number) => categorize(state.doc.sliceString(chars[i], chars[i] + 1));
    let i = chars.findIndex((pos) => pos >= main.head);
    if (i < 0) i = chars.length;
    if (dir > 0 ? i >= chars.length : i <= 0) return false;
    if (dir > 0) {
      while (i < chars.length && kind(i) === CharCategory.Space) i++;
      for (const group = i < chars.length ? kind(i) : null; i < chars.length && kind(i) === group;) i++;
    } else {
      while (i > 0 && kind(i - 1) === CharCategory.Space) i--;
      for (const group = i > 0 ? kind(i - 1) : null; i > 0 && kind(i - 1) === group;) i--;
    }
    const head = dir > 0 ? chars[i - 1] + 1 : chars[i];
    if (head === main.head) return false;
    const selection = isShift ? EditorSelection.range(main.anchor, head) : EditorSelection.cursor(head);
    view.dispatch({ selection, userEvent: userEvents.select, scrollIntoView: true });
    return true;
  };
}

// A caret placed at a line's end stands inside the closing marks; at its start, inside the opening
// ones. Not a link's: what is typed there would lengthen the link's text.
const placedInsideMarks = namedFilter("inlineMarkPlacement", (tr) => {
  if (tr.docChanged || !tr.selection || !isEvent(tr, "select") || tr.selection.ranges.length > 1 || !tr.selection.main.empty) return tr;
  const state = tr.startState;
  const head = tr.selection.main.head;
  const line = state.doc.lineAt(head);
  const marks = inlineMarksOfLine(state, head).filter((mark) => !mark.isLink);
  let place = head;
  if (head === line.to)
    place = stepOverMarks(
      marks.filter((m) => !m.isOpening),
      head,
      -1,
    );
  else if (head === line.from || head === contentStart(state, line.number))
    place = stepOverMarks(
      marks.filter((m) => m.isOpening),
      head,
      1,
    );
  return place === head ? tr : [tr, { selection: EditorSelection.cursor(place), sequential: true }];
});

/// The caret rules around hidden inline marks in the formatted view.
export function inlineMarkCaret(): Extension {
  return [
    placedInsideMarks,
    Prec.high(
      keymap.of([
        { key: "ArrowRight", run: arrow(1, false), shift: arrow(1, true) },
        { key: "ArrowLeft", run: arrow(-1, false), shift: arrow(-1, true) },
        { key: "Mod-ArrowRight", run: byWord(1, false), shift: byWord(1, true) },
        { key: "Mod-ArrowLeft", run: byWord(-1, false), shift: byWord(-1, true) },
        { key: "Backspace", run: deletion(-1) },
        { key: "Delete", run: deletion(1) },
      ]),
    ),
  ];
}
