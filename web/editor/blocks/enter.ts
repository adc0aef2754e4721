// Enter and Shift-Enter in the formatted view: new paragraphs with a blank line between, list items
// left, added above and continued, quotes split, marks closed and reopened around the split.
import { insertNewlineContinueMarkup } from "@codemirror/lang-markdown";
import { syntaxTree } from "@codemirror/language";
import { EditorSelection, type ChangeSpec, type EditorState } from "@codemirror/state";
import type { Command, EditorView } from "@codemirror/view";
import { enterMakesParagraph } from "../core/facets";
import { userEvents } from "../core/tags";
import { isEmptyParagraphLine } from "../formatted/blankLines";
import { inlineMarksOfLine, runsIn, stepOverMarks } from "../formatted/inlineMarks";
import { blockAt } from "../structure/blockSettings";
import { isBlankText } from "../structure/structure";
import { lastLineOf, listItemOfLine } from "../structure/structureRules";
import { containersAt, enclosing, isInContainer } from "./context";
import { applyStructure, numberedFrom, numberOf } from "./structure";
import { prefixOf, startsItem } from "./lines";

/// The lone empty caret, or null for a selection or several ranges.
export function loneCaret(state: EditorState): number | null {
  const { ranges, main } = state.selection;
  return ranges.length === 1 && main.empty ? main.head : null;
}

const insertAt = (view: EditorView, from: number, to: number, insert: string, caret: number, userEvent = userEvents.input) => {
  view.dispatch({ changes: { from, to, insert }, selection: EditorSelection.cursor(caret), userEvent, scrollIntoView: true });
  return true;
};

/// Closes the inline marks around the caret and reopens them after it, so the line can be split
/// there; steps aside in every case so that the later rules split it.
export const splitMarks: Command = (view) => {
  const { state } = view;
  const head = loneCaret(state);
  if (head === null) return false;
  const marks = inlineMarksOfLine(state, head);
  let pos = stepOverMarks(
    marks.filter((mark) => !mark.isOpening),
    head,
    1,
  );
  if (pos === head)
    pos = stepOverMarks(
      marks.filter((mark) => mark.isOpening),
      head,
      -1,
    );
  const inside = runsIn(state, pos, pos)
    .filter((element) => element.openTo <= pos && pos <= element.closeFrom && element.from < pos && pos < element.to)
    .sort((a, b) => a.from - b.from || b.to - a.to);
  if (inside.length === 0) {
    // A step of the key, not a placement: unlabelled, so the caret is not put back inside the marks.
    if (pos !== head) view.dispatch({ selection: EditorSelection.cursor(pos) });
    return false;
  }
  const doc = state.doc;
  let before = pos;
  while (before > 0 && /[ \t]/.test(doc.sliceString(before - 1, before))) before--;
  let after = pos;
  while (after < doc.length && /[ \t]/.test(doc.sliceString(after, after + 1))) after++;
  const closes = [...inside]
    .reverse()
    .map((element) => doc.sliceString(element.closeFrom, element.to))
    .join("");
  const opens = inside.map((element) => doc.sliceString(element.from, element.openTo)).join("");
  const changes = state.changes(
    before === after
      ? { from: before, insert: closes + opens }
      : [
          { from: before, insert: closes },
          { from: after, insert: opens },
        ],
  );
  const caret = before === after ? before + closes.length : changes.mapPos(after, -1);
  view.dispatch({ changes, selection: EditorSelection.cursor(caret), userEvent: userEvents.input });
  return false;
};

/// Whether a line's list item is a single line holding only its marker (and box), at the top level.
function isLoneEmptyItem(state: EditorState, line: number): boolean {
  const item = listItemOfLine(state, line);
  if (!item || !startsItem(state, line)) return false;
  const text = state.doc.line(line);
  const prefix = prefixOf(state, line);
  return (
    isBlankText(text.text.slice(prefix.length)) &&
    lastLineOf(state, item.from, item.to) === line &&
    !containersAt(state, item.from).some((node) => node !== item && (node.name === "ListItem" || node.name === "Blockquote"))
  );
}

/// Ends a list at an empty top-level item: the marker goes and the line stands apart from the list.
export function leaveEmptyItem(view: EditorView, line: number): boolean {
  const { state } = view;
  const doc = state.doc;
  const { from, to } = doc.line(line);
  const above = line > 1 ? doc.line(line - 1) : null;
  const below = line < doc.lines ? doc.line(line + 1) : null;
  const lead = above && !isBlankText(above.text) ? "\n" : "";
  const trail = below && !isBlankText(below.text) ? "\n" : "";
  return insertAt(view, from, to, lead + trail, from + lead.length, userEvents.input);
}

const leaveItem: Command = (view) => {
  const { state } = view;
  const head = loneCaret(state);
  if (head === null) return false;
  const line = state.doc.lineAt(head);
  const prefix = prefixOf(state, line.number);
  if (prefix.marker === null || head !== line.from + prefix.length || !isLoneEmptyItem(state, line.number)) return false;
  return leaveEmptyItem(view, line.number);
};

const aboveHeadingOrQuote: Command = (view) => {
  const { state } = view;
  const head = loneCaret(state);
  if (head === null) return false;
  const line = state.doc.lineAt(head);
  if (head === line.from) return false;
  const prefix = prefixOf(state, line.number);
  const isHeadingStart = prefix.heading !== null && prefix.quote === "" && head === line.from + prefix.length;
  const quote = /^[ \t]*>[ \t]?/.exec(line.text);
  const isQuoteStart =
    quote !== null &&
    head === line.from + quote[0].length &&
    (line.number === 1 || !/^[ \t]*>/.test(state.doc.line(line.number - 1).text)) &&
    enclosing(state, head, ["Blockquote"]) !== null;
  if (!isHeadingStart && !isQuoteStart) return false;
  return insertAt(view, line.from, line.from, "\n\n", head + 2);
};

const newItemAbove: Command = (view) => {
  const { state } = view;
  const head = loneCaret(state);
  if (head === null) return false;
  const line = state.doc.lineAt(head);
  const prefix = prefixOf(state, line.number);
  if (prefix.marker === null || head !== line.from + prefix.length || isBlankText(line.text.slice(prefix.length))) return false;
  const marker = prefix.box !== null ? `${prefix.marker} [ ] ` : prefix.marker;
  const inserted = `${prefix.quote}${prefix.indent}${marker}\n`;
  const edits: ChangeSpec[] = [{ from: line.from, insert: inserted }];
  if (/^\d/.test(prefix.marker)) {
    // This item and the siblings after it go up by one; the new one takes this one's number.
    const item = listItemOfLine(state, line.number)!;
    const siblings = item.parent!.getChildren("ListItem").filter((each) => each.from >= item.from);
    edits.push(...numberedFrom(state, siblings, numberOf(state, item) + 1));
  }
  return applyStructure(view, edits, userEvents.input);
};

const lineBreakMode: Command = (view) => {
  const { state } = view;
  if (state.facet(enterMakesParagraph)) return false;
  const head = loneCaret(state);
  if (head === null) return false;
  const doc = state.doc;
  const line = doc.lineAt(head);
  const nodes = containersAt(state, head, -1);
  // In a quote's paragraph with text, the quote's own line break.
  const isQuote = nodes.some((node) => node.name === "Blockquote");
  if (isQuote && !nodes.some((node) => node.name === "ListItem" || /Code/.test(node.name))) {
    return !isBlankText(line.text.replace(/^(?:[ \t]*>[ \t]?)+/, "")) && lineBreakInBlock(view);
  }
  if (isInContainer(state, head, -1)) return false;
  // On the blank line after a paragraph, a new paragraph after that paragraph.
  if (isBlankText(line.text) && line.number > 1) {
    const above = doc.line(line.number - 1);
    const block = syntaxTree(state).topNode.childAfter(above.from);
    if (block?.name === "Paragraph" && block.from <= above.from && doc.lineAt(block.to).number === above.number) {
      const insert = line.to === doc.length ? "\n\n\n" : "\n\n";
      return insertAt(view, above.to, line.to, insert, above.to + 2);
    }
  }
  if (line.number === 1 && head === line.from) return false;
  if (head === line.from && isBlankText(doc.line(line.number - 1).text)) return false;
  return lineBreakInBlock(view);
};

// Before a block picture on the caret's line: a paragraph opens above the picture's block.
const beforeImage: Command = (view) => {
  const { state } = view;
  const head = loneCaret(state);
  if (head === null) return false;
  const block = blockAt(state, head);
  if (!block || block.key !== "image") return false;
  const doc = state.doc;
  const image = block.node.getChild("Image") ?? block.node;
  if (doc.lineAt(image.from).number !== doc.lineAt(head).number || head > image.from) return false;
  const at = block.line ? block.line.from : doc.lineAt(block.node.from).from;
  const next = state.update({ changes: { from: at, insert: "\n\n" } }).state;
  const first = next.doc.lineAt(at).number;
  const empty = [first, first + 1].find((n) => isEmptyParagraphLine(next, n));
  return insertAt(view, at, at, "\n\n", empty === undefined ? at : next.doc.line(empty).from);
};

const quoteEnter: Command = (view) => {
  const { state } = view;
  const { main, ranges } = state.selection;
  if (ranges.length > 1) return false;
  const nodes = containersAt(state, main.from, -1);
  if (!nodes.some((node) => node.name === "Blockquote") || nodes.some((node) => node.name === "ListItem" || /Code/.test(node.name)))
    return false;
  const doc = state.doc;
  const line = doc.lineAt(main.from);
  const marks = /^(?:[ \t]*>[ \t]?)+/.exec(line.text)?.[0] ?? "";
  if (!marks) return false;
  const textAfter = line.text.slice(marks.length);
  const isQuoteLine = (n: number) => n >= 1 && /^[ \t]*>/.test(doc.line(n).text);
  if (isBlankText(textAfter)) {
    if (!isQuoteLine(line.number - 1)) return insertAt(view, line.from, line.to, "", line.from);
    // An empty quote paragraph ends the quote: its separating marks line goes with it, so one
    // blank line stands between the quote and the new paragraph.
    const above = doc.line(line.number - 1);
    const isBare = isBlankText(above.text.replace(/[>\s]/g, "")) && isQuoteLine(line.number - 2);
    const from = isBare ? above.from : line.from;
    const insert = "\n" + (line.number === doc.lines ? "\n" : "");
    return insertAt(view, from, line.to, insert, from + 1);
  }
  // The text after the caret goes on as a new paragraph of the quote, after a line of bare marks.
  const to = Math.max(main.to, line.to);
  const rest = doc.sliceString(main.to, line.to).replace(/^[ \t]+/, "");
  const insert = "\n" + marks.trimEnd() + "\n" + marks;
  return insertAt(view, main.from, to, insert + rest, main.from + insert.length);
};

const numberedTask: Command = (view) => {
  const { state } = view;
  const { main, ranges } = state.selection;
  if (ranges.length > 1) return false;
  const line = state.doc.lineAt(main.from);
  const prefix = prefixOf(state, line.number);
  if (prefix.marker === null || !/^\d/.test(prefix.marker) || prefix.box === null || main.from < line.from + prefix.length) return false;
  const isEmpty = isBlankText(line.text.slice(prefix.length));
  if (isEmpty) {
    const box = line.text.indexOf("[", prefix.quote.length + prefix.indent.length);
    view.dispatch({ changes: { from: line.from + box, to: line.from + prefix.length }, userEvent: userEvents.input });
  }
  const before = view.state.doc.length;
  const isContinued = insertNewlineContinueMarkup(view);
  if (isContinued && (view.state.doc.length - before > 1 || !isEmpty)) {
    const at = view.state.selection.main.head;
    view.dispatch({ changes: { from: at, insert: "[ ] " }, selection: EditorSelection.cursor(at + 4), userEvent: userEvents.input });
  }
  return isContinued;
};

const newParagraph: Command = (view) => {
  const { state } = view;
  const { main, ranges } = state.selection;
  if (ranges.length > 1 || isInContainer(state, main.from, -1)) return false;
  const atEnd = main.to === state.doc.length;
  let insert = atEnd ? "\n\n\n" : "\n\n";
  let caret = main.from + 2;
  const block = blockAt(state, main.from);
  if (block && block.key === "text" && block.line) {
    insert = "\n\n" + block.line.text + "\n" + (atEnd ? "\n" : "");
    caret = main.from + 2 + block.line.text.length + 1;
  }
  return insertAt(view, main.from, main.to, insert, caret);
};

/// Enter in the formatted view: the rules in their order, then the Markdown continuation of lists and quotes.
export const formattedEnter: readonly Command[] = [
  splitMarks,
  beforeImage,
  leaveItem,
  aboveHeadingOrQuote,
  newItemAbove,
  lineBreakMode,
  quoteEnter,
  numberedTask,
  newParagraph,
  insertNewlineContinueMarkup,
];

/// Enter in the Markdown view: a new item above, numbered tasks, then the Markdown continuation of
/// lists and quotes; anything else is the component's own line break.
export const markdownEnter: readonly Command[] = [newItemAbove, numberedTask, insertNewlineContinueMarkup];

function lineBreakInBlock(view: EditorView): boolean {
  const { state } = view;
  const { main } = state.selection;
  const nodes = containersAt(state, main.from, -1);
  for (const node of nodes) {
    if (/^(?:ATX|Setext)Heading/.test(node.name)) return newParagraphAnywhere(view);
    if (["FencedCode", "CodeBlock", "HTMLBlock", "CommentBlock", "Frontmatter"].includes(node.name)) return false;
    if (node.name === "ListItem") {
      const itemLine = state.doc.lineAt(node.from);
      const prefix = prefixOf(state, itemLine.number);
      const column = prefix.length - prefix.quote.length;
      return insertAt(view, main.from, main.to, "\n" + prefix.quote + " ".repeat(column), main.from + 1 + prefix.quote.length + column);
    }
    if (node.name === "Blockquote") {
      const marks = /^(?:[ \t]*>[ \t]?)+/.exec(state.doc.lineAt(main.from).text)?.[0] || "> ";
      return insertAt(view, main.from, main.to, "\n" + marks, main.from + 1 + marks.length);
    }
  }
  return insertAt(view, main.from, main.to, "\n", main.from + 1);
}

const newParagraphAnywhere: Command = (view) => {
  const { state } = view;
  const { main } = state.selection;
  const atEnd = main.to === state.doc.length;
  return insertAt(view, main.from, main.to, atEnd ? "\n\n\n" : "\n\n", main.from + 2);
};

const afterCodeBlock: Command = (view) => {
  const { state } = view;
  const head = loneCaret(state);
  if (head === null) return false;
  const block = enclosing(state, head, ["FencedCode"], -1);
  if (!block || block.parent?.name !== "Document") return false;
  const end = state.doc.lineAt(block.to).to;
  const atEnd = end === state.doc.length;
  return insertAt(view, end, end, atEnd ? "\n\n\n" : "\n\n", end + 2);
};

/// Shift-Enter: out of a code block below it, else a line break inside the block.
export const formattedShiftEnter: readonly Command[] = [afterCodeBlock, lineBreakInBlock];
