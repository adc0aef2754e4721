// What a copy puts on the clipboard besides the Markdown source: the selection's Markdown made
// whole (marks closed, fences and tables completed), its HTML and plain text through the block
// model's writers, and tab-separated text for a range inside one table.
import { syntaxTree } from "@codemirror/language";
import type { EditorState } from "@codemirror/state";
import type { SyntaxNode } from "@lezer/common";
import { parseBlocks, readSettingsLine, resolve } from "../../document";
import { bodyHtml } from "../../write/html/body";
import { plainTextOf } from "../../write/html/plain";
import { wellFormedSlice } from "../formatted/inlineMarks";
import { settingsLineIn } from "../head/head";
import { boundsOfCells, cellSpan, quotePrefixOf, selectedRows, tableOf, type Row, type Table } from "../tables/model";

/// The forms of one copy; each null when it does not apply.
export interface CopyForms {
  html: string | null;
  /// Tab-separated text, for ranges inside one table that are not inside one cell.
  tsv: string | null;
  /// The text form: plain text, or the selection's Markdown with the Markdown setting.
  text: string;
}

/// The ranges a copy takes: the non-empty ones, or every caret's whole line when all are empty.
export function copiedRanges(state: EditorState): { from: number; to: number }[] {
  const ranges = state.selection.ranges.filter((range) => !range.empty);
  if (ranges.length > 0) return ranges.map(({ from, to }) => ({ from, to }));
  const seen = new Set<number>();
  return state.selection.ranges.flatMap(({ head }) => {
    const line = state.doc.lineAt(head);
    if (seen.has(line.number)) return [];
    seen.add(line.number);
    return [{ from: line.from, to: line.to }];
  });
}

function topNodeAt(state: EditorState, pos: number, name: string): SyntaxNode | null {
  const top = syntaxTree(state).topNode;
  const node = top.childBefore(pos + 1);
  return node && node.name === name && node.from <= pos && pos <= node.to ? node : null;
}

// A line's marks: quote marks, heading marks, a list marker with its box.
const lineMarks = /^(?:[ \t]*>[ \t]?)*[ \t]*(?:#{1,6}(?:[ \t]+|$)|(?:[-*+]|\d{1,9}[.)])[ \t]+(?:\[[ xX]\][ \t]+)?)?/;

function marksEnd(state: EditorState, pos: number): { from: number; end: number } {
  const line = state.doc.lineAt(pos);
  return { from: line.from, end: line.from + (lineMarks.exec(line.text)?.[0].length ?? 0) };
}

const isFenceLine = (text: string) => /^[ \t]{0,3}(`{3,}|~{3,})[ \t]*$/.test(text);

// Comments are left out of the Markdown: their source ranges inside a stretch (whole lines for
// comment blocks, with their line break).
function commentsIn(state: EditorState, from: number, to: number): { from: number; to: number }[] {
  const out: { from: number; to: number }[] = [];
  syntaxTree(state).iterate({
    from,
    to,
    enter: (node) => {
      if (node.name === "FencedCode" || node.name === "CodeBlock" || node.name === "InlineCode") return false;
      if (node.name === "CommentBlock") {
        const start = state.doc.lineAt(node.from).from;
        const end = state.doc.lineAt(node.to).to;
        if (start >= from && end <= to) out.push({ from: start, to: Math.min(to, end + 1) });
        return false;
      }
      if (node.name === "Comment" && node.from >= from && node.to <= to) out.push({ from: node.from, to: node.to });
      return undefined;
    },
  });
  return out;
}

// A stretch outside tables as well-formed Markdown: fences completed where the range cuts a code
// block, a start in a line's marks taking the marks, comments left out.
function markdownSlice(state: EditorState, from: number, to: number): string {
  const doc = state.doc;
  let prefix = "";
  let suffix = "";
  const startCode = topNodeAt(state, from, "FencedCode");
  if (startCode) {
    const open = doc.lineAt(startCode.from);
    if (from <= open.to) from = startCode.from;
    else if (from < startCode.to) prefix = open.text + "\n";
  }
  const endCode = topNodeAt(state, to, "FencedCode");
  if (endCode && to > endCode.from) {
    const open = doc.lineAt(endCode.from);
    const last = doc.lineAt(endCode.to);
    const isClosed = last.number > open.number && isFenceLine(last.text);
    if (to <= open.to) to = open.from;
    else if (isClosed && to >= last.from) to = endCode.to;
    else if (to < endCode.to || !isClosed)
      suffix = "\n" + (isClosed ? last.text.trim() : (/^[ \t]*(`{3,}|~{3,})/.exec(open.text)?.[1] ?? "```"));
  }
  if (!prefix) {
    const marks = marksEnd(state, from);
    if (from > marks.from && from <= marks.end) from = marks.from;
  }
  if (to > from && doc.lineAt(to).number > doc.lineAt(from).number) {
    const marks = marksEnd(state, to);
    if (to > marks.from && to < marks.end) to = marks.from;
  }
  if (to <= from) return "";
  let text = prefix ? doc.sliceString(from, to) : wellFormedSlice(state, from, to);
  // The slice may have gained marks before it: each comment is found by its own text, in order.
  let at = 0;
  for (const comment of commentsIn(state, from, to)) {
    const source = doc.sliceString(comment.from, comment.to);
    const found = text.indexOf(source, at);
    if (found < 0) continue;
    let end = found + source.length;
    // A comment block's blank line goes with it.
    if (source.endsWith("\n") && text.slice(found - 2, found) === "\n\n" && text[end] === "\n") end++;
    text = text.slice(0, found) + text.slice(end);
    at = found;
  }
  return prefix + text + suffix;
}

const withoutPrefix = (table: Table, text: string) => (text.startsWith(table.prefix) ? text.slice(table.prefix.length) : text);

function selectedCellTexts(state: EditorState, row: Row, from: number, to: number): string[] {
  return row.cells.flatMap((cell) => {
    const span = cellSpan(state.doc, cell);
    if (span.end < from || span.start > to) return [];
    return [state.doc.sliceString(Math.max(from, span.start), Math.min(to, span.end)).trim()];
  });
}

/// The row and cell whose caret span holds a position, or null.
export function tableCellAt(state: EditorState, table: Table, pos: number): { row: number; cell: number } | null {
  for (let r = 0; r < table.rows.length; r++) {
    const cells = table.rows[r].cells;
    for (let c = 0; c < cells.length; c++) {
      const span = cellSpan(state.doc, cells[c]);
      if (span.start <= pos && pos <= span.end) return { row: r, cell: c };
    }
  }
  return null;
}

// The part of a table a range takes: the text of one cell, or the partly taken rows as paragraphs
// around the covered rows as a table of their own.
function tablePiece(state: EditorState, table: Table, from: number, to: number): string {
  const first = tableCellAt(state, table, from);
  const last = tableCellAt(state, table, to);
  if (first && last && first.row === last.row && first.cell === last.cell) return wellFormedSlice(state, from, to).trim();
  const covered = selectedRows(state, table, from, to);
  const touched = table.rows.map((row) => row.line.to >= from && row.line.from <= to);
  const parts: string[] = [];
  const lines: string[] = [];
  const flush = () => {
    if (lines.length === 0) return;
    const delimiter = table.delimiter ? withoutPrefix(table, table.delimiter.text) : "|" + " --- |".repeat(table.columns);
    parts.push([lines[0], delimiter, ...lines.slice(1)].join("\n"));
    lines.length = 0;
  };
  table.rows.forEach((row, i) => {
    if (!touched[i]) return;
    if (covered[i]) return void lines.push(withoutPrefix(table, row.line.text));
    flush();
    const texts = selectedCellTexts(state, row, from, to).filter(Boolean);
    if (texts.length > 0) parts.push(texts.join(" "));
  });
  flush();
  return parts.join("\n\n");
}

// The top-level tables a range touches without taking whole, in order.
function cutTables(state: EditorState, from: number, to: number): Table[] {
  const out: Table[] = [];
  for (let node = syntaxTree(state).topNode.firstChild; node; node = node.nextSibling) {
    if (node.to < from) continue;
    if (node.from > to) break;
    if (node.name !== "Table") continue;
    const table = tableOf(state, node);
    if (!(from <= table.from && to >= table.to)) out.push(table);
  }
  return out;
}

/// The Markdown of one range: whole on its own, parts apart by a blank line.
export function rangeMarkdown(state: EditorState, from: number, to: number): string {
  const parts: string[] = [];
  let at = from;
  for (const table of cutTables(state, from, to)) {
    if (at < table.from) parts.push(markdownSlice(state, at, table.from));
    parts.push(tablePiece(state, table, Math.max(from, table.from), Math.min(to, table.to)));
    at = Math.min(to, table.to);
  }
  if (at < to || parts.length === 0) parts.push(markdownSlice(state, at, to));
  const text = parts
    .map((part) => part.replace(/^(?:[ \t]*\n)+/, "").trimEnd())
    .filter((part) => part !== "")
    .join("\n\n");
  return /^\s*$/.test(text) ? state.doc.sliceString(from, to) : text;
}

/// The tab-separated text of ranges that lie inside one table and not inside one cell; else null.
export function tabSeparated(state: EditorState): string | null {
  const ranges = state.selection.ranges;
  if (ranges.some((range) => range.empty)) return null;
  const node = topNodeAt(state, ranges[0].from, "Table");
  if (!node) return null;
  const table = tableOf(state, node);
  const out: string[] = [];
  for (const { from, to } of ranges) {
    if (from < table.from || to > table.to) return null;
    const first = tableCellAt(state, table, from);
    const last = tableCellAt(state, table, to);
    if (first && last && first.row === last.row && first.cell === last.cell) return null;
    const covered = selectedRows(state, table, from, to);
    table.rows.forEach((row, i) => {
      if (row.line.to < from || row.line.from > to) return;
      const bounds = boundsOfCells(state.doc, row.cells);
      const texts = covered[i] || !bounds ? row.cells.map((cell) => cell.text) : selectedCellTexts(state, row, from, to);
      while (covered[i] && texts.length < table.columns) texts.push("");
      out.push(
        texts
          .map((text) =>
            text
              .replace(/\\\|/g, "|")
              .replace(/<br\s*\/?>/gi, " ")
              .replace(/\t/g, " "),
          )
          .join("\t"),
      );
    });
  }
  return out.join("\n");
}

function looksOf(state: EditorState) {
  const line = settingsLineIn(state);
  return resolve(line ? readSettingsLine(line.text)?.settings : undefined);
}

/// The forms of a copy in the formatted view.
export function copyForms(state: EditorState, isMarkdown: boolean): CopyForms {
  const markdown = copiedRanges(state)
    .map(({ from, to }) => rangeMarkdown(state, from, to))
    .join("\n\n");
  const { blocks } = parseBlocks(markdown, { images: true });
  const html = bodyHtml(blocks, { looks: looksOf(state) });
  return { html: html || null, tsv: tabSeparated(state), text: isMarkdown ? markdown : plainTextOf(blocks) };
}

/// A text escaped for one table cell: line breaks as <br>, pipes escaped, tabs as spaces.
export function cellText(text: string): string {
  return text
    .replace(/\r\n?/g, "\n")
    .replace(/\n+$/, "")
    .replace(/\n/g, "<br>")
    .replace(/(?<!\\)\|/g, "\\|")
    .replace(/\t/g, " ");
}
