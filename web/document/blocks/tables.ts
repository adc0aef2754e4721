import type { SyntaxNode } from "@lezer/common";
import type { Align, TableBlock } from "./types";
import { cellLook } from "../looks/derived";
import { readRuns, trimRuns, type RunContext } from "../runs/runs";
import type { Run } from "../runs/types";
import type { Settings } from "../style/types";

// The cells of a row: a cell before a pipe is one, two pipes in a row an empty one, a leading pipe none.
function rowCells(row: SyntaxNode): { node: SyntaxNode | null; at: number }[] {
  const cells: { node: SyntaxNode | null; at: number }[] = [];
  let pending: SyntaxNode | null = null;
  let seen = false;
  for (let child = row.firstChild; child; child = child.nextSibling) {
    if (child.name === "TableCell") {
      pending = child;
      seen = true;
    } else if (child.name === "TableDelimiter") {
      if (pending) cells.push({ node: pending, at: pending.from });
      else if (seen) cells.push({ node: null, at: child.from });
      pending = null;
      seen = true;
    }
  }
  if (pending) cells.push({ node: pending, at: pending.from });
  return cells;
}

function delimiterCells(text: string): string[] {
  return text
    .replace(/^[ \t]*\|/, "")
    .replace(/\|[ \t]*$/, "")
    .split("|")
    .map((cell) => cell.trim());
}

function alignOf(cell: string): Align {
  const left = cell.startsWith(":");
  const right = cell.endsWith(":") && cell.length > 1;
  return left && right ? "center" : right ? "right" : left ? "left" : null;
}

// A pipe escaped in a cell is the cell's text, inside code too, where no other escape counts.
function cellRuns(context: RunContext, cell: SyntaxNode): Run[] {
  return trimRuns(readRuns(context, cell, cell.from, cell.to)).map((run) =>
    !run.isBreak && run.isCode ? { ...run, text: run.text.replace(/\\\|/g, "|") } : run,
  );
}

/// The table block of a `Table` node.
export function tableBlock(context: RunContext, node: SyntaxNode, settings: Settings | null): TableBlock {
  const rowNodes: SyntaxNode[] = [];
  let delimiter = "";
  let hasHeader = false;
  for (let child = node.firstChild; child; child = child.nextSibling) {
    if (child.name === "TableHeader" || child.name === "TableRow") rowNodes.push(child);
    if (child.name === "TableHeader") hasHeader = true;
    if (child.name === "TableDelimiter") delimiter = context.text.slice(child.from, child.to);
  }
  const marks = delimiterCells(delimiter);
  const cells = rowNodes.map(rowCells);
  const count = Math.max(marks.length, ...cells.map((row) => row.length));
  const present = marks.map((cell) => Math.max(1, [...cell].filter((ch) => ch === "-").length));
  const padding = present.every((d) => d === 1) ? 1 : 3;
  const rows: Run[][][] = [];
  const froms: number[][] = [];
  cells.forEach((row, r) => {
    const runs: Run[][] = [];
    const at: number[] = [];
    for (let c = 0; c < count; c++) {
      const cell = row[c];
      runs.push(cell?.node ? cellRuns(context, cell.node) : []);
      at.push(cell ? cell.at : rowNodes[r].from);
    }
    rows.push(runs);
    froms.push(at);
  });
  const block: TableBlock = {
    type: "table",
    align: Array.from({ length: count }, (_, c) => (c < marks.length ? alignOf(marks[c]) : null)),
    rows,
    froms,
    dashes: Array.from({ length: count }, (_, c) => present[c] ?? padding),
  };
  if (!hasHeader) block.hasHeader = false;
  if (settings) {
    block.settings = settings;
    if (settings.header || settings.column || settings.row) {
      block.looks = rows.map((row, r) => row.map((_, c) => cellLook(settings, r, c, hasHeader && r === 0)));
    }
  }
  return block;
}
