// The small structural rules the editing commands share: list item indents, renumbering ordered
// lists and shifting heading levels.
import { ensureSyntaxTree, syntaxTree } from "@codemirror/language";
import type { ChangeSpec, EditorState } from "@codemirror/state";
import type { SyntaxNode } from "@lezer/common";

const markerPattern = /^[ \t]*([-*+]|\d{1,9}[.)])([ \t]*)/;

/// The list item that holds the first non-blank character of a line, or null.
export function listItemOfLine(state: EditorState, line: number): SyntaxNode | null {
  const { from, text } = state.doc.line(line);
  const at = from + (text.length - text.trimStart().length);
  for (let node: SyntaxNode | null = syntaxTree(state).resolveInner(at, 1); node; node = node.parent) {
    if (node.name === "ListItem") return node;
  }
  return null;
}

/// The content indent of a list line: leading blanks plus the marker and its room; 0 without a marker.
export function contentIndent(text: string): number {
  const match = markerPattern.exec(text);
  if (!match) return 0;
  const lead = match[0].length - match[1].length - match[2].length;
  return lead + Math.max(match[1].length + match[2].length, match[1].length + 1);
}

/// The last line of a range: the line before its end when it is not empty and ends at a line start.
export function lastLineOf(state: EditorState, from: number, to: number): number {
  const line = state.doc.lineAt(to);
  return to > from && line.from === to && line.number > 1 ? line.number - 1 : line.number;
}

/// A changed range for renumbering; `wasSame` when the list had one number throughout before the change.
export type ChangedRange = { from: number; to: number; wasSame: boolean };

type Item = { from: number; to: number; numberFrom: number; numberTo: number; number: number; delimiter: string };

function itemsOf(state: EditorState, list: SyntaxNode): Item[] {
  const items: Item[] = [];
  for (const item of list.getChildren("ListItem")) {
    const mark = item.getChild("ListMark");
    const text = mark ? state.doc.sliceString(mark.from, mark.to) : "";
    const match = /^(\d{1,9})([.)])$/.exec(text);
    if (!mark || !match) continue;
    items.push({
      from: item.from,
      to: item.to,
      numberFrom: mark.from,
      numberTo: mark.to - 1,
      number: Number(match[1]),
      delimiter: match[2],
    });
  }
  return items;
}

function renumberList(state: EditorState, list: SyntaxNode, changed: ChangedRange | null, isNested: boolean): ChangeSpec[] {
  const items = list.name === "OrderedList" ? itemsOf(state, list) : [];
  if (items.length === 0) return [];
  const give = (item: Item, number: number) =>
    item.number === number ? [] : [{ from: item.numberFrom, to: item.numberTo, insert: String(number) }];
  const isSame = (group: readonly Item[]) => group.every((item) => item.number === group[0].number);
  const inside = (item: Item) => changed !== null && item.from <= changed.to && item.to >= changed.from;
  if (changed && items.some(inside)) {
    const reference = items.filter((item) => !inside(item));
    if (reference.length > (changed.wasSame ? 0 : 1) && isSame(reference)) {
      return items.flatMap((item) => give(item, reference[0].number));
    }
  } else if (isSame(items) && (items.length > 1 || !isNested)) {
    return [];
  }
  const start = isNested ? 1 : Math.min(...items.map((item) => item.number));
  return items.flatMap((item, i) => give(item, start + i));
}

/// The changes that renumber every ordered list overlapping `from`..`to`, nested lists included, sorted by position.
export function renumberOrderedLists(state: EditorState, from: number, to: number, changed: ChangedRange | null = null): ChangeSpec[] {
  // A list goes on past the edit: a tree parsed only to it would leave the later items unnumbered
  // whenever the edit's own parse ran out of time.
  const tree = ensureSyntaxTree(state, state.doc.length, 1000) ?? syntaxTree(state);
  const changes: { from: number; to: number; insert: string }[] = [];
  const visit = (list: SyntaxNode, isNested: boolean) => {
    changes.push(...(renumberList(state, list, changed, isNested) as { from: number; to: number; insert: string }[]));
    for (const item of list.getChildren("ListItem")) {
      for (let child = item.firstChild; child; child = child.nextSibling) {
        if (child.name === "OrderedList" || child.name === "BulletList") visit(child, true);
      }
    }
  };
  for (let node = tree.topNode.firstChild; node; node = node.nextSibling) {
    if (node.to < from || node.from > to) continue;
    if (node.name === "OrderedList" || node.name === "BulletList") visit(node, false);
  }
  return changes.sort((a, b) => a.from - b.from);
}

/// Whether the ordered list at a line has more than one item, all carrying the same number.
export function isSameNumberList(state: EditorState, line: number): boolean {
  const list = listItemOfLine(state, line)?.parent;
  if (!list || list.name !== "OrderedList") return false;
  const items = itemsOf(state, list);
  return items.length > 1 && items.every((item) => item.number === items[0].number);
}

/// A block's text with its heading level shifted by `delta` (clamped to 1..6); other blocks come back unchanged.
export function shiftHeadingLevel(text: string, level: number, delta: number, lineBreak = "\n"): string {
  if (delta === 0 || level < 1) return text;
  const lines = text.split(lineBreak);
  // A settings comment line in front stays as it is.
  const head = lines.length > 1 && /^[ \t]*<!--.*-->[ \t]*$/.test(lines[0]) ? [lines.shift()!] : [];
  const next = Math.min(Math.max(level + delta, 1), 6);
  const marks = "#".repeat(next);
  const atx = /^( {0,3})#{1,6}(?=[ \t]|$)/.exec(lines[0]);
  let body: string[] | null = null;
  if (atx) {
    body = [atx[1] + marks + lines[0].slice(atx[0].length), ...lines.slice(1)];
  } else {
    const underline = lines.findIndex((line, i) => i > 0 && /^ {0,3}(?:=+|-+)[ \t]*$/.test(line));
    if (underline > 0) {
      const title = lines
        .slice(0, underline)
        .map((line) => line.trim())
        .join(" ");
      body = [`${marks} ${title}`, ...lines.slice(underline + 1)];
    }
  }
  return body ? [...head, ...body].join(lineBreak) : text;
}
