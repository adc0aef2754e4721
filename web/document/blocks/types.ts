import type { Look } from "../looks/types";
import type { Run } from "../runs/types";
import type { Settings } from "../style/types";

/// A heading block.
export interface HeadingBlock {
  type: "heading";
  level: number;
  runs: Run[];
  from: number;
  settings?: Settings;
}
/// A paragraph block.
export interface ParagraphBlock {
  type: "paragraph";
  runs: Run[];
  from: number;
  settings?: Settings;
}
/// A picture that stands alone as a block.
export interface ImageBlock {
  type: "image";
  path: string;
  alt: string;
  title: string;
  from: number;
  settings?: Settings;
  darkPath?: string;
}
/// A block quote and its blocks.
export interface QuoteBlock {
  type: "quote";
  blocks: Block[];
  settings?: Settings;
}
/// One list item: its task state (null for a plain item) and its blocks.
export interface ListItem {
  task: boolean | null;
  blocks: Block[];
}
/// A list block (kind null for a nested list).
export interface ListBlock {
  type: "list";
  isOrdered: boolean;
  start: number;
  kind: "number" | "bullet" | "task" | null;
  items: ListItem[];
  settings?: Settings;
}
/// A code block.
export interface CodeBlock {
  type: "code";
  text: string;
  from: number;
  start: number;
  settings?: Settings;
}
/// A horizontal rule.
export interface RuleBlock {
  type: "rule";
}
/// Column alignment of a table.
export type Align = "left" | "center" | "right" | null;
/// A table block.
export interface TableBlock {
  type: "table";
  align: Align[];
  rows: Run[][][];
  froms: number[][];
  dashes: number[];
  hasHeader?: false;
  settings?: Settings;
  looks?: (Look | null)[][];
}
/// An extra blank line kept as a block.
export interface EmptyBlock {
  type: "empty";
  from: number;
}

/// A block of the block model.
export type Block = HeadingBlock | ParagraphBlock | ImageBlock | QuoteBlock | ListBlock | CodeBlock | RuleBlock | TableBlock | EmptyBlock;

/// A running header or footer row.
export interface RunningRow {
  cells: Run[][];
  align: Align[];
  dashes: number[];
}

/// The running rows of a document.
export interface Running {
  header: RunningRow | null;
  footer: RunningRow | null;
  first: { header: RunningRow | null; footer: RunningRow | null } | null;
}

/// The frontmatter values.
export interface Front {
  title: string | null;
  author: string | null;
  meta: Record<string, string>;
}

/// The block model of a document.
export interface ParseResult {
  blocks: Block[];
  running: Running;
  front: Front;
}
