// Hanging lists: each list line is indented by the width of its items' markers, measured in em, and
// a nested line's leading blanks are replaced by an invisible copy of the ancestors' markers.
import { syntaxTree } from "@codemirror/language";
import type { EditorState, Text } from "@codemirror/state";
import { Decoration } from "@codemirror/view";
import type { SyntaxNode } from "@lezer/common";
import { isMarkOnlyLine } from "../../document";
import { isLineHidden } from "./blankLines";
import { listMarkers, type ListRole } from "../core/facets";
import type { Collector, Span } from "./collector";
import { ListIndentWidget, type IndentPart } from "./decorationsWidgets";
import { isBlankText } from "../structure/structure";

/// The width of a text in em, in the font of a list style.
export type TextMeasure = (text: string, role: ListRole) => number;

// Without a canvas (tests), a character is taken as half an em.
const roughMeasure: TextMeasure = (text) => text.length * 0.5;
const factoryRooms = { bullet: 0.9, box: 1 + 0.2 };
// The gap after a task box, beside its size.
const boxGap = 0.2;
type Rooms = typeof factoryRooms;
const round = (n: number) => Math.round(n * 10000) / 10000;

/// How deep lists are drawn: items nested deeper show their marks as text, so the work per line
/// stays bounded however deep a text nests.
export const drawnDepth = 24;

/// The list nesting depth of an item counted from 0, or `drawnDepth` when it is that deep or deeper.
export function listDepth(item: SyntaxNode): number {
  let depth = 0;
  for (let up = item.parent; up && depth < drawnDepth; up = up.parent) if (up.name === "ListItem") depth++;
  return depth;
}

const containers = new Set(["BulletList", "OrderedList", "ListItem", "Blockquote"]);

// The drawn list items that hold a position, outermost first, found from the top-level list down.
function itemsAt(list: SyntaxNode, at: number): SyntaxNode[] {
  const items: SyntaxNode[] = [];
  for (let node: SyntaxNode | null = list; node && items.length < drawnDepth;) {
    if (node.name === "ListItem") items.push(node);
    const child: SyntaxNode | null = node.childBefore(at + 1);
    node = child && child.to > at && containers.has(child.name) ? child : null;
  }
  return items;
}

type ItemInfo = { node: SyntaxNode; marker: string; after: string; afterBox: string; number: boolean; task: boolean; column: number };

function itemInfo(c: Collector, item: SyntaxNode, measure: TextMeasure, columns: Map<number, number>): ItemInfo {
  const doc = c.state.doc;
  const mark = item.getChild("ListMark");
  const list = item.parent!;
  const marker = mark ? doc.sliceString(mark.from, mark.to) : "";
  const line = doc.lineAt(item.from);
  const rest = line.text.slice((mark?.to ?? item.from) - line.from);
  const after = /^[ \t]*/.exec(rest)![0];
  const isNumber = list.name === "OrderedList";
  let column = columns.get(list.from);
  if (isNumber && column === undefined) {
    const markers = list.getChildren("ListItem").map((i) => {
      const m = i.getChild("ListMark");
      return m ? doc.sliceString(m.from, m.to) : "";
    });
    const longest = Math.max(...markers.map((m) => m.length));
    column = round(Math.max(0.9, ...markers.filter((m) => m.length === longest).map((m) => measure(m, "list.number"))));
    columns.set(list.from, column);
  }
  const box = item.getChild("Task")?.getChild("TaskMarker") ?? null;
  const afterBox = box ? /^[ \t]*/.exec(line.text.slice(box.to - line.from))![0] : "";
  return { node: item, marker, after, afterBox, number: isNumber, task: box !== null, column: column ?? 0 };
}

function markerWidth(info: ItemInfo, rooms: Rooms): number {
  return (info.number ? info.column : 0) + (info.task ? rooms.box : info.number ? 0 : rooms.bullet);
}

/// The blanks (spaces and tabs) in a document from a position, at most `most` and not past `end`;
/// read in small pieces, so a long line is not copied for every mark on it.
export function blanksAt(doc: Text, pos: number, end: number, most = Infinity): number {
  let n = 0;
  for (let at = pos; at < end && n < most; at += 64) {
    const piece = doc.sliceString(at, Math.min(end, at + 64));
    const run = /^[ \t]*/.exec(piece)![0].length;
    n += run;
    if (run < piece.length) break;
  }
  return Math.min(n, most);
}

function isOnlyItem(item: SyntaxNode): boolean {
  for (let other = item.prevSibling; other; other = other.prevSibling) if (other.name === "ListItem") return false;
  for (let other = item.nextSibling; other; other = other.nextSibling) if (other.name === "ListItem") return false;
  return true;
}

/// Whether an item is drawn raw: the only item of its list, on a line that holds only its mark.
export function isRawItem(state: EditorState, item: SyntaxNode): boolean {
  if (!isOnlyItem(item)) return false;
  // Anything but blanks and heading marks right after the mark settles it without reading the line.
  const mark = item.getChild("ListMark");
  if (mark) {
    const end = state.doc.lineAt(mark.to).to;
    const after = mark.to + blanksAt(state.doc, mark.to, end);
    if (after < end && state.doc.sliceString(after, after + 1) !== "#") return false;
  }
  return isMarkOnlyLine(state, item.from);
}

/// Lays out the lines of every top-level list inside a build range.
export function layoutLists(c: Collector, range: Span, measure: TextMeasure | null): void {
  const measured = measure ?? roughMeasure;
  const markers = c.state.facet(listMarkers);
  const rooms: Rooms = markers ? { bullet: markers.bulletRoom, box: markers.taskSize + boxGap } : factoryRooms;
  const doc = c.state.doc;
  const tree = syntaxTree(c.state);
  const columns = new Map<number, number>();
  for (let node = tree.topNode.childAfter(range.from) ?? null; node && node.from <= range.to; node = node.nextSibling) {
    if (node.name !== "BulletList" && node.name !== "OrderedList") continue;
    const first = Math.max(doc.lineAt(node.from).number, doc.lineAt(range.from).number);
    let last = Math.min(doc.lineAt(node.to).number, doc.lineAt(range.to).number);
    const listLast = doc.lineAt(node.to).number;
    if (last === listLast && last < doc.lines && isBlankText(doc.line(last + 1).text)) last++;
    let previous: { own: ItemInfo[]; ancestors: ItemInfo[] } | null = null;
    for (let n = first; n <= last; n++) {
      const line = doc.line(n);
      const isBlank = isBlankText(line.text);
      if (isBlank && !(n > listLast || (line.text.length > 0 && n > 1 && !isBlankText(doc.line(n - 1).text)))) {
        previous = null;
        continue;
      }
      let items: { own: ItemInfo[]; ancestors: ItemInfo[] };
      if (isBlank) {
        // A hidden line's indent would be drawn at the end of the line above it.
        if (!previous || isLineHidden(c.state, n)) continue;
        items = { own: [], ancestors: [...previous.ancestors, ...previous.own] };
      } else {
        const at = line.from + (line.text.length - line.text.trimStart().length);
        const own: ItemInfo[] = [];
        const ancestors: ItemInfo[] = [];
        for (const item of itemsAt(node, at)) {
          if (!isRawItem(c.state, item)) (item.from >= line.from ? own : ancestors).push(itemInfo(c, item, measured, columns));
        }
        items = { own, ancestors };
      }
      previous = items;
      if (items.own.length === 0 && items.ancestors.length === 0) continue;
      layoutLine(c, n, items, measured, rooms);
    }
  }
}

function layoutLine(c: Collector, n: number, items: { own: ItemInfo[]; ancestors: ItemInfo[] }, measure: TextMeasure, rooms: Rooms): void {
  const doc = c.state.doc;
  const line = doc.line(n);
  const outer = items.ancestors[0] ?? items.own[0];
  const role = outer.task ? "list.task" : outer.number ? "list.number" : "list.bullet";
  const space = measure(" ", role);
  let hang = 0;
  for (const ancestor of items.ancestors) hang += markerWidth(ancestor, rooms) + space * (ancestor.number && ancestor.task ? 2 : 1);
  // A number keeps the blanks after it; a box (drawn over a hidden bullet, or after a number) the blanks after the box.
  for (const own of items.own) {
    hang +=
      markerWidth(own, rooms) + (own.number || !own.task ? measure(own.after, role) : 0) + (own.task ? measure(own.afterBox, role) : 0);
  }
  const kind = items.ancestors.length === 0 ? "" : items.own.length > 0 ? " cm-nested-item" : " cm-item-line";
  c.line(line.from, `cm-hanging${kind}`, `--hang: ${round(hang)}em`);
  for (const own of items.own) {
    const mark = own.node.getChild("ListMark");
    if (own.number && mark)
      c.spans.push(Decoration.mark({ class: "cm-number", attributes: { style: `--number: ${own.column}em` } }).range(mark.from, mark.to));
  }
  if (items.ancestors.length === 0) return;
  const parts: IndentPart[] = items.ancestors.flatMap((a): IndentPart[] => {
    const number: IndentPart = { kind: "number", text: a.marker, column: a.column };
    if (a.number && a.task) return [number, { kind: "task" }];
    return [a.task ? { kind: "task" } : a.number ? number : { kind: "bullet" }];
  });
  const lead = line.text.length - line.text.trimStart().length;
  const widget = Decoration.replace({ widget: new ListIndentWidget(parts) });
  if (lead > 0) {
    c.replace(line.from, line.from + lead, widget);
    // A continuation line's indent is atomic from the end of the line before.
    if (items.own.length === 0 && n > 1) c.makeAtomic(doc.line(n - 1).to, line.from + lead);
  } else {
    c.marks.push(Decoration.widget({ widget: new ListIndentWidget(parts), side: -1 }).range(line.from));
  }
}
