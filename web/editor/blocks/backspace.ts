// Backspace and Delete in the formatted view: list and quote marks go as units, blocks join with
// the blank lines between them, and empty code blocks go whole.
import { EditorSelection, type EditorState } from "@codemirror/state";
import type { Command, EditorView } from "@codemirror/view";
import { readBlockSettings } from "../../document";
import { userEvents } from "../core/tags";
import { inlineMarksOfLine, stepOverMarks } from "../formatted/inlineMarks";
import { isBlankText } from "../structure/structure";
import { lastLineOf, listItemOfLine } from "../structure/structureRules";
import { containersAt, contentLineFrom, enclosing } from "./context";
import { leaveEmptyItem, loneCaret } from "./enter";
import { prefixOf, startsItem } from "./lines";
import { applyStructure, prefixEdits } from "./structure";
import { quoteToggle } from "./tab";

const deleteRange = (view: EditorView, from: number, to: number, userEvent: string = userEvents.deleteBackward, caret = from) => {
  view.dispatch({ changes: { from, to }, selection: EditorSelection.cursor(caret), userEvent, scrollIntoView: true });
  return true;
};

// The caret moved back over opening inline marks, where the formatted view may show it.
function beforeOpeningMarks(state: EditorState, head: number): number {
  const marks = inlineMarksOfLine(state, head).filter((mark) => mark.isOpening);
  return stepOverMarks(marks, head, -1);
}

// A fenced block's content: the lines between its fences.
function fencedContent(state: EditorState, pos: number): { block: { from: number; to: number }; first: number; last: number } | null {
  const block = enclosing(state, pos, ["FencedCode"], 0);
  if (!block) return null;
  const doc = state.doc;
  const open = doc.lineAt(block.from).number;
  const closeLine = doc.lineAt(block.to);
  const isClosed = block.getChildren("CodeMark").length > 1 && closeLine.number > open;
  const last = isClosed ? closeLine.number - 1 : closeLine.number;
  return { block: { from: doc.line(open).from, to: closeLine.to }, first: open + 1, last };
}

// An empty fenced block goes whole at the edges of its content; other edges are kept.
function fencedEdge(dir: -1 | 1): Command {
  return (view) => {
    const { state } = view;
    const head = loneCaret(state);
    if (head === null) return false;
    const code = fencedContent(state, head);
    if (!code || code.first > code.last || code.first > state.doc.lines) return false;
    const doc = state.doc;
    const edge = dir < 0 ? doc.line(code.first).from : doc.line(code.last).to;
    if (head !== edge) return false;
    const content = doc.sliceString(doc.line(code.first).from, doc.line(code.last).to);
    if (!isBlankText(content.replace(/\n/g, ""))) return true;
    let to = code.block.to < doc.length ? code.block.to + 1 : code.block.to;
    let from = to === code.block.to && code.block.from > 0 ? code.block.from - 1 : code.block.from;
    // Between blank lines, one of them goes too, so the gap stays one blank line.
    const isBlankAt = (pos: number) => pos >= 0 && pos <= doc.length && isBlankText(doc.lineAt(pos).text);
    if (to < doc.length && from > 0 && isBlankAt(to) && isBlankAt(from - 1)) to++;
    else if (to === doc.length && from > 0 && isBlankAt(from - 1)) from--;
    return deleteRange(view, from, to, dir < 0 ? userEvents.deleteBackward : userEvents.deleteForward, from);
  };
}

const emptyHeading: Command = (view) => {
  const { state } = view;
  const head = loneCaret(state);
  if (head === null) return false;
  const line = state.doc.lineAt(head);
  if (head !== line.to || !/^ {0,3}#{1,6}[ \t]*$/.test(line.text)) return false;
  const above = contentLineFrom(state, line.number, -1);
  if (above.line === null) return true;
  if (above.blanks >= 3) return deleteRange(view, state.doc.line(line.number - 1).from - 1, head);
  return deleteRange(view, state.doc.line(above.line).to, head);
};

const listMarker: Command = (view) => {
  const { state } = view;
  const head = loneCaret(state);
  if (head === null) return false;
  const line = state.doc.lineAt(head);
  const prefix = prefixOf(state, line.number);
  if (prefix.marker === null) return false;
  const start = line.from + prefix.length;
  const markerEnd = line.from + line.text.slice(0, prefix.length).trimEnd().length;
  if (head > markerEnd && head < start) return deleteRange(view, head - 1, head);
  if (head !== start) return false;
  const item = listItemOfLine(state, line.number)!;
  const isNested = containersAt(state, item.from).some((node) => node !== item && node.name === "ListItem");
  const isEmpty = isBlankText(line.text.slice(prefix.length));
  if (isEmpty && !isNested && lastLineOf(state, item.from, item.to) === line.number) return leaveEmptyItem(view, line.number);
  return applyStructure(view, prefixEdits(state, new Map([[line.number, prefix.quote + prefix.indent]])), userEvents.input);
};

const continuationIndent: Command = (view) => {
  const { state } = view;
  const head = loneCaret(state);
  if (head === null) return false;
  const line = state.doc.lineAt(head);
  const indent = /^[ \t]*/.exec(line.text)![0].length;
  if (line.number === 1 || head !== line.from + indent || indent === 0) return false;
  if (!listItemOfLine(state, line.number) || startsItem(state, line.number)) return false;
  let up = line.number - 1;
  while (up > 1 && isBlankText(state.doc.line(up).text)) up--;
  return deleteRange(view, state.doc.line(up).to, head);
};

const quoteMarks: Command = (view) => {
  const { state } = view;
  const head = loneCaret(state);
  if (head === null) return false;
  const line = state.doc.lineAt(head);
  const marks = /^(?:[ \t]*>[ \t]?)+/.exec(line.text)?.[0];
  if (!marks || head !== line.from + marks.length || enclosing(state, head, ["FencedCode", "CodeBlock", "Table"])) return false;
  const above = line.number > 1 ? state.doc.line(line.number - 1) : null;
  const hasText = (text: string) => /^[ \t]*>/.test(text) && !/^(?:[ \t]*>[ \t]?)+[ \t]*$/.test(text);
  if (above && hasText(above.text)) return deleteRange(view, above.to, head);
  // At the start of a quote's later paragraph, the paragraph joins the one above in the quote.
  const before = line.number > 2 ? state.doc.line(line.number - 2) : null;
  if (above && before && /^[ \t]*>/.test(above.text) && hasText(before.text)) return deleteRange(view, before.to, head);
  return quoteToggle(view, false);
};

// An empty paragraph with its own style is its settings comment and a blank line: both go, back
// to the end of the text before them.
const emptyOwnParagraph: Command = (view) => {
  const { state } = view;
  const head = loneCaret(state);
  if (head === null) return false;
  const doc = state.doc;
  const line = doc.lineAt(head);
  if (head !== line.to || !isBlankText(line.text) || line.number < 2) return false;
  const comment = doc.line(line.number - 1);
  if (readBlockSettings(comment.text, "text") === null) return false;
  let above = comment.number - 1;
  while (above >= 1 && isBlankText(doc.line(above).text)) above--;
  const from = above >= 1 ? doc.line(above).to : 0;
  return deleteRange(view, from, line.to, userEvents.deleteBackwardOwn, from);
};

const blockJoin: Command = (view) => {
  const { state } = view;
  const head0 = loneCaret(state);
  if (head0 === null) return false;
  const head = beforeOpeningMarks(state, head0);
  const doc = state.doc;
  const line = doc.lineAt(head);
  const prefix = prefixOf(state, line.number);
  const isAfterHeading = prefix.heading !== null && prefix.quote === "" && head === line.from + prefix.length;
  if (head !== line.from && !isAfterHeading) return false;
  const above = contentLineFrom(state, line.number, -1);
  if (above.line === line.number - 1 && !isAfterHeading) return false;
  const nodes = containersAt(state, line.from + prefix.length, 1);
  if (
    nodes.some((node) => ["ListItem", "Blockquote", "FencedCode", "CodeBlock", "Table", "Frontmatter", "CommentBlock"].includes(node.name))
  ) {
    return false;
  }
  if (above.blanks >= 3 && !above.isCommentPassed) {
    const first = doc.line(line.number - 2);
    return deleteRange(
      view,
      first.from - 1,
      doc.line(line.number - 1).to,
      userEvents.deleteBackward,
      head0 - (doc.line(line.number - 1).to - first.from + 1),
    );
  }
  const isParagraph = isBlankText(line.text) || nodes.some((node) => node.name === "Paragraph" && node.parent?.name === "Document");
  if (!isParagraph && !isAfterHeading) return false;
  if (above.line === null) {
    if (isAfterHeading) return true;
    return line.from > 0 ? deleteRange(view, 0, line.from, userEvents.deleteBackward, 0) : false;
  }
  const previous = enclosing(state, doc.line(above.line).to, ["Table", "FencedCode"], -1);
  if (previous?.name === "Table") {
    view.dispatch({ selection: EditorSelection.range(line.from, doc.lineAt(previous.from).from), userEvent: userEvents.select });
    return true;
  }
  if (previous?.name === "FencedCode") {
    const code = fencedContent(state, previous.from + 1);
    const at = code && code.last >= code.first ? doc.line(code.last).to : doc.lineAt(previous.from).to;
    view.dispatch({ selection: EditorSelection.cursor(at), userEvent: userEvents.select });
    return true;
  }
  const end = doc.line(above.line).to;
  return deleteRange(view, end, head0, userEvents.deleteBackward, end);
};

/// Backspace in the formatted view, its rules in order.
export const formattedBackspace: readonly Command[] = [
  fencedEdge(-1),
  emptyHeading,
  listMarker,
  continuationIndent,
  quoteMarks,
  emptyOwnParagraph,
  blockJoin,
];

const joinForward: Command = (view) => {
  const { state } = view;
  const head = loneCaret(state);
  if (head === null) return false;
  const doc = state.doc;
  const line = doc.lineAt(head);
  if (head !== line.to || isBlankText(line.text) || line.number === doc.lines) return false;
  const below = contentLineFrom(state, line.number, 1);
  if (below.line === null || below.line === line.number + 1) return false;
  if (below.blanks >= 3 && !below.isCommentPassed)
    return deleteRange(view, line.to, doc.line(line.number + 2).to, userEvents.deleteForward, head);
  const next = doc.line(below.line);
  const prefix = prefixOf(state, below.line);
  if (prefix.heading !== null && prefix.quote === "")
    return deleteRange(view, head, next.from + prefix.length, userEvents.deleteForward, head);
  const nodes = containersAt(state, next.from + prefix.length, 1);
  const isParagraph = nodes.some((node) => node.name === "Paragraph" && node.parent?.name === "Document");
  if (!isParagraph) return false;
  return deleteRange(view, head, next.from, userEvents.deleteForward, head);
};

/// Delete in the formatted view.
export const formattedDelete: readonly Command[] = [fencedEdge(1), joinForward];
