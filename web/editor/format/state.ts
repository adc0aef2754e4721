// The format state the toolbar and the format panel read: what covers the main selection. Only
// the syntax tree around the selection is read, so it stays cheap in a long document.
import { syntaxTree } from "@codemirror/language";
import type { EditorState } from "@codemirror/state";
import type { SyntaxNode } from "@lezer/common";
import { blockAt } from "../structure/blockSettings";
import { formatOfNode, markKinds, type MarkFormat } from "./marks";
import { pendingAt } from "./pending";
import { spanOf } from "./spans";
import { pendingFormat } from "./typing";

/// The colour span settings at the selection.
export type SpanState = { color?: string; background?: string };

/// The block at the caret with its style key, start and own settings.
export type OwnBlock = {
  key: string;
  from: number;
  settings: Record<string, unknown>;
  alt?: string;
  title?: string;
  width?: number;
  isInlineImage?: boolean;
};

/// The caret's table column and row.
export type TableColumnState = { index: number; align: string; look: Record<string, unknown> };
export type TableRowState = { index: number; isHeader: boolean; look: Record<string, unknown> };

/// What formats cover the main selection.
export interface FormatState {
  heading: number;
  bold: boolean;
  italic: boolean;
  strikethrough: boolean;
  underline: boolean;
  code: boolean;
  link: boolean;
  bullet: boolean;
  ordered: boolean;
  task: boolean;
  table: boolean;
  quote: boolean;
  codeBlock: boolean;
  inlineCode: boolean;
  span: SpanState;
  highlight: boolean;
  own: OwnBlock | null;
  image: boolean;
  column: TableColumnState | null;
  row: TableRowState | null;
}

/// The state of a selection that nothing covers.
export const noFormat: FormatState = Object.freeze({
  heading: 0,
  bold: false,
  italic: false,
  strikethrough: false,
  underline: false,
  code: false,
  link: false,
  bullet: false,
  ordered: false,
  task: false,
  table: false,
  quote: false,
  codeBlock: false,
  inlineCode: false,
  span: Object.freeze({}),
  highlight: false,
  own: null,
  image: false,
  column: null,
  row: null,
});

const headingNode = /^(?:ATX|Setext)Heading([1-6])$/;

// The nodes that hold the whole main selection, innermost first.
function ancestors(state: EditorState, from: number, to: number): SyntaxNode[] {
  const tree = syntaxTree(state);
  const nodes: SyntaxNode[] = [];
  // A caret at an element's edge lies in it from both sides: look from the side that reaches further.
  const starts = from === to ? [tree.resolveInner(from, -1), tree.resolveInner(from, 1)] : [tree.resolveInner(from, 1)];
  const seen = new Set<string>();
  for (const start of starts) {
    for (let node: SyntaxNode | null = start; node; node = node.parent) {
      const key = `${node.name}:${node.from}:${node.to}`;
      if (node.from <= from && node.to >= to && !seen.has(key)) {
        seen.add(key);
        nodes.push(node);
      }
    }
  }
  return nodes.sort((a, b) => a.to - a.from - (b.to - b.from));
}

/// The format state of an editor state's main selection.
export function formatStateOf(state: EditorState): FormatState {
  const { from, to, empty } = state.selection.main;
  const result: FormatState = { ...noFormat, span: {} };
  let span: SpanState | null = null;
  let isListSeen = false;
  for (const node of ancestors(state, from, to)) {
    const format = formatOfNode(node.name);
    if (format) {
      result[format] = true;
      continue;
    }
    const heading = headingNode.exec(node.name);
    if (heading && result.heading === 0) result.heading = Number(heading[1]);
    switch (node.name) {
      case "Link":
        if (!empty || (node.from < from && from < node.to)) result.link = true;
        break;
      case "Span": {
        const found = spanOf(state, node);
        if (found && !span && (!empty || (found.textFrom < from && from < found.textTo))) {
          span = {};
          if (found.settings.color) span.color = found.settings.color;
          if (found.settings["background.color"]) span.background = found.settings["background.color"];
        }
        break;
      }
      case "ListItem":
        if (!isListSeen) {
          isListSeen = true;
          if (node.getChild("Task")) result.task = true;
          else if (node.parent?.name === "OrderedList") result.ordered = true;
          else result.bullet = true;
        }
        break;
      case "Table":
        result.table = true;
        break;
      case "Blockquote":
        result.quote = true;
        break;
      case "FencedCode":
        result.code = true;
        result.codeBlock = true;
        break;
      case "CodeBlock":
        result.codeBlock = true;
        break;
    }
  }
  const waiting = empty ? pendingAt(state) : null;
  if (waiting) {
    for (const format of Object.keys(markKinds) as MarkFormat[]) {
      const on = pendingFormat(waiting, format);
      if (on !== null) result[format] = on;
    }
    if (waiting.span) {
      span = { ...span };
      if (waiting.span.color) span.color = waiting.span.color;
      if (waiting.span["background.color"]) span.background = waiting.span["background.color"];
    }
  }
  result.inlineCode = result.code && !result.codeBlock;
  result.span = span ?? {};
  result.highlight = Boolean(result.span.background);
  const own = blockAt(state, from);
  if (own) result.own = { key: own.key, from: own.from, settings: own.settings };
  return result;
}
