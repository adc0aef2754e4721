// The lines a structure command acts on, and each line's prefix: quote marks, heading marks, list
// marker with task box, and indentation.
import { syntaxTree } from "@codemirror/language";
import type { EditorState } from "@codemirror/state";
import type { SyntaxNode } from "@lezer/common";
import { isBlankText } from "../structure/structure";
import { lastLineOf, listItemOfLine } from "../structure/structureRules";

/// A line's prefix, split into its parts; `length` is the whole prefix's length.
export type Prefix = {
  quote: string;
  indent: string;
  heading: string | null;
  marker: string | null;
  box: string | null;
  length: number;
};

const quotePattern = /^(?:[ \t]*>[ \t]?)*/;
const headingPattern = /^ {0,3}(#{1,6})(?:[ \t]+|$)/;
const markerPattern = /^([ \t]*)([-*+]|\d{1,9}[.)])(?:[ \t]+|$)(?:\[([ xX])\](?:[ \t]+|$))?/;

/// Whether a line starts a list item: the innermost item at its first non-blank character begins on it.
export function startsItem(state: EditorState, line: number): boolean {
  const item = listItemOfLine(state, line);
  return item !== null && state.doc.lineAt(item.from).number === line;
}

/// The prefix of a line; markers and heading marks count only where the tree agrees.
export function prefixOf(state: EditorState, line: number): Prefix {
  const text = state.doc.line(line).text;
  const quote = quotePattern.exec(text)![0];
  const rest = text.slice(quote.length);
  const heading = headingPattern.exec(rest);
  if (heading && isHeadingLine(state, line)) {
    return { quote, indent: "", heading: heading[1], marker: null, box: null, length: quote.length + heading[0].length };
  }
  const marker = markerPattern.exec(rest);
  if (marker && startsItem(state, line)) {
    const box = marker[3] ?? null;
    return { quote, indent: marker[1], heading: null, marker: marker[2], box, length: quote.length + marker[0].length };
  }
  const indent = /^[ \t]*/.exec(rest)![0];
  return { quote, indent, heading: null, marker: null, box: null, length: quote.length + indent.length };
}

function isHeadingLine(state: EditorState, line: number): boolean {
  const from = state.doc.line(line).from;
  for (let node: SyntaxNode | null = syntaxTree(state).resolveInner(state.doc.line(line).to, -1); node; node = node.parent) {
    if (/^ATXHeading/.test(node.name)) return state.doc.lineAt(node.from).from === from;
  }
  return false;
}

const skipped = new Set(["FencedCode", "CodeBlock", "Frontmatter"]);

// Whether a line lies inside code or the frontmatter, or is a Setext underline.
function isSkippedLine(state: EditorState, line: number): boolean {
  const { from, to, text } = state.doc.line(line);
  const at = from + (text.length - text.trimStart().length);
  for (let node: SyntaxNode | null = syntaxTree(state).resolveInner(at, 1); node; node = node.parent) {
    if (skipped.has(node.name) && node.from < to + 1) return true;
    if (/^SetextHeading/.test(node.name) && state.doc.lineAt(node.from).number < line) return true;
  }
  return false;
}

/// The line numbers of the selection, each once, in order: blank lines of non-empty ranges, Setext
/// underlines and lines in code or the frontmatter left out.
export function selectedLines(state: EditorState): number[] {
  const lines = new Set<number>();
  for (const range of state.selection.ranges) {
    const first = state.doc.lineAt(range.from).number;
    const last = lastLineOf(state, range.from, range.to);
    for (let n = first; n <= last; n++) {
      if (!range.empty && isBlankText(state.doc.line(n).text)) continue;
      if (isSkippedLine(state, n)) continue;
      lines.add(n);
    }
  }
  return [...lines].sort((a, b) => a - b);
}

/// The last line of the list item a line starts, or the line itself.
export function itemLastLine(state: EditorState, line: number): number {
  const item = listItemOfLine(state, line);
  if (!item || state.doc.lineAt(item.from).number !== line) return line;
  return lastLineOf(state, item.from, item.to);
}
