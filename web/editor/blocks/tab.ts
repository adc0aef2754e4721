// Tab and Shift-Tab in the formatted view: list items nest and unnest, paragraphs are quoted and
// unquoted, code takes an indentation unit.
import { indentUnit } from "@codemirror/language";
import { EditorSelection, type ChangeSpec } from "@codemirror/state";
import type { Command, EditorView } from "@codemirror/view";
import type { SyntaxNode } from "@lezer/common";
import { userEvents } from "../core/tags";
import { isBlankText } from "../structure/structure";
import { lastLineOf, listItemOfLine } from "../structure/structureRules";
import { containersAt } from "./context";
import { applyStructure } from "./structure";
import { prefixOf } from "./lines";

/// Quotes (or unquotes) the paragraphs around the selected lines: `> ` before every non-blank
/// line, or the first `>` and one space after it taken off every line.
export function quoteToggle(view: EditorView, isQuoting: boolean): boolean {
  const { state } = view;
  const doc = state.doc;
  const { main } = state.selection;
  let first = doc.lineAt(main.from).number;
  let last = lastLineOf(state, main.from, main.to);
  while (first > 1 && !isBlankText(doc.line(first - 1).text)) first--;
  while (last < doc.lines && !isBlankText(doc.line(last + 1).text)) last++;
  const edits: ChangeSpec[] = [];
  for (let n = first; n <= last; n++) {
    const line = doc.line(n);
    if (isQuoting) {
      if (!isBlankText(line.text) || first === last) edits.push({ from: line.from, insert: "> " });
    } else {
      const mark = /^([ \t]*)>[ \t]?/.exec(line.text);
      if (mark) edits.push({ from: line.from + mark[1].length, to: line.from + mark[0].length });
    }
  }
  if (edits.length === 0) return true;
  const changes = state.changes(edits);
  view.dispatch({ changes, selection: state.selection.map(changes, 1), userEvent: userEvents.indent, scrollIntoView: true });
  return true;
}

const itemColumn = (view: EditorView, item: SyntaxNode) => {
  const line = view.state.doc.lineAt(item.from);
  const prefix = prefixOf(view.state, line.number);
  return { indent: prefix.indent.length, content: prefix.length - prefix.quote.length };
};

// Moves the selected items and their lines by the distance to the new indentation.
function indentItems(view: EditorView, dir: 1 | -1): boolean {
  const { state } = view;
  const doc = state.doc;
  const { main } = state.selection;
  const item = listItemOfLine(state, doc.lineAt(main.from).number);
  if (!item) return false;
  const { indent } = itemColumn(view, item);
  let delta = 0;
  if (dir > 0) {
    let before = item.prevSibling;
    while (before && before.name !== "ListItem") before = before.prevSibling;
    if (!before) {
      // The last item of a list right before this one counts too.
      let list = item.parent?.prevSibling;
      while (list && list.name !== "BulletList" && list.name !== "OrderedList") list = null;
      before = list?.lastChild ?? null;
    }
    if (!before) return true;
    delta = itemColumn(view, before).content - indent;
  } else {
    // The item that holds this item's list (its earlier siblings are no enclosing items).
    let outer = item.parent?.parent ?? null;
    while (outer && outer.name !== "ListItem") outer = outer.parent;
    if (!outer) return true;
    delta = itemColumn(view, outer).indent - indent;
  }
  if (delta === 0) return true;
  // The items from the first selected one to the last sibling starting before the selection's end.
  let lastItem = item;
  for (let next = item.nextSibling; next && next.from < main.to; next = next.nextSibling) if (next.name === "ListItem") lastItem = next;
  const first = doc.lineAt(item.from).number;
  const last = lastLineOf(state, item.from, lastItem.to);
  const edits: ChangeSpec[] = [];
  for (let n = first; n <= last; n++) {
    const line = doc.line(n);
    if (isBlankText(line.text)) continue;
    const quote = /^(?:[ \t]*>[ \t]?)*/.exec(line.text)![0].length;
    if (delta > 0) edits.push({ from: line.from + quote, insert: " ".repeat(delta) });
    else {
      const lead = /^[ \t]*/.exec(line.text.slice(quote))![0].length;
      const cut = Math.min(lead, -delta);
      if (cut > 0) edits.push({ from: line.from + quote, to: line.from + quote + cut });
    }
  }
  return applyStructure(view, edits, userEvents.indent);
}

function tabKey(dir: 1 | -1): Command {
  return (view) => {
    const { state } = view;
    if (state.selection.ranges.length > 1) return true;
    const { main } = state.selection;
    const nodes = containersAt(state, main.from, -1);
    if (nodes.some((node) => ["FencedCode", "CodeBlock", "HTMLBlock", "CommentBlock", "Frontmatter", "Table"].includes(node.name))) {
      if (dir > 0) {
        const unit = state.facet(indentUnit);
        view.dispatch({
          changes: { from: main.from, to: main.to, insert: unit },
          selection: EditorSelection.cursor(main.from + unit.length),
          userEvent: userEvents.input,
        });
      }
      return true;
    }
    if (nodes.some((node) => /^(?:ATX|Setext)Heading/.test(node.name))) return true;
    if (nodes.some((node) => node.name === "ListItem")) return indentItems(view, dir);
    return quoteToggle(view, dir > 0);
  };
}

/// Tab in the formatted view.
export const formattedTab: Command = tabKey(1);
/// Shift-Tab in the formatted view.
export const formattedShiftTab: Command = tabKey(-1);
