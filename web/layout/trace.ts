// From the engine's laid-out lines back to offsets in the Markdown text: where pages begin, how far
// apart consecutive source lines are, and the page of each heading.

/// A content node of the PDF definition as the layout reads it.
export interface TracedNode {
  text?: unknown;
  /// Where the node's text starts in the Markdown text.
  _source?: number;
  /// The exact offset of the node's first line, where it is known.
  _start?: number;
  /// A heading's level.
  _level?: number;
  [key: string]: unknown;
}

/// One line the engine laid out for a traced node.
export interface EngineLine {
  node: TracedNode;
  /// The page from 1.
  page: number;
  /// The line's top in points.
  top: number;
  /// How many of the node's plain-text characters precede the line.
  before: number;
}

/// A laid-out line at its source offset.
export interface PlacedLine {
  from: number;
  page: number;
  top: number;
}

/// A top-level heading and the page its first line is on.
export interface PageHeading {
  text: string;
  level: number;
  page: number;
}

// How far ahead the walk looks for each character of a node.
const reach = 41;

function joined(text: unknown): string {
  if (typeof text === "string") return text;
  if (typeof text === "number") return String(text);
  if (Array.isArray(text)) return text.map(joined).join("");
  if (text && typeof text === "object" && "text" in text) return joined((text as { text: unknown }).text);
  return "";
}

/// A node's plain text: its text runs joined, line breaks removed.
export function plainTextOf(node: TracedNode): string {
  return joined(node.text).replace(/\n/g, "");
}

/// A heading's outline text: line breaks as spaces, trimmed.
function outlineTextOf(node: TracedNode): string {
  return joined(node.text).replace(/\n/g, " ").trim();
}

// The offset of `char` in the next characters of the source from `at`, or -1.
function findAhead(source: string, at: number, char: string): number {
  const end = Math.min(source.length, at + reach);
  for (let i = at; i < end; i++) if (source[i] === char) return i;
  return -1;
}

/// Each line at its source offset: a node's first line takes its exact start when it has one; any
/// other line walks the node's plain text along the source from the node's offset.
export function placeLines(lines: readonly EngineLine[], source: string): PlacedLine[] {
  const byNode = new Map<TracedNode, number[]>();
  lines.forEach((line, index) => {
    const list = byNode.get(line.node);
    if (list) list.push(index);
    else byNode.set(line.node, [index]);
  });
  const froms: number[] = new Array(lines.length).fill(0);
  for (const [node, indexes] of byNode) {
    indexes.sort((a, b) => lines[a].before - lines[b].before);
    const plain = plainTextOf(node);
    let at = typeof node._source === "number" ? node._source : 0;
    let walked = 0;
    indexes.forEach((index, rank) => {
      const before = Math.min(Math.max(0, lines[index].before), plain.length);
      if (rank === 0 && typeof node._start === "number") {
        froms[index] = node._start;
        return;
      }
      for (; walked < before; walked++) {
        const found = findAhead(source, at, plain[walked]);
        if (found >= 0) at = found + 1;
      }
      const first = walked < plain.length ? findAhead(source, at, plain[walked]) : -1;
      froms[index] = first >= 0 ? first : at;
    });
  }
  return lines.map((line, index) => ({ from: froms[index], page: line.page, top: line.top }));
}

/// The offsets where pages 2, 3, ... begin: each page's smallest offset, dropped when it is not
/// greater than the page before's (compared before anything is dropped).
export function startsOf(lines: readonly PlacedLine[], pages: number): number[] {
  const smallest = new Map<number, number>();
  for (const line of lines) {
    const known = smallest.get(line.page);
    if (known === undefined || line.from < known) smallest.set(line.page, line.from);
  }
  const starts: number[] = [];
  let previous = smallest.get(1);
  const last = Math.max(pages, ...smallest.keys());
  for (let page = 2; page <= last; page++) {
    const value = smallest.get(page);
    if (value === undefined) continue;
    if (previous === undefined || value > previous) starts.push(value);
    previous = value;
  }
  return starts;
}

/// [line start, next line start, distance in points] for consecutive source lines whose first
/// laid-out lines are on one page, the second lower down.
export function heightsOf(lines: readonly PlacedLine[], source: string): [number, number, number][] {
  const firsts = new Map<number, PlacedLine>();
  for (const line of lines) {
    const start = line.from > 0 ? source.lastIndexOf("\n", line.from - 1) + 1 : 0;
    const known = firsts.get(start);
    if (!known || line.page < known.page || (line.page === known.page && line.top < known.top)) firsts.set(start, line);
  }
  const order = [...firsts.keys()].sort((a, b) => a - b);
  const out: [number, number, number][] = [];
  for (let i = 0; i + 1 < order.length; i++) {
    const here = firsts.get(order[i])!;
    const next = firsts.get(order[i + 1])!;
    if (here.page === next.page && next.top > here.top) out.push([order[i], order[i + 1], next.top - here.top]);
  }
  return out;
}

/// The top-level headings of level 1 and 2 with the page of their first line (1 when unknown).
export function headingsOf(content: readonly unknown[], lines: readonly EngineLine[]): PageHeading[] {
  const pages = new Map<TracedNode, number>();
  for (const line of lines) {
    const known = pages.get(line.node);
    if (known === undefined || line.page < known) pages.set(line.node, line.page);
  }
  const out: PageHeading[] = [];
  for (const item of content) {
    if (!item || typeof item !== "object") continue;
    const node = item as TracedNode;
    const level = node._level;
    if (typeof level !== "number" || level < 1 || level > 2) continue;
    out.push({ text: outlineTextOf(node), level, page: pages.get(node) ?? 1 });
  }
  return out;
}

/// The sorted, distinct offsets of the lines.
export function distinctStarts(lines: readonly PlacedLine[]): number[] {
  return [...new Set(lines.map((line) => line.from))].sort((a, b) => a - b);
}
