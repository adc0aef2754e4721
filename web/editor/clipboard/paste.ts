// What a paste makes of the clipboard: text this editor copied pastes as the Markdown it stands
// for, tab-separated lines become a table, text pasted into a cell stays in the cell, and HTML
// from elsewhere is read by the importer into Markdown.
import { syntaxTree } from "@codemirror/language";
import { EditorSelection, type EditorState, type TransactionSpec } from "@codemirror/state";
import { userEvents } from "../core/tags";
import { tableNodeAt, tableOf } from "../tables/model";
import { cellText, tableCellAt } from "./forms";

/// The plain text this editor last put on the clipboard and the text it stands for.
export type Remembered = { plain: string; text: string };

let remembered: Remembered | null = null;

/// Records the latest copy (null forgets it).
export function remember(copy: Remembered | null): void {
  remembered = copy;
}

const lineEnds = (text: string) => text.replace(/\r\n?/g, "\n");

/// The pasted text, or the Markdown it stands for when it is this editor's own copy.
export function pastedText(text: string): string {
  return remembered && lineEnds(text) === lineEnds(remembered.plain) ? remembered.text : text;
}

// Where pasted text stays as typed: code, the frontmatter.
const literal = new Set(["FencedCode", "CodeBlock", "Frontmatter"]);

function isLiteralAt(state: EditorState, pos: number): boolean {
  for (
    let node: ReturnType<ReturnType<typeof syntaxTree>["resolveInner"]> | null = syntaxTree(state).resolveInner(pos, 1);
    node;
    node = node.parent
  )
    if (literal.has(node.name)) return true;
  return false;
}

/// Whether a paste at the selection's start takes text as typed (in code, the frontmatter or a table).
export function isPlainPlace(state: EditorState): boolean {
  const from = state.selection.main.from;
  return isLiteralAt(state, from) || tableNodeAt(state, from) !== null;
}

/// Text with a line break, a pipe or a tab pasted into one cell: escaped as cell text.
export function pasteIntoCell(state: EditorState, text: string): TransactionSpec | null {
  if (state.selection.ranges.length !== 1 || !/[\n\r|\t]/.test(text)) return null;
  const { from, to } = state.selection.main;
  const node = tableNodeAt(state, from);
  if (!node) return null;
  const table = tableOf(state, node);
  const start = tableCellAt(state, table, from);
  const end = tableCellAt(state, table, to);
  if (!start || !end || start.row !== end.row || start.cell !== end.cell) return null;
  const insert = cellText(text);
  return {
    changes: { from, to, insert },
    selection: EditorSelection.cursor(from + insert.length),
    scrollIntoView: true,
    userEvent: userEvents.paste,
  };
}

/// The Markdown table of tab-separated lines, or null when the text is not such a grid.
export function tableOfTabs(text: string): string | null {
  const lines = lineEnds(text).replace(/\n+$/, "").split("\n");
  if (lines.length < 2) return null;
  const rows = lines.map((line) => line.split("\t"));
  const columns = rows[0].length;
  if (columns < 2 || rows.some((row) => row.length !== columns)) return null;
  const row = (cells: string[]) => "| " + cells.map((cell) => cell.trim().replace(/(?<!\\)\|/g, "\\|")).join(" | ") + " |";
  return [row(rows[0]), "|" + " --- |".repeat(columns), ...rows.slice(1).map(row)].join("\n");
}

// Heading, list or quote marks alone before a caret: the table goes at the line's start.
const marksOnly = /^(?:[ \t]*>[ \t]?)*[ \t]*(?:#{1,6}[ \t]+|(?:[-*+]|\d{1,9}[.)])[ \t]+(?:\[[ xX]\][ \t]+)?)?$/;

/// Tab-separated lines pasted outside tables, code and the frontmatter: a Markdown table of its own.
export function pasteAsTable(state: EditorState, text: string): TransactionSpec | null {
  const table = tableOfTabs(text);
  if (!table || state.selection.ranges.length !== 1 || isPlainPlace(state)) return null;
  const doc = state.doc;
  let { from, to } = state.selection.main;
  const first = doc.lineAt(from);
  const before = doc.sliceString(first.from, from);
  if (from === to && before !== "" && marksOnly.test(before)) from = to = first.from;
  const last = doc.lineAt(to);
  const isTextBefore = doc.sliceString(first.from, from).trim() !== "";
  const isTextAfter = doc.sliceString(to, last.to).trim() !== "";
  const above = first.number > 1 ? doc.line(first.number - 1).text : "";
  const below = last.number < doc.lines ? doc.line(last.number + 1).text : "";
  const head = isTextBefore ? "\n\n" : first.number > 1 && above.trim() !== "" ? "\n" : "";
  const tail = isTextAfter ? "\n\n" : last.number < doc.lines && below.trim() !== "" ? "\n" : "";
  const insert = head + table + tail;
  return {
    changes: { from, to, insert },
    selection: EditorSelection.cursor(from + head.length + table.length),
    scrollIntoView: true,
    userEvent: userEvents.paste,
  };
}

/// Markdown of pasted HTML, read through the importer (it runs no script and fetches nothing);
/// pictures the page carried inside itself have no file here and are left out.
export async function markdownOfHtml(html: string): Promise<string> {
  const [{ readHtml }, { toMarkdown }] = await Promise.all([import("../../read/html"), import("../../read/toMarkdown")]);
  // WebKit writes the spaces around inline elements as no-break spaces in a span of its own.
  const spaced = html.replace(/<span class="?Apple-converted-space"?>([^<]*)<\/span>/g, (_, spaces: string) =>
    spaces.replace(/&nbsp;|\u00a0/g, " "),
  );
  const result = readHtml(new TextEncoder().encode(spaced));
  let markdown = result.markdown ?? toMarkdown(result.body!);
  for (const path of result.images.keys()) {
    const escaped = path.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
    markdown = markdown.replace(new RegExp(`!\\[[^\\]]*\\]\\(<?${escaped}>?(?: "[^"]*")?\\)`, "g"), "");
  }
  return markdown.replace(/^\n+/, "").replace(/\s+$/, "");
}
