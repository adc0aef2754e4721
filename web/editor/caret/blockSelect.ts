// Shift-Up and Shift-Down extend the selection line by line inside a block and block by block at
// its edges, so that a few presses select whole paragraphs, list items and tables.
import { EditorSelection, Prec, type EditorState, type Extension } from "@codemirror/state";
import { keymap, type Command } from "@codemirror/view";
import { userEvents } from "../core/tags";
import { contentStart } from "../formatted/lineMarksModel";
import { blockList, type BlockEntry } from "../structure/structure";

// The first position of a block's text, after its settings comment and line marks.
function textStart(state: EditorState, block: BlockEntry): number {
  const doc = state.doc;
  let line = doc.lineAt(block.from);
  if (block.hasOwnLine && line.number < doc.lines) line = doc.line(line.number + 1);
  return contentStart(state, line.number);
}

// Table rows: the delimiter line is no row to stop on.
const isDelimiter = (text: string) => /^[ \t>]*\|?[ \t]*:?-+:?[ \t]*(?:\|[ \t]*:?-+:?[ \t]*)*\|?[ \t]*$/.test(text);

// One line up or down inside a block at the same column, or null when that line leaves it.
function lineMove(state: EditorState, block: BlockEntry, head: number, isDown: boolean): number | null {
  const doc = state.doc;
  const line = doc.lineAt(head);
  let n = line.number + (isDown ? 1 : -1);
  while (n >= 1 && n <= doc.lines && block.type === "table" && isDelimiter(doc.line(n).text)) n += isDown ? 1 : -1;
  if (n < 1 || n > doc.lines) return null;
  const target = doc.line(n);
  if (target.from > block.to || target.to < textStart(state, block)) return null;
  if (block.type === "table") return isDown ? target.to : target.from;
  return Math.max(Math.min(target.from + (head - line.from), target.to), isDown ? target.from : textStart(state, block));
}

/// Where the selection head goes with Shift-Up or Shift-Down, or null when the key is not taken.
export function blockwiseHead(state: EditorState, isDown: boolean): number | null {
  const head = state.selection.main.head;
  const list = blockList(state, head, head, { withNeighbours: true });
  const at = list.findIndex((block) => block.from <= head && head <= block.to);
  if (at < 0) return null;
  const block = list[at];
  const isAtEdge = isDown ? head >= block.to : head <= textStart(state, block);
  if (!isAtEdge) return lineMove(state, block, head, isDown) ?? (isDown ? block.to : textStart(state, block));
  const next = list[at + (isDown ? 1 : -1)];
  if (!next) return null;
  const doc = state.doc;
  // A table is entered at its first row's end or its last row's start.
  if (next.type === "table")
    return isDown ? doc.lineAt(next.from + (next.hasOwnLine ? doc.lineAt(next.from).length + 1 : 0)).to : doc.lineAt(next.to).from;
  return isDown ? next.to : textStart(state, next);
}

const extend =
  (isDown: boolean): Command =>
  (view) => {
    const state = view.state;
    if (state.selection.ranges.length !== 1) return false;
    const target = blockwiseHead(state, isDown);
    if (target === null) return false;
    let anchor = state.selection.main.anchor;
    // Growing down past an anchor at its line's text start takes the line's marks too (upwards
    // the selection takes them anyway).
    const anchorLine = state.doc.lineAt(anchor);
    if (anchor === contentStart(state, anchorLine.number) && target > anchor) anchor = anchorLine.from;
    view.dispatch({ selection: EditorSelection.range(anchor, target), userEvent: userEvents.select, scrollIntoView: true });
    return true;
  };

/// Block-wise Shift-ArrowUp and Shift-ArrowDown, in both views.
export function blockwiseSelection(): Extension {
  return Prec.high(
    keymap.of([
      { key: "Shift-ArrowDown", run: extend(true) },
      { key: "Shift-ArrowUp", run: extend(false) },
    ]),
  );
}
