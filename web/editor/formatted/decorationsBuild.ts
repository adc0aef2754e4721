// One build of the formatted view's decorations over the visible ranges and the caret's line:
// hidden markup, drawn widgets, line classes, atomic ranges and the colours of colour spans.
import { syntaxTree } from "@codemirror/language";
import type { EditorState } from "@codemirror/state";
import { Decoration } from "@codemirror/view";
import type { SyntaxNode, SyntaxNodeRef } from "@lezer/common";
import {
  blockSettingsOf,
  type Settings,
  highlightTextOf,
  highlightVar,
  inkVar,
  isImageParagraph,
  isMarksOnlyHeading,
  namedColor,
  spanColors,
} from "../../document";
import { blockLooks, imageDefaults, type BlockLook, type BlockLooks } from "../core/facets";
import { Collector, type Built, type Span } from "./collector";
import { BulletWidget, CheckboxWidget } from "./decorationsWidgets";
import { blanksAt, drawnDepth, isRawItem, layoutLists, listDepth, type TextMeasure } from "./decorationsLists";
import { addressAtCaret, marksOfNode } from "./inlineMarks";
import { isInRawBlock } from "./lineMarksModel";
import { headScanOf } from "../head/head";
import { blockSettingsComment, isBlankText } from "../structure/structure";

// The colour span's style properties from its settings, or "" for none.
function spanStyle(settings: string): string {
  const { color, background } = spanColors(settings.replace(/^\{|\}$/g, ""));
  if (!color && !background) return "";
  const parts: string[] = [];
  if (color) parts.push(`--span--color: ${inkVar(color)}`);
  if (background) {
    parts.push(`--span--background: ${highlightVar(background)}`, `--span--tint: ${highlightVar(background)}`);
    // Only a known name reaches the variable name, so the text cannot break out of it.
    const text = namedColor(background) ? highlightTextOf(background) : null;
    if (namedColor(background)) parts.push(`--span--highlight-text: var(--highlight--${background}--text${text ? `, ${text}` : ""})`);
  }
  return parts.join("; ");
}

function onListMark(c: Collector, node: SyntaxNodeRef): void {
  const { state } = c;
  const item = node.node.parent;
  const list = item?.parent;
  if (!item || !list) return;
  const line = state.doc.lineAt(node.from);
  if (isRawItem(state, item)) {
    c.line(line.from, "cm-raw-line");
    return;
  }
  // Numbers stay visible; their mark comes from the list layout.
  if (list.name !== "BulletList" || listDepth(item) >= drawnDepth) return;
  if (item.getChild("Task")) {
    c.hide(node.from, node.to + blanksAt(state.doc, node.to, line.to));
    return;
  }
  const level = (listDepth(item) % 3) + 1;
  // The space after the mark stays: the hang counts the bullet's room and that space.
  c.replace(node.from, node.to, Decoration.replace({ widget: new BulletWidget(level) }));
  c.makeAtomic(node.from, node.to + blanksAt(state.doc, node.to, line.to, 1));
}

function onHeaderMark(c: Collector, node: SyntaxNodeRef): void {
  const { state } = c;
  const heading = node.node.parent;
  if (!heading) return;
  const line = state.doc.lineAt(node.from);
  if (heading.name.startsWith("Setext")) {
    c.collapse(line.number);
    return;
  }
  if (isMarksOnlyHeading(state.doc, heading)) {
    c.line(line.from, "cm-raw-line");
    return;
  }
  const isOpening = heading.firstChild?.from === node.from;
  if (isOpening) c.hide(node.from, node.to + blanksAt(state.doc, node.to, line.to));
  else {
    let start = node.from;
    while (start > line.from && /[ \t]/.test(line.text[start - line.from - 1])) start--;
    c.hide(start, node.to);
  }
}

// Every line of a node that lies in the build range collapses.
function collapseLines(c: Collector, node: SyntaxNodeRef, range: Span): void {
  const doc = c.state.doc;
  const first = doc.lineAt(Math.max(node.from, range.from)).number;
  const last = doc.lineAt(Math.min(Math.max(node.from, node.to - 1), range.to)).number;
  for (let n = first; n <= last; n++) c.collapse(n);
}

function onNode(c: Collector, node: SyntaxNodeRef, range: Span): boolean | void {
  const { state } = c;
  const doc = state.doc;
  switch (node.name) {
    case "Frontmatter":
      // An unclosed frontmatter runs to the end of the text: it stays text until it is closed.
      if (headScanOf(state).close > 0) collapseLines(c, node, range);
      return false;
    case "CommentBlock":
      collapseLines(c, node, range);
      return false;
    case "FencedCode": {
      const marks = node.node.getChildren("CodeMark");
      const opening = doc.lineAt(node.from).number;
      c.collapse(opening);
      const close = marks[marks.length - 1];
      if (marks.length > 1 && doc.lineAt(close.from).number !== opening) c.collapse(doc.lineAt(close.from).number);
      return false;
    }
    case "HeaderMark":
      return onHeaderMark(c, node);
    case "ListMark":
      return onListMark(c, node);
    case "TaskMarker": {
      const item = node.node.parent?.parent;
      if (item && listDepth(item) >= drawnDepth) return;
      const text = doc.sliceString(node.from, node.to);
      c.replace(node.from, node.to, Decoration.replace({ widget: new CheckboxWidget(/x/i.test(text)) }));
      return;
    }
    case "QuoteMark": {
      const line = doc.lineAt(node.from);
      c.hide(node.from, node.to + blanksAt(doc, node.to, line.to, 1));
      c.quoteLevels.set(line.from, (c.quoteLevels.get(line.from) ?? 0) + 1);
      return;
    }
    case "Image":
      onImage(c, node.node);
      return;
    case "HorizontalRule":
      c.line(node.from, "cm-rule-line");
      c.hide(node.from, node.to);
      return;
    case "Escape":
      c.hide(node.from, node.from + 1);
      return;
    case "Comment":
      c.hide(node.from, node.to);
      return false;
    case "Autolink":
      for (const mark of node.node.getChildren("LinkMark")) c.hide(mark.from, mark.to);
      return false;
    case "Span": {
      const marks = marksOfNode(state, node);
      for (const mark of marks) c.hide(mark.from, mark.to);
      const settings = node.node.getChild("SpanSettings");
      if (marks.length === 2 && settings && marks[1].from > marks[0].to) {
        const style = spanStyle(doc.sliceString(settings.from, settings.to));
        if (style) c.spans.push(Decoration.mark({ class: "cm-span", attributes: { style } }).range(marks[0].to, marks[1].from));
      }
      return;
    }
    case "Link": {
      // Only a real link is drawn as one: bracketed text without a destination or definition
      // keeps its brackets and the look of the text around it.
      const marks = marksOfNode(state, node);
      // The address the caret is typing in shows, parentheses and all; only the bracket stays hidden.
      const address = addressAtCaret(state);
      const isShown = address !== null && address.from > node.from && address.to < node.to;
      for (const mark of marks) c.hide(mark.from, isShown && !mark.isOpening ? mark.from + 1 : mark.to);
      if (isShown) c.spans.push(linkAddressMark.range(address.from - 1, address.to + 1));
      if (marks.length) c.spans.push(linkMark.range(node.from, node.to));
      return;
    }
    default:
      for (const mark of marksOfNode(state, node)) c.hide(mark.from, mark.to);
      return;
  }
}

const linkMark = Decoration.mark({ class: "cm-link" });
const linkAddressMark = Decoration.mark({ class: "cm-link-address" });

const inlineHosts = new Set(["Link", "TableCell", "ListItem"]);

// A picture alone on its line sets the line's picture classes; the picture itself is drawn elsewhere.
function onImage(c: Collector, image: SyntaxNode): void {
  const doc = c.state.doc;
  const line = doc.lineAt(image.from);
  if (image.to > line.to) return;
  for (let up = image.parent; up; up = up.parent) if (inlineHosts.has(up.name)) return;
  if (!/^[ \t>]*$/.test(doc.sliceString(line.from, image.from)) || !isBlankText(doc.sliceString(image.to, line.to))) return;
  const paragraph = image.parent;
  const isBlock =
    paragraph !== null &&
    isImageParagraph(paragraph, doc) &&
    (paragraph.parent?.type.isTop === true || paragraph.parent?.name === "Blockquote");
  let classes = isBlock ? "cm-image-line cm-image-block" : "cm-image-line";
  if (isBlock && paragraph.parent?.type.isTop) {
    const settings = blockSettingsOf(paragraph, doc, "editor") ?? {};
    const align = typeof settings.align === "string" ? settings.align : c.state.facet(imageDefaults).align;
    if (settings.wrap === "text" && (align === "left" || align === "right")) classes += ` cm-image-wrap cm-image-wrap-${align}`;
  }
  c.imageLines.set(line.from, classes);
}

// The first line that shows anything gets a class when lines before it were skipped.
function markFirstLine(c: Collector): void {
  const { state } = c;
  const doc = state.doc;
  const top = syntaxTree(state).topNode;
  let n = 1;
  for (; n <= doc.lines; n++) {
    const line = doc.line(n);
    if (isBlankText(line.text)) continue;
    const node = top.childAfter(line.from);
    const covering = node && node.from <= line.from ? node : top.childBefore(line.from);
    const isHidden = covering?.name === "CommentBlock" || (covering?.name === "Frontmatter" && headScanOf(state).close > 0);
    if (covering && covering.to >= line.from && isHidden) {
      n = doc.lineAt(Math.max(covering.from, covering.to - 1)).number;
      continue;
    }
    break;
  }
  if (n > 1 && n <= doc.lines) c.lineAlways(doc.line(n).from, "cm-first-line");
}

// Answers per provider, by key and settings text: a new provider comes with new resolved settings.
const lookAnswers = new WeakMap<BlockLooks, Map<string, BlockLook | null>>();

function lookOf(looks: BlockLooks, key: string, settings: Settings): BlockLook | null {
  let answers = lookAnswers.get(looks);
  if (!answers) lookAnswers.set(looks, (answers = new Map()));
  const text = `${key}\n${JSON.stringify(settings)}`;
  if (!answers.has(text)) answers.set(text, looks(key, settings));
  return answers.get(text) ?? null;
}

// Blocks with their own settings comment take the class and style the block looks give.
function markOwnLooks(c: Collector, range: Span): void {
  const { state } = c;
  const looks = state.facet(blockLooks);
  if (!looks) return;
  const doc = state.doc;
  const mark = (node: SyntaxNode) => {
    const comment = blockSettingsComment(doc, node);
    const settings = { ...comment?.settings };
    delete settings.column;
    delete settings.row;
    const look = comment && Object.keys(settings).length > 0 ? lookOf(looks, comment.key, comment.settings) : null;
    if (look) {
      const last = doc.lineAt(Math.max(node.from, node.to - 1)).number;
      for (let n = doc.lineAt(node.from).number; n <= last; n++) c.lineAlways(doc.line(n).from, look.class, look.style);
    }
    // Pictures inside quotes carry comments of their own.
    if (node.name === "Blockquote") {
      for (let child = node.firstChild; child; child = child.nextSibling)
        if (child.name === "Blockquote" || child.name === "Paragraph") mark(child);
    }
  };
  for (let node = syntaxTree(state).topNode.childAfter(range.from) ?? null; node && node.from <= range.to; node = node.nextSibling)
    mark(node);
}

const gapLine = /^[ \t]*(?:>[ \t]*)+$/;

function markQuotes(c: Collector, caretLine: number): void {
  const { state } = c;
  // Picture lines in a quote keep their quote look (a quoted picture never wraps text).
  for (const [from, classes] of c.imageLines) {
    const level = c.quoteLevels.get(from);
    c.line(from, level ? `${classes} cm-quote-line` : classes, level ? `--quote-level: ${level}` : "");
  }
  for (const [from, level] of c.quoteLevels) {
    if (c.imageLines.has(from)) continue;
    const line = state.doc.lineAt(from);
    c.line(from, "cm-quote-line", `--quote-level: ${level}`);
    if (line.number !== caretLine && gapLine.test(line.text) && !isInRawBlock(state, line.to)) c.lineAlways(from, "cm-quote-gap");
  }
}

/// Builds the decorations over some ranges of a state.
export function buildDecorations(state: EditorState, ranges: readonly Span[], measure: TextMeasure | null): Built {
  const c = new Collector(state);
  const tree = syntaxTree(state);
  const caretLine = state.doc.lineAt(state.selection.main.head).number;
  markFirstLine(c);
  for (const range of ranges) {
    markOwnLooks(c, range);
    tree.iterate({ from: range.from, to: range.to, enter: (node) => onNode(c, node, range) });
    layoutLists(c, range, measure);
  }
  markQuotes(c, caretLine);
  return c.finish();
}
