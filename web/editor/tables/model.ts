// A Markdown table as one record read from the syntax tree: its rows and cells, the delimiter
// row's alignments and width codes, and the table's own settings from its comment line.
import { syntaxTree } from "@codemirror/language";
import type { ChangeSpec, EditorState, Text } from "@codemirror/state";
import type { SyntaxNode } from "@lezer/common";
import { blockCommentLine, blockSettingsChange, cloneSettings, getPath, readBlockSettings, type Settings } from "../../document";
import { tableDefaults } from "../core/facets";

/// The text between two unescaped pipes (or a line edge): its bounds, where its text starts, its trimmed text.
export interface Cell {
  from: number;
  to: number;
  textFrom: number;
  text: string;
}

/// One line of the document.
export interface TableLine {
  from: number;
  to: number;
  number: number;
  text: string;
}

/// A header or body row: its line and cells.
export interface Row {
  line: TableLine;
  cells: Cell[];
}

/// A column alignment as the delimiter row writes it.
export type Align = "left" | "right" | "center" | "";

/// One table of the document.
export interface Table {
  node: SyntaxNode;
  from: number;
  to: number;
  rows: Row[];
  headers: number;
  delimiter: TableLine | null;
  aligns: Align[];
  dashes: number[];
  isFit: boolean;
  columns: number;
  settings: TableLine | null;
  own: Settings | null;
  columnLooks: (Settings | null)[];
  rowLooks: (Settings | null)[];
  place: string;
  borderStyle: string;
  isBorderless: boolean;
  /// The blanks and quote marks its lines start with ("" outside a quote).
  prefix: string;
}

const linePrefix = /^[ \t]*(?:>[ \t]?)*/;

/// The blanks and ">" marks a line starts with (blanks after the last mark are not part of it).
export function quotePrefixOf(text: string): string {
  const prefix = linePrefix.exec(text)![0];
  return prefix.includes(">") ? prefix.replace(/[ \t]+$/, "") : "";
}

const toLine = (doc: Text, pos: number): TableLine => {
  const line = doc.lineAt(pos);
  return { from: line.from, to: line.to, number: line.number, text: line.text };
};

/// The cells of a line: cut at unescaped pipes after its blanks and quote marks; blank pieces
/// before the first pipe and after the last are edge pipes' outsides and no cells.
export function cellsOfLine(line: { from: number; text: string }): Cell[] {
  const text = line.text;
  const start = linePrefix.exec(text)![0].length;
  const cuts: number[] = [];
  for (let i = start; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code === 92)
      i++; // backslash: the next character is escaped
    else if (code === 124) cuts.push(i);
  }
  const pieces: [number, number][] = [];
  let from = start;
  for (const cut of cuts) {
    pieces.push([from, cut]);
    from = cut + 1;
  }
  pieces.push([from, text.length]);
  const isBlank = ([a, b]: [number, number]) => /^[ \t]*$/.test(text.slice(a, b));
  if (cuts.length > 0 && isBlank(pieces[0])) pieces.shift();
  if (cuts.length > 0 && pieces.length > 0 && isBlank(pieces[pieces.length - 1])) pieces.pop();
  return pieces.map(([a, b]) => {
    const raw = text.slice(a, b);
    const lead = /^[ \t]*/.exec(raw)![0].length;
    return { from: line.from + a, to: line.from + b, textFrom: line.from + a + lead, text: raw.trim() };
  });
}

/// The alignment a delimiter cell's text gives.
export function alignOf(cell: string): Align {
  const text = cell.trim();
  const left = text.startsWith(":");
  const right = text.length > 0 && text.endsWith(":") && !(text.length === 1 && left);
  return left && right ? "center" : left ? "left" : right ? "right" : "";
}

/// The width code of a delimiter cell's text: its count of "-", at least 1.
export function dashesOf(cell: string): number {
  return Math.max(1, (cell.match(/-/g) ?? []).length);
}

/// The innermost table around a position (the node after it first, then the one before), or null;
/// in a quote's marks at a line's start, the table the line's text belongs to.
export function tableNodeAt(state: EditorState, pos: number): SyntaxNode | null {
  const tree = syntaxTree(state);
  const line = state.doc.lineAt(pos);
  const textStart = line.from + linePrefix.exec(line.text)![0].length;
  for (const at of pos < textStart ? [pos, textStart] : [pos]) {
    for (const side of [1, -1] as const) {
      for (let node: SyntaxNode | null = tree.resolveInner(at, side); node; node = node.parent) {
        if (node.name === "Table") return node;
      }
    }
  }
  return null;
}

/// The table record of a table node.
export function tableOf(state: EditorState, node: SyntaxNode): Table {
  return cachedTable(state, node, () => readTable(state, node));
}

function readTable(state: EditorState, node: SyntaxNode): Table {
  const doc = state.doc;
  const rows: Row[] = [];
  let headers = 0;
  let delimiter: TableLine | null = null;
  for (let child = node.firstChild; child; child = child.nextSibling) {
    if (child.name === "TableHeader" || child.name === "TableRow") {
      const line = toLine(doc, child.from);
      rows.push({ line, cells: cellsOfLine(line) });
      if (child.name === "TableHeader") headers++;
    } else if (child.name === "TableDelimiter" && !delimiter) {
      delimiter = toLine(doc, child.from);
    }
  }
  const marks = delimiter ? cellsOfLine(delimiter) : [];
  const dashes = marks.map((cell) => dashesOf(cell.text));
  const comment = blockCommentLine(node, doc);
  const own = comment ? readBlockSettings(comment.text, "table") : null;
  const settings = comment && own ? toLine(doc, comment.from) : null;
  const columns = Math.max(marks.length, 1);
  const defaults = state.facet(tableDefaults);
  const place = typeof own?.align === "string" ? own.align : defaults.align || "left";
  const ownBorder = getPath(own ?? {}, "border.style");
  const borderStyle = typeof ownBorder === "string" ? ownBorder : defaults.border?.style || "solid";
  const lookAt = (part: string, n: number) => {
    const look = own ? getPath(own, `${part}.${n + 1}`) : undefined;
    return look && typeof look === "object" ? (look as Settings) : null;
  };
  const first = toLine(doc, node.from);
  const last = toLine(doc, Math.max(node.from, node.to - 1));
  return {
    node,
    from: Math.min(first.from, delimiter?.from ?? first.from),
    to: Math.max(last.to, delimiter?.to ?? last.to),
    rows,
    headers,
    delimiter,
    aligns: marks.map((cell) => alignOf(cell.text)),
    dashes,
    isFit: dashes.length > 0 && dashes.every((d) => d === 1),
    columns,
    settings,
    own,
    columnLooks: Array.from({ length: columns }, (_, i) => lookAt("column", i)),
    rowLooks: rows.map((_, i) => lookAt("row", i)),
    place,
    borderStyle,
    isBorderless: borderStyle === "none",
    prefix: quotePrefixOf(first.text),
  };
}

// Records read per state and table start: the filters, keys and drawing of one keystroke share them.
const records = new WeakMap<EditorState, Map<number, Table>>();

/// The table around a position, or null.
export function tableAt(state: EditorState, pos: number): Table | null {
  const node = tableNodeAt(state, pos);
  return node ? tableOf(state, node) : null;
}

function cachedTable(state: EditorState, node: SyntaxNode, read: () => Table): Table {
  let known = records.get(state);
  if (!known) records.set(state, (known = new Map()));
  let table = known.get(node.from);
  if (!table || table.node.to !== node.to) known.set(node.from, (table = read()));
  return table;
}

/// The row and column of a position in a table, or null on the delimiter line or outside.
export function cellAt(table: Table, pos: number): { row: number; column: number } | null {
  const row = table.rows.findIndex((r) => r.line.from <= pos && pos <= r.line.to);
  if (row < 0) return null;
  const cells = table.rows[row].cells;
  if (cells.length === 0) return { row, column: 0 };
  const column = cells.findIndex((cell) => cell.from <= pos && pos <= cell.to);
  if (column >= 0) return { row, column };
  return { row, column: pos <= cells[0].from ? 0 : cells.length - 1 };
}

/// Where the caret may stand in a cell: from its text start to its content end.
export function cellSpan(doc: Text, cell: Cell): { start: number; end: number } {
  if (cell.text === "") {
    const start = cell.to > cell.from ? cell.from + 1 : cell.from;
    return { start, end: start };
  }
  const isBlankEnd = /[ \t]/.test(doc.sliceString(cell.to - 1, cell.to));
  return { start: cell.textFrom, end: isBlankEnd ? cell.to - 1 : cell.to };
}

/// The caret span of a row: its start and end, and each cell's start and end.
export interface RowBounds {
  start: number;
  end: number;
  starts: number[];
  ends: number[];
}

/// The caret span of the row whose cells are given, or null for a row without cells.
export function boundsOfCells(doc: Text, cells: readonly Cell[]): RowBounds | null {
  if (cells.length === 0) return null;
  const spans = cells.map((cell) => cellSpan(doc, cell));
  return { start: spans[0].start, end: spans[spans.length - 1].end, starts: spans.map((s) => s.start), ends: spans.map((s) => s.end) };
}

/// The caret span of the table row at a position, or null.
export function rowBounds(state: EditorState, pos: number): RowBounds | null {
  const table = tableAt(state, pos);
  const at = table && cellAt(table, pos);
  return table && at ? boundsOfCells(state.doc, table.rows[at.row].cells) : null;
}

/// Per row: whether a range covers it (from its start to its end, reaching beyond its line on a side).
export function selectedRows(state: EditorState, table: Table, from: number, to: number): boolean[] {
  return table.rows.map((row) => {
    const bounds = boundsOfCells(state.doc, row.cells);
    return bounds !== null && from <= bounds.start && to >= bounds.end && (from < row.line.from || to > row.line.to);
  });
}

/// Per row: whether a range reaches its line without covering it and lies wholly outside its caret span.
export function reachedRows(state: EditorState, table: Table, from: number, to: number): boolean[] {
  const covered = selectedRows(state, table, from, to);
  return table.rows.map((row, i) => {
    const bounds = boundsOfCells(state.doc, row.cells);
    if (covered[i] || !bounds || to < row.line.from || from > row.line.to) return false;
    return to <= bounds.start || from >= bounds.end;
  });
}

/// The range a removed table takes with it: its settings line, and the blank line after it or the line break before it.
export function removalRange(state: EditorState, table: Table): { from: number; to: number } {
  const doc = state.doc;
  let from = table.settings?.from ?? table.from;
  const last = doc.lineAt(table.to);
  if (last.number < doc.lines) {
    const next = doc.line(last.number + 1);
    const isBlank = next.text.trim() === "" || (table.prefix !== "" && /^[ \t>]*$/.test(next.text));
    if (isBlank) return { from, to: next.number < doc.lines ? doc.line(next.number + 1).from : next.to };
    return { from, to: next.from };
  }
  if (from > 0) from -= 1;
  return { from, to: table.to };
}

/// The header count commands work with.
export const headerCount = (table: Table) => Math.max(table.headers, 1);

/// Dash counts padded to a column count with 3.
export function paddedDashes(dashes: readonly number[], columns: number): number[] {
  return Array.from({ length: columns }, (_, i) => dashes[i] ?? 3);
}

/// Every count is the same 2 or 3: the columns share the width equally.
export const isEqualWidths = (dashes: readonly number[]) =>
  dashes.length > 0 && dashes.every((d) => d === dashes[0] && (d === 2 || d === 3));

/// Every count is 1: every column fits its content.
export const isAllFit = (dashes: readonly number[]) => dashes.length > 0 && dashes.every((d) => d === 1);

/// Dashes of a full-width table.
export const fullWidth = 60;

/// The code a column would get to fill the table's width, or 0 when it cannot widen.
export function roomToFill(dashes: readonly number[], column: number): number {
  if (isEqualWidths(dashes)) return 0;
  const others = dashes.reduce((sum, d, i) => (i === column || d === 1 ? sum : sum + d), 0);
  const own = dashes[column] === 1 ? 0 : (dashes[column] ?? 0);
  return others + own >= fullWidth ? 0 : Math.max(fullWidth - others, 4);
}

// Numbered looks {n + 1: look} of the non-null entries, or undefined for none.
function numbered(looks: readonly (Settings | null)[]): Settings | undefined {
  const out: Settings = {};
  looks.forEach((look, i) => {
    if (look && Object.keys(look).length > 0) out[String(i + 1)] = cloneSettings(look);
  });
  return Object.keys(out).length > 0 ? out : undefined;
}

/// The change that writes column and row looks into the table's settings comment, or null when they stay.
export function writeLooks(
  state: EditorState,
  table: Table,
  columnLooks: readonly (Settings | null)[],
  rowLooks: readonly (Settings | null)[],
): ChangeSpec | null {
  const settings = cloneSettings(table.own ?? {});
  const column = numbered(columnLooks);
  const row = numbered(rowLooks);
  if (
    JSON.stringify(column ?? null) === JSON.stringify(settings.column ?? null) &&
    JSON.stringify(row ?? null) === JSON.stringify(settings.row ?? null)
  )
    return null;
  delete settings.column;
  delete settings.row;
  if (column) settings.column = column;
  if (row) settings.row = row;
  return blockSettingsChange(table.node, state.doc, settings);
}

/// The inserted length minus the deleted length of a change (0 for none).
export function lengthChange(change: { from: number; to?: number; insert?: string } | null): number {
  if (!change) return 0;
  return (change.insert?.length ?? 0) - ((change.to ?? change.from) - change.from);
}
