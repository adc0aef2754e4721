// Lines to a table and tables back to lines: the `table` format command.
import { syntaxTree } from "@codemirror/language";
import { EditorSelection, type ChangeSpec, type EditorState, type TransactionSpec } from "@codemirror/state";
import type { SyntaxNode } from "@lezer/common";
import type { EditorView } from "@codemirror/view";
import { provideFormat } from "../commands/formats";
import { userEvents } from "../core/tags";
import { quotePrefixOf, tableAt, type Table } from "./model";

// Tables the selection touches, each once.
function touchedTables(state: EditorState): Table[] {
  const out = new Map<number, Table>();
  for (const range of state.selection.ranges) {
    for (let n = state.doc.lineAt(range.from).number; n <= state.doc.lineAt(range.to).number; n++) {
      const table = tableAt(state, state.doc.line(n).from);
      if (table && !out.has(table.from) && table.from <= range.to && table.to >= range.from) out.set(table.from, table);
    }
  }
  return [...out.values()];
}

/// The change that turns tables back into lines: cells joined by a space, delimiter rows and empty rows gone.
function tablesToLines(state: EditorState, tables: readonly Table[]): TransactionSpec {
  const changes: ChangeSpec[] = [];
  const doc = state.doc;
  for (const table of tables) {
    for (let n = doc.lineAt(table.from).number; n <= doc.lineAt(table.to).number; n++) {
      const line = doc.line(n);
      const row = table.rows.find((r) => r.line.number === n);
      const lineEnd = n < doc.lines ? doc.line(n + 1).from : line.to;
      const isDelimiter = table.delimiter?.number === n;
      if (isDelimiter || !row || row.cells.length === 0 || row.cells.every((c) => c.text === "")) {
        // The line and its break go; the last line takes the break before it instead.
        changes.push(n < doc.lines ? { from: line.from, to: lineEnd } : { from: Math.max(0, line.from - 1), to: line.to });
        continue;
      }
      const prefix = quotePrefixOf(line.text);
      const text = row.cells
        .map((c) => c.text.replace(/\\\|/g, "|"))
        .filter(Boolean)
        .join(" ");
      changes.push({ from: line.from, to: line.to, insert: prefix ? `${prefix} ${text}` : text });
    }
  }
  const set = state.changes(changes);
  return { changes: set, selection: state.selection.map(set), userEvent: userEvents.formatTable, scrollIntoView: true };
}

const linePrefix = /^[ \t]*(?:>[ \t]?)*[ \t]*(?:#{1,6}(?:[ \t]+|$)|(?:[-*+]|\d{1,9}[.)])[ \t]+(?:\[[ xX]\][ \t]+)?)?[ \t]*/;
const isBlank = (text: string) => text.slice(quotePrefixOf(text).length).trim() === "";
const isSetextUnderline = (text: string) => /^[ \t]{0,3}(?:=+|-+)[ \t]*$/.test(text);

// Lines that are text as typed and never become rows: code and the frontmatter.
const literalBlocks = new Set(["FencedCode", "CodeBlock", "Frontmatter"]);

function isLiteralLine(state: EditorState, n: number): boolean {
  const line = state.doc.line(n);
  const at = line.from + (line.text.length - line.text.trimStart().length);
  for (let node: SyntaxNode | null = syntaxTree(state).resolveInner(at, 1); node; node = node.parent)
    if (literalBlocks.has(node.name)) return true;
  return false;
}

// The selection's lines: per range its first to last line, blank lines left out of non-empty
// ranges, Setext underlines and code and frontmatter lines always.
function selectionLines(state: EditorState): number[] {
  const doc = state.doc;
  const out = new Set<number>();
  for (const range of state.selection.ranges) {
    const first = doc.lineAt(range.from).number;
    let last = doc.lineAt(range.to).number;
    if (last > first && range.to === doc.line(last).from) last--;
    for (let n = first; n <= last; n++) {
      const text = doc.line(n).text;
      if (n > first && isSetextUnderline(text) && !isBlank(doc.line(n - 1).text)) continue;
      if (!range.empty && isBlank(text) && first !== last) continue;
      if (isLiteralLine(state, n)) continue;
      out.add(n);
    }
  }
  return [...out].sort((a, b) => a - b);
}

// Lines apart only by blank lines and Setext underlines make one table.
function groupsOf(state: EditorState, lines: readonly number[]): number[][] {
  const groups: number[][] = [];
  for (const n of lines) {
    const group = groups[groups.length - 1];
    const previous = group?.[group.length - 1];
    let isJoined = previous !== undefined;
    for (let between = (previous ?? n) + 1; isJoined && between < n; between++) {
      const text = state.doc.line(between).text;
      isJoined = isBlank(text) || isSetextUnderline(text);
    }
    if (isJoined) group.push(n);
    else groups.push([n]);
  }
  return groups;
}

/// The table of one group of lines: the text replacing them and where a caret in them goes.
function groupTable(state: EditorState, lines: readonly number[]): { from: number; to: number; insert: string; caret: number } {
  const doc = state.doc;
  const range = state.selection.main;
  const last = lines[lines.length - 1];
  const lineBreak = state.lineBreak || "\n";
  const prefix = quotePrefixOf(doc.line(lines[0]).text);
  const lead = prefix ? `${prefix} ` : "";
  const rows = lines.map((n) => {
    const text = doc.line(n).text;
    const content = text.slice(linePrefix.exec(text)![0].length);
    return content === "" ? [] : content.split("\t").map((cell) => cell.trim().replace(/(^|[^\\])\|/g, "$1\\|"));
  });
  const columns = Math.max(1, ...rows.map((r) => r.length));
  const isSingleBlank = rows.length === 1 && rows[0].length === 0;
  const count = isSingleBlank ? 2 : columns;
  const write = (cells: string[]) => `${lead}|${Array.from({ length: count }, (_, i) => ` ${cells[i] ?? ""} |`).join("")}`;
  const written = rows.map(write);
  written.splice(1, 0, `${lead}|${" --- |".repeat(count)}`);
  if (isSingleBlank) written.push(write([]));
  const from = doc.line(lines[0]).from;
  const to = doc.line(last).to;
  const above = lines[0] > 1 ? doc.line(lines[0] - 1).text : null;
  const below = last < doc.lines ? doc.line(last + 1).text : null;
  const before = above !== null && !isBlank(above) ? (prefix ? `${prefix}${lineBreak}` : lineBreak) : "";
  const after = below !== null && !isBlank(below) ? (prefix ? `${lineBreak}${prefix}` : lineBreak) : "";
  const insert = before + written.join(lineBreak) + after;
  // A caret stays in its cell's text: at a line's end before the inserted pipes, else in the first cell.
  const firstCell = from + before.length + lead.length + 2;
  const head = range.head - doc.lineAt(range.head).from;
  const headLine = doc.lineAt(range.head);
  const rowIndex = lines.indexOf(headLine.number);
  let caret = firstCell;
  if (range.empty && rowIndex >= 0 && !isSingleBlank) {
    const rowStart =
      firstCell + written.slice(0, rowIndex === 0 ? 0 : rowIndex + 1).reduce((n, line) => n + line.length + lineBreak.length, 0);
    const cells = rows[rowIndex];
    if (range.head === headLine.to && cells.length > 0)
      caret = rowStart + cells.slice(0, -1).reduce((n, cell) => n + cell.length + 3, 0) + cells[cells.length - 1].length;
    else caret = rowStart + Math.min(head, cells[0]?.length ?? 0);
  }
  return { from, to, insert, caret };
}

/// The change that turns the selection's lines into tables, one per group of lines.
function linesToTables(state: EditorState): TransactionSpec | null {
  const lines = selectionLines(state);
  if (lines.length === 0) return null;
  const tables = groupsOf(state, lines).map((group) => groupTable(state, group));
  const changes = state.changes(tables.map(({ from, to, insert }) => ({ from, to, insert })));
  const range = state.selection.main;
  let selection: EditorSelection;
  if (state.selection.ranges.length > 1 || tables.length > 1) selection = state.selection.map(changes);
  else if (range.empty) selection = EditorSelection.single(tables[0].caret);
  else selection = EditorSelection.single(tables[0].from, tables[0].from + tables[0].insert.length);
  return { changes, selection, userEvent: userEvents.formatTable, scrollIntoView: true };
}

/// Lines to a table, or the tables the selection touches back to lines.
export function toggleTable(view: EditorView): boolean {
  const state = view.state;
  const tables = touchedTables(state);
  const spec = tables.length ? tablesToLines(state, tables) : linesToTables(state);
  if (spec) view.dispatch(spec);
  return true;
}

provideFormat("table", toggleTable);
