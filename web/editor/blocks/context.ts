// What the Enter, Backspace, Delete and Tab rules ask about the caret's place: the containers
// around it, the blank lines above and below, the list item it is in.
import { syntaxTree } from "@codemirror/language";
import type { EditorState } from "@codemirror/state";
import type { SyntaxNode } from "@lezer/common";
import { isHiddenComment } from "../head/commentKeeper";
import { isBlankText, isSettingsLine } from "../structure/structure";

/// The containers a position lies in, by name, innermost first.
export function containersAt(state: EditorState, pos: number, side: -1 | 0 | 1 = 1): SyntaxNode[] {
  const nodes: SyntaxNode[] = [];
  for (let node: SyntaxNode | null = syntaxTree(state).resolveInner(pos, side); node; node = node.parent) nodes.push(node);
  return nodes;
}

const rawNames = new Set(["FencedCode", "CodeBlock", "HTMLBlock", "CommentBlock", "Frontmatter", "Table"]);

/// Whether a position lies in a list item, quote, code, HTML block, table, frontmatter or comment block.
export function isInContainer(state: EditorState, pos: number, side: -1 | 0 | 1 = 1): boolean {
  return containersAt(state, pos, side).some((node) => node.name === "ListItem" || node.name === "Blockquote" || rawNames.has(node.name));
}

/// The nearest container of one of the names around a position, or null.
export function enclosing(state: EditorState, pos: number, names: readonly string[], side: -1 | 0 | 1 = 1): SyntaxNode | null {
  return containersAt(state, pos, side).find((node) => names.includes(node.name)) ?? null;
}

/// Whether a line is blank, or a hidden comment line, which the joins skip.
function isSkippable(state: EditorState, line: number): boolean {
  const text = state.doc.line(line).text;
  if (isBlankText(text)) return true;
  const node = syntaxTree(state).topNode.childAfter(state.doc.line(line).from);
  return node !== null && node.name === "CommentBlock" && state.doc.lineAt(node.from).number === line && isHiddenComment(state, node);
}

/// The nearest line above (or below) that holds content, skipping blank lines, hidden comments and
/// the settings comments of blocks; with the count of blank lines passed and whether a comment was.
export function contentLineFrom(
  state: EditorState,
  line: number,
  dir: -1 | 1,
): { line: number | null; blanks: number; isCommentPassed: boolean } {
  let blanks = 0;
  let isCommentPassed = false;
  for (let n = line + dir; n >= 1 && n <= state.doc.lines; n += dir) {
    const text = state.doc.line(n).text;
    if (isBlankText(text)) {
      blanks++;
      continue;
    }
    if (isSkippable(state, n) || isSettingsLine(state, n)) {
      isCommentPassed = true;
      continue;
    }
    return { line: n, blanks, isCommentPassed };
  }
  return { line: null, blanks, isCommentPassed };
}
