// Moving the block at the caret one step up or down: a table body row, a nested list item, or a
// top-level block (a heading with its whole section). A move is worked out on lines: the region it
// touches is rebuilt from old line ranges and repaired separators, and replaced in one change.
import { syntaxTree } from "@codemirror/language";
import { ChangeSet, EditorSelection, type EditorState, type SelectionRange } from "@codemirror/state";
import type { SyntaxNode, Tree } from "@lezer/common";
import { completeTree } from "../../document";
import { isBlankText, emptyParagraphLines, indexOfBlock, wholeBlockList, type BlockEntry } from "../structure/structure";
import { contentIndent, renumberOrderedLists } from "../structure/structureRules";
import { quotePrefixOf, tableAt, writeLooks } from "../tables/model";

/// Up (-1) or down (1).
export type Direction = -1 | 1;

/// A moved line span: its first and last line before the move, and its first line after it.
export interface SlideSpan {
  first: number;
  last: number;
  to: number;
}

/// The two spans that change places in a move.
export interface Slide {
  above: SlideSpan;
  below: SlideSpan;
}

/// A move worked out on a state: the one change, the selection after it, the slide record and the
/// moved block's new first line.
export interface Move {
  changes: ChangeSet;
  selection: EditorSelection;
  slide: Slide;
  line: number;
}

/// What bumps when nothing can move: its lines, its kind, heading level and row column count.
export interface Bump {
  first: number;
  last: number;
  kind: string;
  level: number;
  columns: number;
  direction: "up" | "down";
}

/// A line range of the old document, placed in the rebuilt region; `indent` re-indents its lines.
type Piece = { first: number; last: number; indent?: number; at?: number } | { text: string[] };

const isRange = (piece: Piece): piece is { first: number; last: number; indent?: number; at?: number } => "first" in piece;

// Re-indents a line by `delta` columns after its quote marks (never removing text).
function reindent(text: string, delta: number, at: number): string {
  if (delta === 0 || isBlankText(text.slice(at))) return text;
  const head = text.slice(0, at);
  const rest = text.slice(at);
  if (delta > 0) return head + " ".repeat(delta) + rest;
  const blanks = /^ */.exec(rest)![0].length;
  return head + rest.slice(Math.min(blanks, -delta));
}

// The region from line `first` to `last` rebuilt from pieces: the change, the new first line of
// each range piece (by index), and the selection carried along with the range pieces' lines.
function rebuild(state: EditorState, first: number, last: number, pieces: readonly Piece[]) {
  const doc = state.doc;
  const lines: string[] = [];
  const placed = new Map<number, number>();
  // Old line number to its new line number and indentation change.
  const lineMap = new Map<number, { to: number; delta: number; at: number }>();
  pieces.forEach((piece, i) => {
    if (!isRange(piece)) {
      lines.push(...piece.text);
      return;
    }
    placed.set(i, first + lines.length);
    for (let n = piece.first; n <= piece.last; n++) {
      const text = doc.line(n).text;
      const at = piece.at ?? 0;
      const next = reindent(text, piece.indent ?? 0, at);
      lineMap.set(n, { to: first + lines.length, delta: next.length - text.length, at });
      lines.push(next);
    }
  });
  const from = doc.line(first).from;
  const to = doc.line(last).to;
  const changes = ChangeSet.of({ from, to, insert: lines.join(state.lineBreak) }, doc.length, state.lineBreak);
  const after = changes.apply(doc);
  const mapPos = (pos: number, assoc: -1 | 1) => {
    const line = doc.lineAt(pos);
    const target = lineMap.get(line.number);
    if (!target) return changes.mapPos(pos, assoc);
    const offset = pos - line.from;
    const shifted = offset >= target.at ? Math.max(target.at, offset + target.delta) : offset;
    const next = after.line(target.to);
    return Math.min(next.to, next.from + shifted);
  };
  const selection = EditorSelection.create(
    state.selection.ranges.map((r: SelectionRange) => EditorSelection.range(mapPos(r.anchor, 1), mapPos(r.head, 1))),
    state.selection.mainIndex,
  );
  return { changes, selection, placed };
}

// --- Top-level blocks ------------------------------------------------------------------------

const lineOf = (state: EditorState, pos: number) => state.doc.lineAt(pos).number;

/// The blocks of a heading's section: from its index to the last block before the next heading of
/// the same or a higher level.
export function sectionEnd(list: readonly BlockEntry[], index: number): number {
  const level = list[index].level;
  let end = index;
  while (end + 1 < list.length && !(list[end + 1].type === "heading" && list[end + 1].level <= level)) end++;
  return end;
}

/// The section of the heading at a position: from its first line's start to its last block's end
/// (`to`) or to the next block's start or the document's end (`end`); null when the position is
/// not in a heading.
export function sectionRange(state: EditorState, pos: number): { from: number; to: number; end: number } | null {
  const list = wholeBlockList(state, { complete: true });
  const index = indexOfBlock(list, pos);
  if (index < 0 || list[index].type !== "heading" || pos > list[index].to) return null;
  const last = sectionEnd(list, index);
  return { from: list[index].from, to: list[last].to, end: list[last + 1]?.from ?? state.doc.length };
}

// The group of blocks the selection covers, a heading widened to its section.
function movingGroup(state: EditorState, list: readonly BlockEntry[]): { first: number; last: number } | null {
  const { from, to } = state.selection.main;
  let first = indexOfBlock(list, from);
  let last = indexOfBlock(list, to);
  if (first < 0) return null;
  // A caret in the blank lines before the first block belongs to no block.
  if (list[first].to < from && first === last && from < list[first].from) return null;
  if (list[first].from > from && first > 0) first--;
  for (let i = first; i <= last; i++) if (list[i].type === "heading") last = Math.max(last, sectionEnd(list, i));
  if (list[first].type === "frontmatter") return null;
  return { first, last };
}

// Whether two neighbouring blocks may stand with a single line break between them.
const mayTouch = (a: BlockEntry, b: BlockEntry) =>
  a.type === "listItem" && b.type === "listItem" && (a.kind === "number") === (b.kind === "number");

// A separator between two blocks, repaired: at least one blank line unless both are list items of one kind.
function separator(from: number, to: number, a: BlockEntry, b: BlockEntry): Piece {
  if (to >= from) return { first: from, last: to };
  return { text: mayTouch(a, b) ? [] : [""] };
}

// The blank lines directly above (up) or below (down) a line span.
function blankRun(state: EditorState, first: number, last: number, direction: Direction): number {
  let n = 0;
  if (direction < 0) while (first - n - 1 >= 1 && isBlankText(state.doc.line(first - n - 1).text)) n++;
  else while (last + n + 1 <= state.doc.lines && isBlankText(state.doc.line(last + n + 1).text)) n++;
  return n;
}

function blockMove(state: EditorState, direction: Direction, list: readonly BlockEntry[]): Move | Bump | null {
  const group = movingGroup(state, list);
  if (!group) return null;
  const doc = state.doc;
  const head = list[group.first];
  const gFirst = lineOf(state, head.from);
  const gLast = lineOf(state, list[group.last].to);
  const bump: Bump = {
    first: gFirst,
    last: gLast,
    kind: head.type,
    level: head.level,
    columns: 0,
    direction: direction < 0 ? "up" : "down",
  };
  // Across one empty paragraph: two blank lines leave the moving side and join the other.
  const moving = blankRun(state, gFirst, gLast, direction);
  const other = blankRun(state, gFirst, gLast, direction < 0 ? 1 : -1);
  const runStart = direction < 0 ? gFirst - moving : gLast + 1;
  const runEnd = runStart + moving - 1;
  const neighbour = list[direction < 0 ? group.first - 1 : group.last + 1];
  const isFrontmatter = neighbour?.type === "frontmatter";
  if (moving > 0 && emptyParagraphLines(runStart, runEnd, direction < 0 ? runStart === 1 : false).length > 0) {
    const otherIsStart = direction > 0 && gFirst === 1;
    const added = Array.from({ length: other === 0 && !otherIsStart ? 3 : 2 }, () => "");
    const pieces: Piece[] =
      direction < 0 ? [{ first: gFirst, last: gLast }, { text: added }] : [{ text: added }, { first: gFirst, last: gLast }];
    const first = direction < 0 ? gFirst - 2 : gFirst;
    const last = direction < 0 ? gLast : gLast + 2;
    const built = rebuild(state, first, last, pieces);
    const to = built.placed.get(direction < 0 ? 0 : 1)!;
    const blank: SlideSpan =
      direction < 0 ? { first: gFirst - 2, last: gFirst - 1, to: gLast - 1 } : { first: gLast + 1, last: gLast + 2, to: gFirst };
    const moved: SlideSpan = { first: gFirst, last: gLast, to };
    return finish(state, built, direction < 0 ? { above: blank, below: moved } : { above: moved, below: blank }, to);
  }
  if (!neighbour || isFrontmatter) return bump;
  // The unit the group swaps with.
  let uFirst: number;
  let uLast: number;
  if (direction < 0) {
    uLast = group.first - 1;
    uFirst = uLast;
    if (head.type === "heading") {
      let h = uLast;
      while (h >= 0 && !(list[h].type === "heading" && list[h].level <= head.level)) h--;
      if (h >= 0 && list[h].level === head.level) uFirst = h;
      else if (list[uLast].type === "heading" && list[uLast].level <= head.level) return bump;
    }
    if (list[uFirst].type === "frontmatter") return bump;
  } else {
    uFirst = group.last + 1;
    uLast = uFirst;
    if (head.type === "heading") {
      while (uLast + 1 < list.length && !(list[uLast + 1].type === "heading" && list[uLast + 1].level <= head.level)) uLast++;
    }
  }
  return swap(state, list, group, { first: uFirst, last: uLast }, direction);
}

// The group and the unit beside it (above for up, below for down) change places; the separators
// between them are repaired.
function swap(
  state: EditorState,
  list: readonly BlockEntry[],
  group: { first: number; last: number },
  unit: { first: number; last: number },
  direction: Direction,
): Move {
  const [top, bottom] = direction < 0 ? [unit, group] : [group, unit];
  const topFirst = lineOf(state, list[top.first].from);
  const topLast = lineOf(state, list[top.last].to);
  const bottomFirst = lineOf(state, list[bottom.first].from);
  const bottomLast = lineOf(state, list[bottom.last].to);
  const before = list[top.first - 1];
  const after = list[bottom.last + 1];
  // The separators above and below the pair stay outside the region; only a missing blank line is added.
  const outer = (a: BlockEntry | undefined, b: BlockEntry | undefined, isEmpty: boolean): Piece[] =>
    a && b && isEmpty && !mayTouch(a, b) ? [{ text: [""] }] : [];
  const pieces: Piece[] = [
    ...outer(before, list[bottom.first], before !== undefined && lineOf(state, before.to) === topFirst - 1),
    { first: bottomFirst, last: bottomLast },
    separator(topLast + 1, bottomFirst - 1, list[bottom.last], list[top.first]),
    { first: topFirst, last: topLast },
    ...outer(list[top.last], after, after !== undefined && lineOf(state, after.from) === bottomLast + 1),
  ];
  const built = rebuild(state, topFirst, bottomLast, pieces);
  const index = (first: number) => pieces.findIndex((p) => isRange(p) && p.first === first);
  const slide: Slide = {
    above: { first: topFirst, last: topLast, to: built.placed.get(index(topFirst))! },
    below: { first: bottomFirst, last: bottomLast, to: built.placed.get(index(bottomFirst))! },
  };
  return finish(state, built, slide, direction < 0 ? slide.below.to : slide.above.to);
}

/// The move of the whole blocks from `from` to `end` (the next block's start or the document's
/// end) to the block boundary `to`, past every block between, repaired as a keyboard move is;
/// null when `to` lies within them or next to them.
export function blocksMoveTo(state: EditorState, { from, end }: { from: number; end: number }, to: number): Move | null {
  const list = wholeBlockList(state, { complete: true });
  const first = indexOfBlock(list, from);
  const last = indexOfBlock(list, Math.max(from, end - 1));
  if (first < 0 || list[first].type === "frontmatter") return null;
  if (to < from) {
    const unit = indexOfBlock(list, to);
    return unit >= 0 && unit < first && list[unit].type !== "frontmatter"
      ? swap(state, list, { first, last }, { first: unit, last: first - 1 }, -1)
      : null;
  }
  if (to < end) return null;
  const unitLast = to >= state.doc.length ? list.length - 1 : indexOfBlock(list, to) - 1;
  return unitLast > last ? swap(state, list, { first, last }, { first: last + 1, last: unitLast }, 1) : null;
}

// --- Table rows ---------------------------------------------------------------------------

function rowMove(state: EditorState, direction: Direction): Move | Bump | null | undefined {
  const { main } = state.selection;
  const table = tableAt(state, main.head);
  if (!table) return undefined;
  const line = lineOf(state, main.head);
  const row = table.rows.findIndex((r) => r.line.number === line);
  // The header row (or the first row of a table without header) is not a row move.
  if (row < 0 || row < Math.max(table.headers, 1)) return undefined;
  const target = row + direction;
  const bump: Bump = {
    first: line,
    last: line,
    kind: "tableRow",
    level: 0,
    columns: table.columns,
    direction: direction < 0 ? "up" : "down",
  };
  if (target < Math.max(table.headers, 1) || target >= table.rows.length) return bump;
  const a = table.rows[Math.min(row, target)].line.number;
  const b = table.rows[Math.max(row, target)].line.number;
  const pieces: Piece[] = [{ first: b, last: b }];
  if (b - a > 1) pieces.push({ first: a + 1, last: b - 1 });
  pieces.push({ first: a, last: a });
  const built = rebuild(state, a, b, pieces);
  const looks = [...table.rowLooks];
  [looks[row], looks[target]] = [looks[target], looks[row]];
  const settings = writeLooks(state, table, table.columnLooks, looks);
  let changes = built.changes;
  let selection = built.selection;
  if (settings) {
    const more = ChangeSet.of(settings, state.doc.length, state.lineBreak).map(built.changes);
    changes = changes.compose(more);
    selection = selection.map(more);
  }
  // A settings comment inserted before the table shifts the rows down by its lines.
  const offset = settings ? changes.apply(state.doc).lineAt(changes.mapPos(state.doc.line(a).from, 1)).number - a : 0;
  const slide: Slide = { above: { first: a, last: a, to: b + offset }, below: { first: b, last: b, to: a + offset } };
  return { changes, selection, slide, line: (direction < 0 ? a : b) + offset };
}

// --- Nested list items --------------------------------------------------------------------

const listNames = new Set(["BulletList", "OrderedList"]);

// The innermost list item holding a line's first non-blank character, read from a tree.
function itemAtLine(state: EditorState, tree: Tree, line: number): SyntaxNode | null {
  const { from, text } = state.doc.line(line);
  const rest = text.slice(quotePrefixOf(text).length);
  const at = from + text.length - rest.trimStart().length;
  for (let node: SyntaxNode | null = tree.resolveInner(at, 1); node; node = node.parent) if (node.name === "ListItem") return node;
  return null;
}

const lastLine = (state: EditorState, node: SyntaxNode) => {
  const line = state.doc.lineAt(node.to);
  let n = node.to > node.from && line.from === node.to ? line.number - 1 : line.number;
  while (n > lineOf(state, node.from) && isBlankText(state.doc.line(n).text)) n--;
  return n;
};

const siblingItem = (node: SyntaxNode, direction: Direction): SyntaxNode | null => {
  for (let s = direction < 0 ? node.prevSibling : node.nextSibling; s; s = direction < 0 ? s.prevSibling : s.nextSibling)
    if (s.name === "ListItem") return s;
  return null;
};

// The content column of a list item: its first line's indent and marker room, after the quote marks.
function contentColumn(state: EditorState, item: SyntaxNode): { column: number; at: number } {
  const text = state.doc.lineAt(item.from).text;
  const at = quotePrefixOf(text).length;
  return { column: contentIndent(text.slice(at)), at };
}

function nestedMove(state: EditorState, direction: Direction, tree: Tree): Move | Bump | null | undefined {
  const { main } = state.selection;
  const item = itemAtLine(state, tree, lineOf(state, main.from));
  const list = item?.parent;
  const parent = list?.parent;
  if (!item || !list || !parent || parent.name !== "ListItem" || !listNames.has(list.name)) return undefined;
  // The span: from the caret's item to the last sibling starting within the selection.
  let end = item;
  for (let s = siblingItem(item, 1); s && s.from <= main.to; s = siblingItem(s, 1)) end = s;
  const sFirst = lineOf(state, item.from);
  const sLast = lastLine(state, end);
  const bump: Bump = { first: sFirst, last: sLast, kind: "listItem", level: 0, columns: 0, direction: direction < 0 ? "up" : "down" };
  const sibling = siblingItem(direction < 0 ? item : end, direction);
  if (sibling) {
    const oFirst = lineOf(state, sibling.from);
    const oLast = lastLine(state, sibling);
    const [tFirst, tLast, bFirst, bLast] = direction < 0 ? [oFirst, oLast, sFirst, sLast] : [sFirst, sLast, oFirst, oLast];
    const pieces: Piece[] = [{ first: bFirst, last: bLast }];
    if (bFirst - tLast > 1) pieces.push({ first: tLast + 1, last: bFirst - 1 });
    pieces.push({ first: tFirst, last: tLast });
    const built = rebuild(state, tFirst, bLast, pieces);
    const slide: Slide = {
      above: { first: tFirst, last: tLast, to: built.placed.get(pieces.length - 1)! },
      below: { first: bFirst, last: bLast, to: tFirst },
    };
    return finish(state, built, slide, direction < 0 ? tFirst : slide.above.to);
  }
  // Into the neighbouring item of the parent list.
  const host = siblingItem(parent, direction);
  if (!host) return bump;
  const delta = contentColumn(state, host).column - contentColumn(state, parent).column;
  const at = contentColumn(state, item).at;
  const span: Piece = { first: sFirst, last: sLast, indent: delta, at };
  if (direction < 0) {
    const hLast = lastLine(state, host);
    // The span leaves the start of its list: the lines between the host's end and the span stay.
    const pieces: Piece[] = [];
    if (sFirst - hLast > 1) pieces.push({ first: hLast + 1, last: sFirst - 1 });
    const built = rebuild(state, hLast + 1, sLast, [span, ...pieces]);
    const slide: Slide = {
      above: { first: hLast + 1, last: sFirst - 1, to: sLast - (sFirst - hLast - 1) + 1 },
      below: { first: sFirst, last: sLast, to: hLast + 1 },
    };
    if (sFirst - hLast <= 1) slide.above = { first: hLast, last: hLast, to: hLast };
    return finish(state, built, slide, hLast + 1);
  }
  // Down: before the first item of the host's own sub-list, else after its last line.
  let sub: SyntaxNode | null = null;
  for (let c = host.firstChild; c; c = c.nextSibling) if (listNames.has(c.name)) sub ??= c;
  const firstSub = sub?.getChild("ListItem");
  const place = firstSub ? lineOf(state, firstSub.from) - 1 : lastLine(state, host);
  const pieces: Piece[] = [{ first: sLast + 1, last: place }, span];
  const built = rebuild(state, sFirst, place, pieces);
  const to = built.placed.get(1)!;
  const slide: Slide = {
    above: { first: sFirst, last: sLast, to },
    below: { first: sLast + 1, last: place, to: sFirst },
  };
  return finish(state, built, slide, to);
}

// --- Putting it together ------------------------------------------------------------------

// Renumbers the numbered lists the move touched, and a moved numbered item that now starts a list.
function finish(state: EditorState, built: { changes: ChangeSet; selection: EditorSelection }, slide: Slide, line: number): Move {
  const next = state.update({ changes: built.changes }).state;
  const doc = next.doc;
  const firsts = [slide.above.to, slide.below.to].filter((n) => n >= 1 && n <= doc.lines);
  const starts: { from: number; to: number; insert: string }[] = [];
  for (const n of firsts) {
    const text = doc.line(n).text;
    const prefix = quotePrefixOf(text);
    const match = /^([ \t]*)(\d{1,9})[.)]/.exec(text.slice(prefix.length));
    if (!match || match[2] === "1") continue;
    let p = n - 1;
    while (p >= 1 && isBlankText(doc.line(p).text.slice(prefix.length).replace(/^>/, ""))) p--;
    const above = p >= 1 ? doc.line(p).text.slice(prefix.length) : "";
    const indent = match[1].length;
    const aboveIndent = /^[ \t]*/.exec(above)![0].length;
    const isListLine = /^[ \t]*(?:[-*+]|\d{1,9}[.)])(?:[ \t]|$)/.test(above);
    if (p < 1 || aboveIndent < indent || (aboveIndent === indent && !isListLine) || (aboveIndent === indent && !/^[ \t]*\d/.test(above))) {
      const from = doc.line(n).from + prefix.length + indent;
      starts.push({ from, to: from + match[2].length, insert: "1" });
    }
  }
  let changes = built.changes;
  let selection = built.selection;
  let current = next;
  if (starts.length > 0) {
    const set = ChangeSet.of(starts, doc.length, state.lineBreak);
    changes = changes.compose(set);
    selection = selection.map(set);
    current = current.update({ changes: set }).state;
  }
  const touched = { from: 0, to: current.doc.length };
  const renumber = ChangeSet.of(renumberOrderedLists(current, touched.from, touched.to), current.doc.length, state.lineBreak);
  if (!renumber.empty) {
    changes = changes.compose(renumber);
    selection = selection.map(renumber);
  }
  return { changes, selection, slide, line };
}

/// The move of the block at the selection one step up or down, what bumps when nothing can move,
/// or null when there is nothing to move.
export function blockMoveAt(state: EditorState, direction: Direction): Move | Bump | null {
  const row = rowMove(state, direction);
  if (row !== undefined) return row;
  const tree = completeTree(state, 1000);
  const nested = nestedMove(state, direction, tree);
  if (nested !== undefined) return nested;
  return blockMove(state, direction, wholeBlockList(state, { complete: true }));
}

/// Whether an outcome is a move (not a bump).
export function isMove(outcome: Move | Bump | null): outcome is Move {
  return outcome !== null && "changes" in outcome;
}

/// What a drag picks up at a line: its lines, the caret that makes the keyboard move take it, and
/// whether it is a table body row.
export interface DragSource {
  first: number;
  last: number;
  caret: number;
  isRow: boolean;
}

/// The drag source at a line: a table body row, a nested list item, or the top-level block there
/// (a heading with its section; never the frontmatter); null for nothing. Hovering reads the tree
/// as parsed so far (`isComplete` false): only a drag waits for the whole parse.
export function dragSourceAt(state: EditorState, line: number, isComplete = true): DragSource | null {
  const doc = state.doc;
  if (line < 1 || line > doc.lines) return null;
  const at = doc.line(line);
  const table = tableAt(state, at.from + quotePrefixOf(at.text).length);
  if (table) {
    const row = table.rows.findIndex((r) => r.line.number === line);
    if (row >= Math.max(table.headers, 1)) {
      const cell = table.rows[row].cells[0];
      return { first: line, last: line, caret: cell ? cell.textFrom : at.from, isRow: true };
    }
  }
  const tree = isComplete ? completeTree(state, 1000) : syntaxTree(state);
  const item = itemAtLine(state, tree, line);
  if (item && item.parent?.parent?.name === "ListItem" && lineOf(state, item.from) === line) {
    return { first: line, last: lastLine(state, item), caret: at.to, isRow: false };
  }
  const list = wholeBlockList(state, { complete: isComplete });
  const index = indexOfBlock(list, at.from);
  if (index < 0 || list[index].to < at.from || list[index].type === "frontmatter") return null;
  const block = list[index];
  const last = block.type === "heading" ? sectionEnd(list, index) : index;
  const first = lineOf(state, block.from) + (block.hasOwnLine ? 1 : 0);
  return {
    first: lineOf(state, block.from),
    last: lineOf(state, list[last].to),
    caret: doc.line(Math.min(first, doc.lines)).from,
    isRow: false,
  };
}
