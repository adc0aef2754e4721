// The hidden parts of inline elements that the caret treats as marks: emphasis, strikethrough and
// underline marks, inline code backticks, and the hidden parts of links and colour spans.
import { syntaxTree } from "@codemirror/language";
import type { EditorState } from "@codemirror/state";
import type { SyntaxNode, SyntaxNodeRef } from "@lezer/common";
import { definedLabels, isLink } from "../../document/links";
import { elementsAround, type MarkElement } from "../format/marks";

/// One hidden mark: its range, and whether it opens its element (starts where the element starts).
export type InlineMark = { from: number; to: number; isOpening: boolean; isLink?: boolean };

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
  const linkFlag = name === "Link" ? { isLink: true } : {};
  const result: InlineMark[] = [{ from: open.from, to: open.to, isOpening: true, ...linkFlag }];
  if (close && close.from < node.to) result.push({ from: close.from, to: node.to, isOpening: false, ...linkFlag });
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

/// The address of a link written inline (between its parentheses), or null.
export function linkAddressOf(state: EditorState, link: SyntaxNode): { from: number; to: number } | null {
  const marks = link.getChildren("LinkMark");
  const close = marks.findIndex((mark) => state.doc.sliceString(mark.from, mark.to) === "]");
  const open = marks[close + 1];
  const end = marks[marks.length - 1];
  if (close < 0 || !open || open.from !== marks[close].to || state.doc.sliceString(open.from, open.to) !== "(") return null;
  if (end === open || end.to !== link.to || state.doc.sliceString(end.from, end.to) !== ")") return null;
  return { from: open.to, to: end.from };
}

/// The address of the link the state's lone caret stands in, or null: there it is shown, so what is typed is seen.
export function addressAtCaret(state: EditorState): { from: number; to: number } | null {
  const { ranges, main } = state.selection;
  if (ranges.length > 1 || !main.empty) return null;
  for (let node: SyntaxNode | null = syntaxTree(state).resolveInner(main.head, 0); node; node = node.parent) {
    if (node.name !== "Link") continue;
    const address = linkAddressOf(state, node);
    if (address && address.from <= main.head && main.head <= address.to) return address;
  }
  return null;
}

/// A run of inline format: its extent and where its opening marks end and its closing part begins.
export type Run = Omit<MarkElement, "format"> & { format: MarkElement["format"] | "link" | "span" };

/// The runs that overlap or touch `from`..`to`: marks, links and colour spans, outermost first.
export function runsIn(state: EditorState, from: number, to: number): Run[] {
  const runs: Run[] = elementsAround(state, from, to);
  syntaxTree(state).iterate({
    from,
    to,
    enter: (node) => {
      if (node.name !== "Link" && node.name !== "Span") return;
      const [open, close] = marksOfNode(state, node);
      const format = node.name === "Link" ? "link" : "span";
      if (open && close) runs.push({ format, from: open.from, openTo: open.to, closeFrom: close.from, to: close.to });
    },
  });
  return runs.sort((a, b) => a.from - b.from || b.to - a.to);
}

/// The text of `from`..`to` with the runs it cuts closed at its end and opened at its start, so
/// that a part of a formatted line reads as well-formed Markdown on its own.
export function wellFormedSlice(state: EditorState, from: number, to: number): string {
  const doc = state.doc;
  let start = from;
  let end = to;
  let opens = "";
  let closes = "";
  for (const run of runsIn(state, from, to)) {
    if (run.from < from && from < run.to) {
      if (from < run.closeFrom) {
        opens += doc.sliceString(run.from, run.openTo);
        start = Math.max(start, Math.min(run.openTo, to));
      } else start = Math.max(start, run.to);
    }
    if (run.from < to && to < run.to) {
      if (to > run.openTo) {
        closes = doc.sliceString(run.closeFrom, run.to) + closes;
        end = Math.min(end, Math.max(run.closeFrom, from));
      } else end = Math.min(end, run.from);
    }
  }
  return end <= start ? "" : opens + doc.sliceString(start, end) + closes;
}
