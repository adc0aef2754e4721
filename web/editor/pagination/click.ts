// A click into the blank at a page's bottom puts the caret at the end of that page's text; a
// click into the gap or the next page's top margin stays an ordinary click.
import { EditorSelection, type EditorState } from "@codemirror/state";
import { syntaxTree } from "@codemirror/language";
import { EditorView, type MouseSelectionStyle } from "@codemirror/view";
import { isEmptyParagraphLine } from "../formatted/blankLines";

const closingFence = /^\s*(?:>\s*)*(?:`{3,}|~{3,})\s*$/;

function nodeNamesAt(state: EditorState, pos: number): string[] {
  const names: string[] = [];
  for (let node: { name: string; parent: unknown } | null = syntaxTree(state).resolveInner(pos, 1); node; node = node.parent as typeof node)
    names.push(node.name);
  return names;
}

/// The end of a page's last visible content, for a page that ends where a line begins.
export function pageTextEnd(state: EditorState, breakAt: number): number {
  const doc = state.doc;
  let number = doc.lineAt(breakAt).number - 1;
  for (; number >= 1; number--) {
    const line = doc.line(number);
    if (line.text.trim() === "") {
      if (isEmptyParagraphLine(state, number)) return line.from;
      continue;
    }
    if (nodeNamesAt(state, line.from + line.text.search(/\S/)).includes("CommentBlock")) continue;
    // A closing fence, a delimiter row or a setext underline belongs to the line before it.
    const names = nodeNamesAt(state, line.to > line.from ? line.to - 1 : line.from);
    const isUnder =
      (closingFence.test(line.text) && names.includes("FencedCode") && number > 1) ||
      names.includes("TableDelimiter") ||
      ((names.includes("SetextHeading1") || names.includes("SetextHeading2")) && /^\s*(?:=+|-+)\s*$/.test(line.text) && number > 1);
    return isUnder ? doc.line(number - 1).to : line.to;
  }
  return 0;
}

// The page end under a pointer in a block break's blank (not in its gap or top margin), or null.
function blankTarget(view: EditorView, event: MouseEvent): number | null {
  for (const element of view.contentDOM.querySelectorAll<HTMLElement>(".cm-page-break:not(.inline):not(.end):not(.first)")) {
    const rect = element.getBoundingClientRect();
    if (event.clientY < rect.top || event.clientY >= rect.bottom) continue;
    const edge = parseFloat(element.style.getPropertyValue("--edge")) || 0;
    if ((event.clientY - rect.top) / view.scaleY >= edge) return null;
    const at = view.posAtDOM(element);
    return at > 0 ? pageTextEnd(view.state, at) : null;
  }
  return null;
}

/// The click rule for page blanks, with the drag that continues from there.
export const pageClicks = EditorView.mouseSelectionStyle.of((view, event): MouseSelectionStyle | null => {
  if (event.button !== 0 || event.detail > 1 || event.shiftKey || event.altKey) return null;
  const start = blankTarget(view, event);
  if (start === null) return null;
  let anchor = start;
  const headOf = (current: MouseEvent) => blankTarget(view, current) ?? view.posAtCoords({ x: current.clientX, y: current.clientY }, false);
  return {
    get: (current) => EditorSelection.create([EditorSelection.range(anchor, current === event ? anchor : headOf(current))]),
    update(update) {
      if (update.docChanged) anchor = update.changes.mapPos(anchor);
    },
  };
});
