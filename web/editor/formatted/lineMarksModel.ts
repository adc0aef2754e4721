// The marks that open a line (heading marks, quote prefixes, list markers and task boxes) and the
// places around them the caret rules speak of.
import { syntaxTree } from "@codemirror/language";
import { EditorSelection, type EditorState } from "@codemirror/state";
import type { Command } from "@codemirror/view";
import { userEvents } from "../core/tags";
import type { SyntaxNode } from "@lezer/common";
import { isMarkOnlyLine, isTableDelimiterRow } from "../../document";
import { isHiddenComment } from "../head/commentKeeper";
import { isBlankText, isSettingsLine } from "../structure/structure";

/// A line's opening mark: its extent and what it is.
export type LineMark = { from: number; to: number; kind: "heading" | "quote" | "list" };

const headingMark = /^[ \t]{0,3}#{1,6}[ \t]+/;
const quoteMark = /^(?:[ \t]*>[ \t]?)+/;
const listMark = /^[ \t]*(?:[-*+]|\d{1,9}[.)])[ \t](?:\[[ xX]\][ \t]?)?/;
const listStart = /^[ \t]*(?:[-*+]|\d{1,9}[.)])(?:[ \t]|$)/;
const rawBlocks = new Set(["FencedCode", "CodeBlock", "HTMLBlock", "Frontmatter"]);

/// Whether a position lies in code, an HTML block or the frontmatter.
export function isInRawBlock(state: EditorState, pos: number): boolean {
  for (let node: SyntaxNode | null = syntaxTree(state).resolveInner(pos, 1); node; node = node.parent) {
    if (rawBlocks.has(node.name)) return true;
  }
  return false;
}

/// The line mark of a line, or null when it has none (code, HTML, frontmatter and mark-only lines have none).
export function lineMarkOf(state: EditorState, line: number): LineMark | null {
  const { from, text } = state.doc.line(line);
  const heading = headingMark.exec(text);
  const quote = heading ? null : quoteMark.exec(text);
  const list = heading || quote ? null : listMark.exec(text);
  const match = heading ?? quote ?? list;
  if (!match || isInRawBlock(state, from + match[0].length) || isMarkOnlyLine(state, from)) return null;
  const kind = heading ? "heading" : quote ? "quote" : "list";
  // A heading line must be a heading and a list line a list item.
  if (!isMarkedNode(state, from + match[0].length - 1, kind)) return null;
  return { from, to: from + match[0].length, kind };
}

function isMarkedNode(state: EditorState, pos: number, kind: LineMark["kind"]): boolean {
  const wanted = kind === "quote" ? /^Blockquote$/ : kind === "heading" ? /^ATXHeading/ : /^ListItem$/;
  for (let node: SyntaxNode | null = syntaxTree(state).resolveInner(pos, 1); node; node = node.parent) {
    if (wanted.test(node.name)) return true;
  }
  return false;
}

/// The continuation indent of a line inside a list item begun on an earlier line: its leading blanks; 0 for none.
export function continuationIndent(state: EditorState, line: number): number {
  if (line === 1) return 0;
  const { from, text } = state.doc.line(line);
  const lead = text.length - text.trimStart().length;
  if (lead === 0 || listStart.test(text)) return 0;
  const at = lead === text.length ? state.doc.line(line - 1).to : from + lead;
  for (let node: SyntaxNode | null = syntaxTree(state).resolveInner(at, lead === text.length ? -1 : 1); node; node = node.parent) {
    if (node.name === "ListItem") return node.from < from ? lead : 0;
  }
  return 0;
}

/// The position after a line's mark; the line's start without one.
export function contentStart(state: EditorState, line: number): number {
  return lineMarkOf(state, line)?.to ?? state.doc.line(line).from;
}

/// The end of the previous content line of a line, passing blank, hidden-comment and settings lines, and fence lines,
/// table delimiter rows and setext underlines to the line above them; null on line 1.
export function previousContentEnd(state: EditorState, line: number): number | null {
  const doc = state.doc;
  const tree = syntaxTree(state);
  let n = line - 1;
  const isPassed = (k: number) => {
    const { from, text } = doc.line(k);
    if (isBlankText(text) || isSettingsLine(state, k)) return true;
    const node = tree.topNode.childAfter(from);
    return node !== null && node.from <= from && isHiddenComment(state, node);
  };
  while (n > 1 && isPassed(n)) n--;
  if (n < 1) return null;
  if (n > 1 && isStepLine(state, n)) n--;
  return doc.line(n).to;
}

// Fence lines of fenced code, table delimiter rows and setext underlines: never a caret target.
function isStepLine(state: EditorState, line: number): boolean {
  const { from, to, text } = state.doc.line(line);
  if (isTableDelimiterRow(text)) return true;
  for (let node: SyntaxNode | null = syntaxTree(state).resolveInner(from, 1); node; node = node.parent) {
    if (node.name === "FencedCode") {
      const marks = node.getChildren("CodeMark");
      return marks.some((mark) => mark.from >= from && mark.to <= to);
    }
    if (node.name === "SetextHeading1" || node.name === "SetextHeading2") {
      const mark = node.getChild("HeaderMark");
      return mark !== null && mark.from >= from;
    }
  }
  return false;
}

/// Whether a position lies in a fenced code block or a table.
export function isInFenceOrTable(state: EditorState, pos: number): SyntaxNode | null {
  for (let node: SyntaxNode | null = syntaxTree(state).resolveInner(pos, -1); node; node = node.parent) {
    if (node.name === "FencedCode" || node.name === "Table") return node;
  }
  return null;
}

/// A left arrow at a line's content start goes to the end of the previous content line.
export const cursorLeftOverLineMark: Command = (view) => {
  const { state } = view;
  const { ranges, main } = state.selection;
  if (ranges.length > 1 || !main.empty) return false;
  const line = state.doc.lineAt(main.head);
  if (line.number === 1 || !lineMarkOf(state, line.number) || main.head !== contentStart(state, line.number)) return false;
  const target = previousContentEnd(state, line.number);
  if (target === null) return false;
  view.dispatch({ selection: EditorSelection.cursor(target), userEvent: userEvents.select, scrollIntoView: true });
  return true;
};
