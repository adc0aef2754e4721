// Which blank lines of a stretch of the document show and which hide: blank runs between blocks,
// the empty paragraphs they encode, and the line the caret keeps open.
import { syntaxTree } from "@codemirror/language";
import type { EditorState, Text } from "@codemirror/state";
import type { SyntaxNode, Tree } from "@lezer/common";
import { emptyParagraphLines, isBlankText } from "../structure/structure";

/// The class a shown blank line gets.
export type BlankClass = "cm-empty-paragraph" | "cm-new-line" | "cm-new-block" | "cm-item-paragraph";

/// The outcome for lines `fromLine`..`toLine`: classed lines, hidden stretches and the kept line.
export interface BlankLayout {
  fromLine: number;
  toLine: number;
  classes: Map<number, BlankClass>;
  /// Consecutive hidden lines, [first, last] line numbers.
  hidden: [number, number][];
  kept: number | null;
}

const textBlocks = new Set(["FencedCode", "CodeBlock", "HTMLBlock", "CommentBlock", "Frontmatter", "Table"]);

/// How a blank line counts: between blocks, between paragraphs of a list item, or as text of a block (null).
export function blankKind(tree: Tree, doc: Text, line: number): "between" | "item" | null {
  const from = doc.line(line).from;
  let inItem = false;
  for (let node: SyntaxNode | null = tree.resolve(from, 1); node; node = node.parent) {
    if (textBlocks.has(node.name)) return null;
    if (node.name === "ListItem") inItem = true;
  }
  return inItem ? "item" : "between";
}

/// The end of the nearest line above that is not blank, else the start of the nearest one below; null when none is.
export function textLineNear(doc: Text, line: number): number | null {
  for (let n = line - 1; n >= 1; n--) if (!isBlankText(doc.line(n).text)) return doc.line(n).to;
  for (let n = line + 1; n <= doc.lines; n++) if (!isBlankText(doc.line(n).text)) return doc.line(n).from;
  return null;
}

/// Lays out the blank lines around `fromLine`..`toLine`, widened to whole runs and one line beyond, for a caret on `caretLine`.
export function layoutBlankLines(state: EditorState, fromLine: number, toLine: number, caretLine: number): BlankLayout {
  const doc = state.doc;
  const tree = syntaxTree(state);
  // Widened by a line and then over blank lines, so the stretch starts and ends on text (or the
  // document's ends) and every run it touches is seen whole.
  let first = Math.max(1, fromLine - 1);
  while (first > 1 && isBlankText(doc.line(first).text)) first--;
  let last = Math.min(doc.lines, toLine + 1);
  while (last < doc.lines && isBlankText(doc.line(last).text)) last++;
  const layout: BlankLayout = { fromLine: first, toLine: last, classes: new Map(), hidden: [], kept: null };
  let run: { first: number; isItem: boolean } | null = null;
  const finish = (end: number) => {
    if (!run) return;
    const start = run.first;
    if (run.isItem) {
      if (end + 1 <= last) layout.classes.set(end + 1, "cm-item-paragraph");
    } else {
      for (const n of emptyParagraphLines(start, end, start === 1)) layout.classes.set(n, "cm-empty-paragraph");
    }
    if (caretLine >= start && caretLine <= end && !layout.classes.has(caretLine)) {
      layout.kept = caretLine;
      layout.classes.set(caretLine, caretLine === start && caretLine > 1 ? "cm-new-line" : "cm-new-block");
    }
    let stretch: number | null = null;
    for (let n = start; n <= end + 1; n++) {
      const isHidden = n <= end && !layout.classes.has(n);
      if (isHidden && stretch === null) stretch = n;
      if (!isHidden && stretch !== null) {
        layout.hidden.push([stretch, n - 1]);
        stretch = null;
      }
    }
    run = null;
  };
  for (let n = first; n <= last; n++) {
    const kind = isBlankText(doc.line(n).text) ? blankKind(tree, doc, n) : null;
    if (kind === null) {
      finish(n - 1);
      continue;
    }
    run ??= { first: n, isItem: kind === "item" };
  }
  finish(last);
  return layout;
}

/// Whether a line is a hidden blank line between blocks according to a fresh layout.
export function isHiddenBlankLine(state: EditorState, line: number): boolean {
  const layout = layoutBlankLines(state, line, line, 0);
  return layout.hidden.some(([a, b]) => a <= line && line <= b);
}

/// Where a caret on a hidden blank line is seen: the end of the text above, else the start of the text below.
export function visibleCaretPlace(state: EditorState, pos: number): number {
  const doc = state.doc;
  const line = doc.lineAt(pos).number;
  if (!isHiddenBlankLine(state, line)) return pos;
  return textLineNear(doc, line) ?? pos;
}
