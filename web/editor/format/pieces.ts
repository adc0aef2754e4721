// A selection cut into the pieces inline formats apply to: one per paragraph, task text, heading
// text or table cell it touches, so that no mark ever spans a block boundary.
import { syntaxTree } from "@codemirror/language";
import type { EditorState } from "@codemirror/state";
import type { SyntaxNode } from "@lezer/common";
import { contentStart } from "../formatted/lineMarksModel";
import { markRanges } from "./marks";

/// A stretch of inline text.
export type Piece = { from: number; to: number };

const textBlocks = /^(?:Paragraph|Task|TableCell|ATXHeading[1-6]|SetextHeading[1-6])$/;

// The inline text of a text block: heading marks and task boxes left out.
function textOf(node: SyntaxNode, state: EditorState): Piece {
  let from = node.from;
  let to = node.to;
  if (node.name === "Task") {
    const box = node.getChild("TaskMarker");
    if (box) from = box.to;
  } else if (node.name.startsWith("ATXHeading")) {
    const marks = node.getChildren("HeaderMark");
    if (marks[0] && marks[0].from === node.from) from = marks[0].to;
    const closing = marks.length > 1 ? marks[marks.length - 1] : null;
    if (closing && closing.to === node.to) to = closing.from;
  } else if (node.name.startsWith("SetextHeading")) {
    const underline = node.getChild("HeaderMark");
    if (underline) to = state.doc.lineAt(underline.from).from - 1;
  }
  return { from, to: Math.max(from, to) };
}

/// The text blocks' inline stretches that `from`..`to` touches, in document order.
export function textBlocksIn(state: EditorState, from: number, to: number): Piece[] {
  const found: Piece[] = [];
  syntaxTree(state).iterate({
    from,
    to,
    enter: (ref) => {
      if (!textBlocks.test(ref.name)) return;
      const text = textOf(ref.node, state);
      if (text.to >= from && text.from <= to) found.push(text);
      return false;
    },
  });
  return found;
}

/// A piece without line marks, whitespace or marks at its very ends; null when nothing remains.
export function shrinkPiece(state: EditorState, piece: Piece): Piece | null {
  const doc = state.doc;
  let { from, to } = piece;
  const start = contentStart(state, doc.lineAt(from).number);
  if (from < start) from = start;
  const marks = markRanges(state, from, to);
  for (let moved = true; moved && from < to;) {
    moved = false;
    while (from < to && /\s/.test(doc.sliceString(from, from + 1))) (from++, (moved = true));
    while (to > from && /\s/.test(doc.sliceString(to - 1, to))) (to--, (moved = true));
    for (const mark of marks) {
      if (mark.from === from && mark.to <= to) ((from = mark.to), (moved = true));
      else if (mark.to === to && mark.from >= from) ((to = mark.from), (moved = true));
    }
  }
  return to > from ? { from, to } : null;
}

/// The pieces of a non-empty range, each shrunk; empty ones drop out.
export function piecesOf(state: EditorState, from: number, to: number): Piece[] {
  return textBlocksIn(state, from, to)
    .map((block) => shrinkPiece(state, { from: Math.max(block.from, from), to: Math.min(block.to, to) }))
    .filter((piece): piece is Piece => piece !== null);
}
