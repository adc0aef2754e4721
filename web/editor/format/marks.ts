// The inline formats the mark commands toggle, and the elements of them the syntax tree holds.
import { syntaxTree } from "@codemirror/language";
import type { EditorState } from "@codemirror/state";
import type { SyntaxNode } from "@lezer/common";

/// The formats written with marks around their text.
export type MarkFormat = "bold" | "italic" | "strikethrough" | "underline" | "code";

/// A format's marks and the syntax node of its elements.
export type MarkKind = { format: MarkFormat; open: string; close: string; node: string };

/// The marks of each format, as the commands write them.
export const markKinds: Readonly<Record<MarkFormat, MarkKind>> = Object.freeze({
  bold: { format: "bold", open: "**", close: "**", node: "StrongEmphasis" },
  italic: { format: "italic", open: "*", close: "*", node: "Emphasis" },
  strikethrough: { format: "strikethrough", open: "~~", close: "~~", node: "Strikethrough" },
  underline: { format: "underline", open: "<u>", close: "</u>", node: "Underline" },
  code: { format: "code", open: "`", close: "`", node: "InlineCode" },
});

/// The format whose elements a syntax node is, or null.
export function formatOfNode(name: string): MarkFormat | null {
  for (const kind of Object.values(markKinds)) if (kind.node === name) return kind.format;
  return null;
}

/// One element in the text: its extent and the extents of its opening and closing marks.
export type MarkElement = { format: MarkFormat; from: number; to: number; openTo: number; closeFrom: number };

const markNodes = new Set(["EmphasisMark", "StrikethroughMark", "UnderlineMark", "CodeMark"]);

/// The element a syntax node stands for, when it is one of the mark formats with both marks.
export function elementOf(node: SyntaxNode): MarkElement | null {
  const format = formatOfNode(node.name);
  if (!format) return null;
  const first = node.firstChild;
  const last = node.lastChild;
  if (!first || !last || first === last || !markNodes.has(first.name) || !markNodes.has(last.name)) return null;
  if (first.from !== node.from || last.to !== node.to) return null;
  return { format, from: node.from, to: node.to, openTo: first.to, closeFrom: last.from };
}

/// The elements that overlap or touch `from`..`to`, outermost first, in document order.
export function elementsAround(state: EditorState, from: number, to: number, format?: MarkFormat): MarkElement[] {
  const found: MarkElement[] = [];
  syntaxTree(state).iterate({
    from,
    to,
    enter: (ref) => {
      const element = elementOf(ref.node);
      if (element && (!format || element.format === format)) found.push(element);
    },
  });
  return found;
}

/// The ranges of all inline marks within `from`..`to`.
export function markRanges(state: EditorState, from: number, to: number): { from: number; to: number }[] {
  const ranges: { from: number; to: number }[] = [];
  syntaxTree(state).iterate({
    from,
    to,
    enter: (ref) => {
      if (markNodes.has(ref.name) && (ref.name !== "CodeMark" || ref.node.parent?.name === "InlineCode")) {
        ranges.push({ from: ref.from, to: ref.to });
      }
    },
  });
  return ranges;
}

/// Whether `from`..`to` is wholly covered by the given ranges.
export function isCovered(from: number, to: number, ranges: readonly { from: number; to: number }[]): boolean {
  const sorted = [...ranges].sort((a, b) => a.from - b.from);
  let at = from;
  for (const range of sorted) {
    if (range.from > at) break;
    at = Math.max(at, range.to);
    if (at >= to) return true;
  }
  return at >= to;
}
