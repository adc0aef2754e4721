// The hidden parts of inline elements that the caret treats as marks: emphasis, strikethrough and
// underline marks, inline code backticks, and the hidden parts of links and colour spans.
import { syntaxTree } from "@codemirror/language";
import type { EditorState } from "@codemirror/state";
import type { SyntaxNode, SyntaxNodeRef } from "@lezer/common";
import { definedLabels, isLink } from "../../document/links";

/// One hidden mark: its range, and whether it opens its element (starts where the element starts).
export type InlineMark = { from: number; to: number; isOpening: boolean };

const markNames = new Set(["EmphasisMark", "StrikethroughMark", "UnderlineMark"]);

/// The hidden marks of one inline node (given while walking a tree), or none.
export function marksOfNode(state: EditorState, node: SyntaxNodeRef): InlineMark[] {
  const name = node.name;
  if (markNames.has(name) || (name === "CodeMark" && node.node.parent?.name === "InlineCode")) {
    const parent = node.node.parent;
    return [{ from: node.from, to: node.to, isOpening: parent !== null && parent.from === node.from }];
  }
  if (name !== "Link" && name !== "Span") return [];
  // A bracketed text without a destination or a definition is text, brackets and all.
  if (name === "Link" && !isLink(node.node, state.doc, () => definedLabels(syntaxTree(state), state.doc))) return [];
  const markName = name === "Link" ? "LinkMark" : "SpanMark";
  const marks = node.node.getChildren(markName);
  const open = marks[0];
  if (!open || open.from !== node.from || state.doc.sliceString(open.from, open.to) !== "[") return [];
  const close = marks.find((mark: SyntaxNode) => mark.from > open.from && state.doc.sliceString(mark.from, mark.to) === "]");
  const result: InlineMark[] = [{ from: open.from, to: open.to, isOpening: true }];
  if (close && close.from < node.to) result.push({ from: close.from, to: node.to, isOpening: false });
  return result;
}

/// The hidden inline marks of the line around a position, in document order.
export function inlineMarksOfLine(state: EditorState, pos: number): InlineMark[] {
  const line = state.doc.lineAt(pos);
  const marks: InlineMark[] = [];
  syntaxTree(state).iterate({
    from: line.from,
    to: line.to,
    enter: (node) => {
      marks.push(...marksOfNode(state, node));
    },
  });
  return marks.filter((mark) => mark.to > mark.from).sort((a, b) => a.from - b.from);
}

/// A position moved over every mark that touches it in a direction (1 forward, -1 backward).
export function stepOverMarks(marks: readonly InlineMark[], pos: number, dir: 1 | -1): number {
  for (let moved = true; moved;) {
    moved = false;
    for (const mark of marks) {
      if (dir > 0 ? mark.from === pos : mark.to === pos) {
        pos = dir > 0 ? mark.to : mark.from;
        moved = true;
      }
    }
  }
  return pos;
}
