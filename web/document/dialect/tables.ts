// The dialect's table rule: GFM tables that may lack a header row and
// whose header and delimiter rows may differ in cell count. Row splitting
// follows @lezer/markdown's table parser (MIT); the rule replaces it, so
// only one table parser ever looks at a leaf.
import type { BlockContext, Element, LeafBlock, LeafBlockParser, Line, MarkdownConfig } from "@lezer/markdown";
import { tags as t } from "@lezer/highlight";

const isBlank = (code: number) => code === 32 || code === 9;

/// Whether a line (from `start`) is a table delimiter row; a linear scan, as a regular expression here backtracks exponentially.
export function isTableDelimiterRow(text: string, start = 0): boolean {
  let i = start;
  // Leading blanks and quote markers.
  while (i < text.length && (/\s/.test(text[i]) || text[i] === ">")) i++;
  if (text[i] === "|") i++;
  let cells = 0;
  let pipes = 0;
  for (;;) {
    while (i < text.length && isBlank(text.charCodeAt(i))) i++;
    if (i === text.length) break;
    if (text[i] === ":") i++;
    const dashes = i;
    while (text[i] === "-") i++;
    if (i === dashes) return false;
    if (text[i] === ":") i++;
    while (i < text.length && isBlank(text.charCodeAt(i))) i++;
    cells++;
    if (i === text.length) break;
    if (text[i] !== "|") return false;
    i++;
    pipes++;
  }
  return cells > 0 && pipes > 0;
}

/// Whether a text holds a pipe that no backslash escapes.
export function hasPipe(text: string, start = 0): boolean {
  for (let i = start; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code === 124) return true;
    if (code === 92) i++;
  }
  return false;
}

// Counts the cells of a row; with `elts`, also pushes its cells and pipes.
function parseRow(cx: BlockContext, line: string, startI = 0, elts?: Element[], offset = 0): number {
  let count = 0;
  let first = true;
  let cellStart = -1;
  let cellEnd = -1;
  let esc = false;
  const parseCell = () => {
    elts!.push(
      cx.elt("TableCell", offset + cellStart, offset + cellEnd, cx.parser.parseInline(line.slice(cellStart, cellEnd), offset + cellStart)),
    );
  };
  for (let i = startI; i < line.length; i++) {
    const next = line.charCodeAt(i);
    if (next === 124 && !esc) {
      if (!first || cellStart > -1) count++;
      first = false;
      if (elts) {
        if (cellStart > -1) parseCell();
        elts.push(cx.elt("TableDelimiter", i + offset, i + offset + 1));
      }
      cellStart = cellEnd = -1;
    } else if (esc || !isBlank(next)) {
      if (cellStart < 0) cellStart = i;
      cellEnd = i + 1;
    }
    esc = !esc && next === 92;
  }
  if (cellStart > -1) {
    count++;
    if (elts) parseCell();
  }
  return count;
}

// Skips the blanks and quote markers a peeked line still carries.
function contentStart(text: string): number {
  let i = 0;
  while (i < text.length && (/\s/.test(text[i]) || text[i] === ">")) i++;
  return i;
}

const dashRule = /^(?:-[ \t]*){3,}$/;

class TableParser implements LeafBlockParser {
  // null: the second line is still to come; false: not a table; an array: the rows so far.
  rows: false | null | Element[] = null;

  constructor(cx: BlockContext, leaf: LeafBlock) {
    if (isTableDelimiterRow(leaf.content)) {
      this.rows = [cx.elt("TableDelimiter", leaf.start, leaf.start + leaf.content.length)];
    }
  }

  nextLine(cx: BlockContext, line: Line, leaf: LeafBlock): boolean {
    if (this.rows === null) {
      this.rows = false;
      const lineText = line.text.slice(line.pos);
      if (isTableDelimiterRow(lineText)) {
        const header: Element[] = [];
        parseRow(cx, leaf.content, 0, header, leaf.start);
        this.rows = [
          cx.elt("TableHeader", leaf.start, leaf.start + leaf.content.length, header),
          cx.elt("TableDelimiter", cx.lineStart + line.pos, cx.lineStart + line.text.length),
        ];
      }
    } else if (this.rows) {
      // A dash rule after a table is a rule, not the underline of a heading made of the whole table.
      if (this.rows.length >= 2 && line.indent - line.baseIndent < 4 && dashRule.test(line.text.slice(line.pos))) {
        cx.addLeafElement(leaf, cx.elt("Table", leaf.start, leaf.start + leaf.content.length, this.rows));
        return true;
      }
      const content: Element[] = [];
      parseRow(cx, line.text, line.pos, content, cx.lineStart);
      this.rows.push(cx.elt("TableRow", cx.lineStart + line.pos, cx.lineStart + line.text.length, content));
    }
    return false;
  }

  finish(cx: BlockContext, leaf: LeafBlock): boolean {
    // A delimiter row alone is no table.
    if (!this.rows || this.rows.length < 2) return false;
    cx.addLeafElement(leaf, cx.elt("Table", leaf.start, leaf.start + leaf.content.length, this.rows));
    return true;
  }
}

/// The table rule: header-less tables, unequal cell counts, GFM's node names and styles.
export const Tables: MarkdownConfig = {
  defineNodes: [
    { name: "Table", block: true },
    { name: "TableHeader", style: { "TableHeader/...": t.heading } },
    "TableRow",
    { name: "TableCell", style: t.content },
    { name: "TableDelimiter", style: t.processingInstruction },
  ],
  remove: ["Table"],
  parseBlock: [
    {
      name: "Tables",
      leaf(cx, leaf) {
        return hasPipe(leaf.content) ? new TableParser(cx, leaf) : null;
      },
      endLeaf(cx, line, leaf) {
        // Inside a table the next rows belong to it, and so does a delimiter row that would make one.
        const own = leaf.parsers.find((p): p is TableParser => p instanceof TableParser);
        if (own && (own.rows || (own.rows === null && isTableDelimiterRow(line.text, line.basePos)))) return false;
        if (!hasPipe(line.text, line.basePos)) return false;
        const next = cx.peekLine();
        return isTableDelimiterRow(next) && parseRow(cx, line.text, line.basePos) === parseRow(cx, next, contentStart(next));
      },
      before: "SetextHeading",
    },
  ],
};
