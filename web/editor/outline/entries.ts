// The outline's entries: the document's own headings with their plain titles and ids, and the
// sections they open.
import { syntaxTree } from "@codemirror/language";
import type { EditorState, Transaction } from "@codemirror/state";
import type { SyntaxNode } from "@lezer/common";
import { isMarksOnlyHeading } from "../../document";
import { sectionRange as blockSection } from "../moves";
import { blockList } from "../structure/structure";
import { aroundStretch, changedStretches } from "../structure/reparsed";

/// One heading of the outline: `from` is the start of its line, `block` the start of its block
/// (its settings comment line included).
export type OutlineEntry = { id: string; title: string; level: number; from: number; block: number };

// Inline nodes whose text is markup, not title.
const dropped = new Set([
  "HeaderMark",
  "EmphasisMark",
  "CodeMark",
  "StrikethroughMark",
  "UnderlineMark",
  "LinkMark",
  "URL",
  "LinkTitle",
  "LinkLabel",
  "SpanMark",
]);

function headingLevel(name: string): number {
  const found = /^(?:ATX|Setext)Heading([1-6])$/.exec(name);
  return found ? Number(found[1]) : 0;
}

// The heading's text without its marks; an escape keeps the character it escapes.
function titleOf(state: EditorState, node: SyntaxNode): string {
  let text = "";
  let at = node.from;
  const skipTo = (from: number, to: number, keep = "") => {
    if (from > at) text += state.doc.sliceString(at, from);
    text += keep;
    at = Math.max(at, to);
  };
  node.toTree().iterate({
    from: 0,
    to: node.to - node.from,
    enter: (ref) => {
      if (ref.from + node.from < at) return false;
      if (dropped.has(ref.name)) {
        skipTo(node.from + ref.from, node.from + ref.to);
        return false;
      }
      if (ref.name === "Escape") {
        skipTo(node.from + ref.from, node.from + ref.to, state.doc.sliceString(node.from + ref.from + 1, node.from + ref.to));
        return false;
      }
      return undefined;
    },
  });
  if (node.to > at) text += state.doc.sliceString(at, node.to);
  return text.replace(/\s+/g, " ").trim();
}

/// The id of the n-th heading with a title (n from 1).
export function idOf(title: string, n: number): string {
  return n < 2 ? title : `${title} ${n}`;
}

// Whether a heading is clear of the block before it, which then ends above the line before the
// heading's: no settings comment of its own and nothing to merge with, so its block starts at its line.
function isClear(state: EditorState, node: SyntaxNode, line: number): boolean {
  const before = node.prevSibling;
  return !before || (line > 1 && before.to <= state.doc.line(line - 1).from);
}

// The start of the block holding a heading's line, from the blocks around it alone: the list of the
// whole document would read every block on each send.
function blockFrom(state: EditorState, from: number, start: number): number {
  const found = blockList(state, from, start).find((block) => block.type === "heading" && block.to >= from);
  return found && found.from <= from ? found.from : from;
}

type Heading = Omit<OutlineEntry, "id">;

// The headings of the top-level blocks that start within from..to.
function headingsIn(state: EditorState, from: number, to: number): Heading[] {
  const top = syntaxTree(state).topNode;
  const out: Heading[] = [];
  for (let node = top.childAfter(from); node && node.from <= to; node = node.nextSibling) {
    const level = headingLevel(node.name);
    if (!level || node.from < from || isMarksOnlyHeading(state.doc, node)) continue;
    const line = state.doc.lineAt(node.from);
    const block = isClear(state, node, line.number) ? line.from : blockFrom(state, line.from, node.from);
    out.push({ title: titleOf(state, node), level, from: line.from, block });
  }
  return out;
}

// Ids number the headings that share a title.
function withIds(headings: readonly Heading[]): OutlineEntry[] {
  const seen = new Map<string, number>();
  return headings.map((heading) => {
    const n = (seen.get(heading.title) ?? 0) + 1;
    seen.set(heading.title, n);
    return { id: idOf(heading.title, n), ...heading };
  });
}

/// The outline's entries of a state: top-level headings only, marks-only headings left out.
export function outlineEntries(state: EditorState): OutlineEntry[] {
  return withIds(headingsIn(state, 0, state.doc.length));
}

/// The outline's entries kept across transactions: only the blocks around what changed are read
/// again, so that a send after a key costs as much in a long document as in a short one.
export class KeptEntries {
  #state: EditorState | null = null;
  #headings: Heading[] = [];
  #entries: OutlineEntry[] | null = null;

  /// The entries of a state; one the kept ones do not follow is read whole.
  of(state: EditorState): OutlineEntry[] {
    if (state !== this.#state) {
      this.#state = state;
      this.#headings = headingsIn(state, 0, state.doc.length);
      this.#entries = null;
    }
    this.#entries ??= withIds(this.#headings);
    return this.#entries;
  }

  /// Follows transactions from the kept state; others make the next read whole.
  follow(transactions: readonly Transaction[]): void {
    for (const tr of transactions) {
      if (tr.startState !== this.#state) return void (this.#state = null);
      this.#state = tr.state;
      const ranges = changedStretches(tr);
      if (ranges.length === 0) continue;
      this.#entries = null;
      let headings = tr.docChanged
        ? this.#headings.map((h) => ({ ...h, from: tr.changes.mapPos(h.from), block: tr.changes.mapPos(h.block) }))
        : this.#headings;
      for (const range of ranges) {
        const { from, to } = aroundStretch(tr.state, range);
        const lineFrom = tr.state.doc.lineAt(from).from;
        const fresh = headingsIn(tr.state, from, to);
        headings = [...headings.filter((h) => h.from < lineFrom), ...fresh, ...headings.filter((h) => h.from > to)];
      }
      this.#headings = headings;
    }
  }
}

/// The index of the last entry after the section of entry `index`: the last following entry of
/// deeper level.
export function sectionLast(entries: readonly OutlineEntry[], index: number): number {
  let last = index;
  while (last + 1 < entries.length && entries[last + 1].level > entries[index].level) last++;
  return last;
}

/// The section of entry `index` as block moves see it: from its block to the block of the next
/// heading of the same or a higher level (one of marks only too), or the document's end.
export function sectionRange(state: EditorState, entries: readonly OutlineEntry[], index: number): { from: number; end: number } {
  const section = blockSection(state, entries[index].from);
  return { from: entries[index].block, end: section ? section.end : state.doc.length };
}

/// The index of the last entry starting at or before a position; -1 before the first.
export function activeIndex(entries: readonly OutlineEntry[], pos: number): number {
  let found = -1;
  for (let i = 0; i < entries.length && entries[i].from <= pos; i++) found = i;
  return found;
}

/// The heading node of the line at a position, or null.
export function headingAt(state: EditorState, pos: number): SyntaxNode | null {
  const line = state.doc.lineAt(pos);
  const node = syntaxTree(state).topNode.childAfter(line.from);
  return node && headingLevel(node.name) && state.doc.lineAt(node.from).number === line.number ? node : null;
}

/// The heading's text between its marks, trimmed of white space at both ends.
export function headingText(state: EditorState, pos: number): { from: number; to: number } | null {
  const node = headingAt(state, pos);
  if (!node) return null;
  let from = node.from;
  let to = node.name.startsWith("Setext") ? state.doc.lineAt(node.from).to : node.to;
  if (node.name.startsWith("ATX")) {
    const marks = node.getChildren("HeaderMark");
    if (marks[0] && marks[0].from === node.from) from = marks[0].to;
    const closing = marks.length > 1 ? marks[marks.length - 1] : null;
    if (closing && closing.to === node.to) to = closing.from;
  }
  const text = state.doc.sliceString(from, to);
  const lead = text.length - text.trimStart().length;
  const trail = text.length - text.trimEnd().length;
  return { from: from + lead, to: Math.max(from + lead, to - trail) };
}
