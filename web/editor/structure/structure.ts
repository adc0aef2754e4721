// The syntax tree seen as a document of blocks: style keys, the block list with its types, and the
// line classes the style sheet draws blocks and the gaps between them with.
import { syntaxTree } from "@codemirror/language";
import type { EditorState, Text } from "@codemirror/state";
import type { SyntaxNode, Tree } from "@lezer/common";
import {
  blockCommentLine,
  blockSettingsOf,
  blockSettingsRole,
  completeTree,
  isMarkOnlyLine,
  isMarksOnlyHeading,
  type Settings,
} from "../../document";
import { isHiddenComment } from "../head/commentKeeper";
import { commentsShown, markdownView } from "../core/facets";
import { headScanOf, settingsLineIn } from "../head/head";

/// A block's type in the block list.
export type BlockType =
  "listItem" | "heading" | "paragraph" | "code" | "quote" | "table" | "rule" | "html" | "reference" | "frontmatter" | "other";

/// The kind of list a list item belongs to.
export type ListKind = "task" | "number" | "bullet";

/// One entry of the block list: whole lines, from the start of its first to the end of its last.
export interface BlockEntry {
  from: number;
  to: number;
  type: BlockType;
  level: number;
  /// Start of the list, for list items.
  list?: number;
  kind?: ListKind;
  /// The block's settings comment line belongs to it.
  hasOwnLine?: boolean;
}

/// The style key of a block node, or null for nodes that take none.
export function styleKey(doc: Text, node: SyntaxNode): string | null {
  return blockSettingsRole(node, doc, "editor");
}

/// A block's settings comment record: the comment's line, the style key and the settings; null without one.
export function blockSettingsComment(doc: Text, node: SyntaxNode): { line: number; key: string; settings: Settings } | null {
  const key = styleKey(doc, node);
  const comment = key ? blockCommentLine(node, doc) : null;
  const settings = comment ? blockSettingsOf(node, doc, "editor") : null;
  return key && comment && settings ? { line: doc.lineAt(comment.from).number, key, settings } : null;
}

/// Whether a line is blank: only spaces and tabs.
export function isBlankText(text: string): boolean {
  return /^[ \t]*$/.test(text);
}

/// The empty-paragraph lines of a blank run from `first` to `last`.
export function emptyParagraphLines(first: number, last: number, fromFirst = false): number[] {
  const lines: number[] = [];
  for (let n = fromFirst ? first : first + 1; n + 1 <= last; n += 2) lines.push(n);
  return lines;
}

const headingLevel = (name: string) => /^(?:ATX|Setext)Heading([1-6])$/.exec(name);

function listKind(list: SyntaxNode): ListKind {
  if (list.name === "OrderedList") return "number";
  return list.getChild("ListItem")?.getChild("Task") ? "task" : "bullet";
}

// The type and level of one top-level node; list nodes are split into their items by the caller.
function typeOf(state: EditorState, node: SyntaxNode): { type: BlockType; level: number } {
  const heading = headingLevel(node.name);
  if (heading)
    return isMarksOnlyHeading(state.doc, node) ? { type: "paragraph", level: 0 } : { type: "heading", level: Number(heading[1]) };
  switch (node.name) {
    case "Paragraph":
      return { type: "paragraph", level: 0 };
    case "FencedCode":
    case "CodeBlock":
      return { type: "code", level: 0 };
    case "Blockquote":
      return { type: "quote", level: 0 };
    case "Table":
      return { type: "table", level: 0 };
    case "HorizontalRule":
      return { type: "rule", level: 0 };
    case "HTMLBlock":
    case "CommentBlock":
      return { type: "html", level: 0 };
    case "LinkReference":
      return { type: "reference", level: 0 };
    case "Frontmatter":
      return { type: "frontmatter", level: 0 };
    default:
      return { type: "other", level: 0 };
  }
}

// Whether a comment block is the settings comment of the block on its next line.
function isSettingsCommentNode(state: EditorState, node: SyntaxNode): boolean {
  const next = node.nextSibling;
  if (node.name !== "CommentBlock" || !next) return false;
  const doc = state.doc;
  return doc.lineAt(next.from).number === doc.lineAt(node.to).number + 1 && blockSettingsOf(next, doc, "editor") !== null;
}

/// Whether a line is the settings comment of the block that starts on the next line.
export function isSettingsLine(state: EditorState, line: number): boolean {
  const doc = state.doc;
  if (line >= doc.lines) return false;
  const node = syntaxTree(state).topNode.childAfter(doc.line(line).from);
  if (node !== null && doc.lineAt(node.from).number === line && isSettingsCommentNode(state, node)) return true;
  // The comment of a picture in a quote lies inside the quote.
  for (let up: SyntaxNode | null = syntaxTree(state).resolveInner(doc.line(line + 1).to, -1); up; up = up.parent) {
    if (up.name === "Paragraph") return !up.parent?.type.isTop && blockSettingsComment(doc, up)?.line === line;
  }
  return false;
}

// Whether the block list leaves a top-level node out.
function isSkipped(state: EditorState, node: SyntaxNode): boolean {
  if (node.name === "Frontmatter") return !state.facet(markdownView) && headScanOf(state).close > 0;
  if (node.name !== "CommentBlock") return false;
  const settings = settingsLineIn(state);
  if (settings && state.doc.lineAt(node.from).number === settings.first) return true;
  return isSettingsCommentNode(state, node) || isHiddenComment(state, node);
}

// The end of the last line a node covers: a node ending at a line start ends on the line before.
function lastLineEnd(doc: Text, node: SyntaxNode): number {
  const end = node.to > node.from && doc.lineAt(node.to).from === node.to ? node.to - 1 : node.to;
  return doc.lineAt(end).to;
}

function entriesOf(state: EditorState, node: SyntaxNode): BlockEntry[] {
  const doc = state.doc;
  const own = blockCommentLine(node, doc) && blockSettingsOf(node, doc, "editor") ? blockCommentLine(node, doc) : null;
  if (node.name === "BulletList" || node.name === "OrderedList") {
    const kind = listKind(node);
    const items = node.getChildren("ListItem");
    return items.map((item, i) => {
      const isLone = items.length === 1 && isMarkOnlyLine(state, item.from);
      const from = i === 0 && own ? own.from : doc.lineAt(item.from).from;
      const entry: BlockEntry = { from, to: lastLineEnd(doc, item), type: isLone ? "paragraph" : "listItem", level: 0 };
      if (!isLone) Object.assign(entry, { list: doc.lineAt(node.from).from, kind });
      if (i === 0 && own) entry.hasOwnLine = true;
      return entry;
    });
  }
  const entry: BlockEntry = { from: own ? own.from : doc.lineAt(node.from).from, to: lastLineEnd(doc, node), ...typeOf(state, node) };
  if (own) entry.hasOwnLine = true;
  return [entry];
}

/// Options of a block list.
export interface BlockListOptions {
  /// The tree to read (default: the state's current tree).
  tree?: Tree;
  /// Also the nearest block before the range and the first after it.
  withNeighbours?: boolean;
}

/// The blocks overlapping `from`..`to`, starting with the top-level node before `from`.
export function blockList(state: EditorState, from: number, to: number, options: BlockListOptions = {}): BlockEntry[] {
  const top = (options.tree ?? syntaxTree(state)).topNode;
  let node: SyntaxNode | null = top.childBefore(from) ?? top.firstChild;
  if (options.withNeighbours) {
    while (node && isSkipped(state, node) && node.prevSibling) node = node.prevSibling;
    const before = node?.prevSibling;
    if (before && node && node.to > from) {
      let back: SyntaxNode | null = before;
      while (back && isSkipped(state, back)) back = back.prevSibling;
      if (back) node = back;
    }
  }
  const list: BlockEntry[] = [];
  let after = 0;
  for (; node; node = node.nextSibling) {
    if (node.from > to) {
      if (!options.withNeighbours) break;
      if (isSkipped(state, node)) continue;
      if (after++ > 0) break;
    }
    if (isSkipped(state, node)) continue;
    for (const entry of entriesOf(state, node)) {
      const last = list[list.length - 1];
      // Entries that overlap are merged into the first.
      if (last && entry.from <= last.to) last.to = Math.max(last.to, entry.to);
      else list.push(entry);
    }
  }
  return list;
}

const blockLists = new WeakMap<Tree, Map<string, BlockEntry[]>>();

/// The block list of the whole document, cached per tree, per view and per whether the Markdown
/// view shows comments (both decide what is left out); with `complete` the parse is first run to
/// the end (waiting up to 5 s).
export function wholeBlockList(state: EditorState, options: { complete?: boolean } = {}): BlockEntry[] {
  const tree = options.complete ? completeTree(state) : syntaxTree(state);
  const isMarkdown = state.facet(markdownView);
  const flag = `${isMarkdown}:${isMarkdown && state.facet(commentsShown)}`;
  let byFlag = blockLists.get(tree);
  if (!byFlag) blockLists.set(tree, (byFlag = new Map()));
  let list = byFlag.get(flag);
  if (!list) byFlag.set(flag, (list = blockList(state, 0, state.doc.length, { tree })));
  return list;
}

/// The last entry starting at or before a position; 0 when none does, -1 for an empty list.
export function indexOfBlock(list: readonly BlockEntry[], pos: number): number {
  if (list.length === 0) return -1;
  let low = 0;
  let high = list.length - 1;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if (list[mid].from <= pos) low = mid;
    else high = mid - 1;
  }
  return low;
}

const neighbourWord = (a: BlockEntry, b: BlockEntry) =>
  a.type === "listItem" && b.type === "listItem" && (a.list !== b.list || a.kind !== b.kind) ? "otherList" : b.type;

/// The classes of every line of the blocks in a list, by line number; a line takes the first block that reaches it.
export function blockLineClasses(doc: Text, list: readonly BlockEntry[]): Map<number, string> {
  const classes = new Map<number, string>();
  list.forEach((block, i) => {
    let base = `cm-block cm-block--${block.type}`;
    if (block.type === "heading") base += ` cm-block--level-${block.level}`;
    if (block.kind) base += ` cm-list--${block.kind}`;
    const firstLine = doc.lineAt(block.from).number;
    const lastLine = doc.lineAt(block.to).number;
    // A block's own settings line gets no class, except a table's, which starts the table.
    const start = block.hasOwnLine && block.type !== "table" ? firstLine + 1 : firstLine;
    for (let n = start; n <= lastLine; n++) {
      if (classes.has(n)) continue;
      let text = base;
      if (n === start) text += " cm-block-first" + (i > 0 ? ` cm-after--${neighbourWord(block, list[i - 1])}` : "");
      if (n === lastLine) text += " cm-block-last" + (i + 1 < list.length ? ` cm-before--${neighbourWord(block, list[i + 1])}` : "");
      classes.set(n, text);
    }
  });
  return classes;
}
