// A selection cut into the pieces inline formats apply to: one per paragraph, task text, heading
// text or table cell it touches, so that no mark ever spans a block boundary.
import { syntaxTree } from "@codemirror/language";
import type { EditorState } from "@codemirror/state";
import type { SyntaxNode } from "@lezer/common";
import { marksOfNode } from "../formatted/inlineMarks";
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

/// How a piece is shrunk: which blanks at its ends go (all, or only runs holding a line break) and
/// further hidden stretches that count as marks.
export type Shrinking = { blanks?: "all" | "breaks"; marks?: readonly Piece[] };

/// A piece without line marks, whitespace or marks at its very ends; null when nothing remains.
export function shrinkPiece(state: EditorState, piece: Piece, how: Shrinking = {}): Piece | null {
  const doc = state.doc;
  let { from, to } = piece;
  const start = contentStart(state, doc.lineAt(from).number);
  if (from < start) from = start;
  const marks = [...markRanges(state, from, to), ...(how.marks ?? [])];
  const isDropped = (blank: string | undefined) => blank !== undefined && (how.blanks !== "breaks" || blank.includes("\n"));
  for (let moved = true; moved && from < to;) {
    moved = false;
    const lead = /^\s+/.exec(doc.sliceString(from, to))?.[0];
    if (isDropped(lead)) ((from += lead!.length), (moved = true));
    const trail = /\s+$/.exec(doc.sliceString(from, to))?.[0];
    if (isDropped(trail)) ((to -= trail!.length), (moved = true));
    // An end standing on a mark, or inside one, moves past it.
    for (const mark of marks) {
      if (mark.from <= from && from < mark.to && mark.to <= to) ((from = mark.to), (moved = true));
      else if (mark.from < to && to <= mark.to && mark.from >= from) ((to = mark.from), (moved = true));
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

// Elements a colour span's bracket must not fall into: inside them it would be read as their text.
const unbroken = new Set(["Image", "Autolink", "URL", "HTMLTag", "Escape", "Entity", "Comment"]);

// A position moved out of the outermost unbroken element it cuts through, to its start or end.
function uncut(state: EditorState, pos: number, side: -1 | 1): number {
  let moved = pos;
  for (let node: SyntaxNode | null = syntaxTree(state).resolveInner(pos, 1); node; node = node.parent) {
    // A link's address is the link's own business; the cuts keep links whole.
    const isOwnAddress = node.name === "URL" && node.parent?.name === "Link";
    if (unbroken.has(node.name) && !isOwnAddress && node.from < pos && pos < node.to) moved = side < 0 ? node.from : node.to;
  }
  return moved;
}

/// The pieces of a non-empty range a colour goes on: blanks at their ends stay unless they hold a
/// line break, ends on a colour span's bracket or settings move into its text (so the span is
/// recoloured, not nested), as do ends on a link's hidden parts, and ends cutting through a picture, address, tag, escape, entity or
/// comment take it whole.
export function colourPiecesOf(state: EditorState, from: number, to: number): Piece[] {
  return textBlocksIn(state, from, to).flatMap((block) => {
    const clipped = { from: Math.max(block.from, from), to: Math.min(block.to, to) };
    const spanMarks: Piece[] = [];
    syntaxTree(state).iterate({
      from: clipped.from,
      to: clipped.to,
      enter: (node) => {
        if (node.name === "Span" || node.name === "Link") spanMarks.push(...marksOfNode(state, node));
      },
    });
    const piece = shrinkPiece(state, clipped, { blanks: "breaks", marks: spanMarks });
    if (!piece || !/\S/.test(state.sliceDoc(piece.from, piece.to))) return [];
    return [{ from: uncut(state, piece.from, -1), to: uncut(state, piece.to, 1) }];
  });
}
