import type { SyntaxNode } from "@lezer/common";
import { blockSettingsOf, isImageParagraph } from "../settings/blockSettings";
import type { Block, ListBlock, ListItem, ParseResult, Running, RunningRow } from "./types";
import { dialectParser } from "../dialect/dialect";
import { lineSource, type LineSource } from "../dialect/lines";
import { frontmatterValues } from "../settings/frontmatter";
import { linkDefinitions } from "../links";
import { fillPlaceholders, type PlaceholderValues } from "../settings/placeholders";
import { imageOf, noMarks, readRuns, referenceLabel, runsText, trimRuns, type RunContext } from "../runs/runs";
import type { Run } from "../runs/types";
import { readSettingsLine } from "../settings/settingsLine";
import { findSettingsLineIn } from "../settings/settingsLinePlace";
import { getPath, imageVariants, variantPath, type ImageThemes, type Settings } from "../style/model";
import { codeText } from "./code";
import { tableBlock } from "./tables";

export type * from "./types";
export { runsText } from "../runs/runs";

/// Options of building the block model.
export interface BlockOptions {
  images?: boolean;
  isHighlightTransparent?: boolean;
  file?: string | null;
  date?: string | null;
  imageThemes?: ImageThemes | null;
  withDark?: boolean;
}

interface Build {
  context: RunContext;
  doc: LineSource;
}

const isBlank = (text: string) => /^[ \t]*$/.test(text);

function kids(node: SyntaxNode): SyntaxNode[] {
  const out: SyntaxNode[] = [];
  for (let child = node.firstChild; child; child = child.nextSibling) out.push(child);
  return out;
}

function inside(node: SyntaxNode, name: string): boolean {
  for (let up = node.parent; up; up = up.parent) if (up.name === name) return true;
  return false;
}

function blankRun(doc: LineSource, fromLine: number, toLine: number): number[] {
  const out: number[] = [];
  for (let n = fromLine; n <= toLine; n++) if (isBlank(doc.line(n).text)) out.push(doc.line(n).from);
  return out;
}

// Extra blank lines as empty blocks: at the start every two give one; between blocks the first is the separator.
function empties(doc: LineSource, previous: SyntaxNode | null, next: SyntaxNode): Block[] {
  const last = previous ? doc.lineAt(previous.to).number : 0;
  const blanks = blankRun(doc, last + 1, doc.lineAt(next.from).number - 1);
  const out: Block[] = [];
  if (!previous) for (let i = 0; i + 1 < blanks.length; i += 2) out.push({ type: "empty", from: blanks[i] });
  else for (let i = 2; i < blanks.length; i += 2) out.push({ type: "empty", from: blanks[i] });
  return out;
}

function headingRuns(build: Build, node: SyntaxNode): { runs: Run[]; from: number } {
  const marks = node.getChildren("HeaderMark");
  if (node.name.startsWith("Setext")) {
    const end = marks.length ? marks[marks.length - 1].from : node.to;
    return { runs: trimRuns(readRuns(build.context, node, node.from, end)), from: build.doc.lineAt(node.from).from };
  }
  const from = marks.length ? marks[0].to : node.from;
  const to = marks.length > 1 ? marks[marks.length - 1].from : node.to;
  return { runs: trimRuns(readRuns(build.context, node, from, Math.max(from, to))), from };
}

function listBlocks(build: Build, node: SyntaxNode, settings: Settings | null, isTop: boolean): Block[] {
  const isOrdered = node.name === "OrderedList";
  const itemNodes = node.getChildren("ListItem");
  const firstMark = itemNodes[0]?.getChild("ListMark");
  const start = isOrdered && firstMark ? parseInt(build.context.text.slice(firstMark.from, firstMark.to), 10) || 0 : 1;
  const items: ListItem[] = itemNodes.map((item, index) => {
    const task = item.getChild("Task");
    const blocks: Block[] = [];
    let taskState: boolean | null = null;
    if (task) {
      const marker = task.getChild("TaskMarker");
      const box = marker ? build.context.text.slice(marker.from, marker.to) : "";
      taskState = /[xX]/.test(box);
      const from = marker ? marker.to : task.from;
      blocks.push({ type: "paragraph", runs: trimRuns(readRuns(build.context, task, from, task.to)), from });
    }
    for (const child of kids(item)) if (child.name !== "ListMark" && child.name !== "Task") blocks.push(...nodeBlocks(build, child, false));
    if (isTop && index < itemNodes.length - 1) blocks.push(...empties(build.doc, item, itemNodes[index + 1]));
    return { task: taskState, blocks };
  });
  const list = (kind: ListBlock["kind"], from: number, chunk: ListItem[]): ListBlock => {
    const block: ListBlock = { type: "list", isOrdered, start: start + from, kind, items: chunk };
    if (settings) block.settings = settings;
    return block;
  };
  if (!isTop) return [list(null, 0, items)];
  const kindOf = (item: ListItem) => (item.task !== null ? "task" : isOrdered ? "number" : "bullet");
  const out: ListBlock[] = [];
  items.forEach((item, index) => {
    const last = out[out.length - 1];
    if (last && last.kind === kindOf(item)) last.items.push(item);
    else out.push(list(kindOf(item), index, [item]));
  });
  return out;
}

function nodeBlocks(build: Build, node: SyntaxNode, isTop: boolean): Block[] {
  const { context, doc } = build;
  const settings = blockSettingsOf(node, doc, "model");
  const own = <T extends Block>(block: T): T =>
    settings && block.type !== "rule" && block.type !== "empty" ? { ...block, settings } : block;
  const name = node.name;
  if (/^(ATX|Setext)Heading[1-6]$/.test(name))
    return [own({ type: "heading", level: Number(name.slice(-1)), ...headingRuns(build, node) })];
  switch (name) {
    case "Paragraph": {
      const image = node.firstChild;
      if (context.images && !inside(node, "ListItem") && isImageParagraph(node, doc) && image?.getChild("URL")) {
        return [own({ type: "image", ...imageOf(context, image), from: node.from })];
      }
      return [own({ type: "paragraph", runs: trimRuns(readRuns(context, node, node.from, node.to)), from: node.from })];
    }
    case "Blockquote":
      return [own({ type: "quote", blocks: kids(node).flatMap((child) => nodeBlocks(build, child, false)) })];
    case "BulletList":
    case "OrderedList":
      return listBlocks(build, node, settings, isTop);
    case "FencedCode":
    case "CodeBlock":
      return [own({ type: "code", ...codeText(doc, node), start: node.from })];
    case "HorizontalRule":
      return [{ type: "rule" }];
    case "Table":
      return [tableBlock(context, node, settings)];
    case "HTMLBlock": {
      const runs: Run[] = [];
      context.text
        .slice(node.from, node.to)
        .split(/\r?\n/)
        .forEach((line, index) => {
          if (index > 0) runs.push({ isBreak: true });
          if (line) runs.push({ ...noMarks, text: line });
        });
      return [own({ type: "paragraph", runs, from: node.from })];
    }
    default:
      return [];
  }
}

function references(text: string, top: SyntaxNode): Map<string, string> {
  const out = new Map<string, string>();
  for (const node of linkDefinitions(top)) {
    const label = node.getChild("LinkLabel");
    const url = node.getChild("URL");
    if (label && url) out.set(referenceLabel(text.slice(label.from, label.to)), text.slice(url.from, url.to).replace(/^<(.*)>$/, "$1"));
  }
  return out;
}

// Visits every run list of the blocks, quotes and list items entered.
function mapRuns(blocks: Block[], change: (runs: Run[]) => Run[]): void {
  for (const block of blocks) {
    if (block.type === "heading" || block.type === "paragraph") block.runs = change(block.runs);
    else if (block.type === "table") block.rows = block.rows.map((row) => row.map(change));
    else if (block.type === "quote") mapRuns(block.blocks, change);
    else if (block.type === "list") block.items.forEach((item) => mapRuns(item.blocks, change));
  }
}

function applyVariants(blocks: Block[], options: BlockOptions): void {
  for (const block of blocks) {
    if (block.type === "quote") applyVariants(block.blocks, options);
    if (block.type !== "image") continue;
    const variants = imageVariants(block.settings, options.imageThemes);
    if (!variants) continue;
    const original = block.path;
    block.path = variantPath(original, variants.light);
    const dark = variantPath(original, variants.dark);
    if (options.withDark && dark !== block.path) block.darkPath = dark;
  }
}

function firstTitle(blocks: Block[]): string | null {
  const heading = blocks.find((block) => block.type === "heading" && block.level === 1);
  return heading && heading.type === "heading" ? runsText(heading.runs).trim() : null;
}

function readRunning(text: string, images: boolean): Running {
  // The same finder as the editor and the writer, so a long frontmatter cannot hide the line.
  const found = findSettingsLineIn(text);
  const record = found ? readSettingsLine(found.text) : null;
  const page = getPath(record?.settings, "page");
  const row = (key: string) => {
    const value = getPath(page, key);
    return typeof value === "string" && value !== "" ? rowOf(value, { images }) : null;
  };
  const hasFirst = getPath(page, "header.first") !== undefined || getPath(page, "footer.first") !== undefined;
  return {
    header: row("header.content"),
    footer: row("footer.content"),
    first: hasFirst ? { header: row("header.first"), footer: row("footer.first") } : null,
  };
}

/// The first table of a running row text, as its first row with aligns and dashes, or null.
export function rowOf(text: string, options: { images?: boolean } = {}): RunningRow | null {
  const table = buildBlocks(text, { images: options.images, withRunning: false }).blocks.find((block) => block.type === "table");
  return table && table.type === "table" ? { cells: table.rows[0] ?? [], align: table.align, dashes: table.dashes } : null;
}

// Offsets of a text with its CR LF and CR line ends made LF, mapped back to the text as given.
function lineEnds(given: string): { text: string; offset: (at: number) => number } | null {
  if (!given.includes("\r")) return null;
  const removed: number[] = [];
  const text = given.replace(/\r\n?/g, (end, at: number) => {
    if (end.length === 2) removed.push(at - removed.length);
    return "\n";
  });
  const offset = (at: number) => {
    let low = 0;
    let high = removed.length;
    while (low < high) {
      const mid = (low + high) >> 1;
      if (removed[mid] < at) low = mid + 1;
      else high = mid;
    }
    return at + low;
  };
  return { text, offset };
}

function moveOffsets(blocks: Block[], offset: (at: number) => number): void {
  for (const block of blocks) {
    if ("from" in block) block.from = offset(block.from);
    if (block.type === "code") block.start = offset(block.start);
    else if (block.type === "table") block.froms = block.froms.map((row) => row.map(offset));
    else if (block.type === "quote") moveOffsets(block.blocks, offset);
    else if (block.type === "list") block.items.forEach((item) => moveOffsets(item.blocks, offset));
  }
}

function buildBlocks(given: string, options: BlockOptions & { withRunning?: boolean }): ParseResult {
  // The parser knows only LF line ends; offsets stay those of the text as given.
  const ends = lineEnds(given);
  const text = ends ? ends.text : given;
  const tree = dialectParser.parse(text);
  const doc = lineSource(text);
  const top = tree.topNode;
  const context: RunContext = {
    text,
    references: references(text, top),
    isHighlightTransparent: options.isHighlightTransparent ?? false,
    images: options.images ?? false,
  };
  const build: Build = { context, doc };
  const front = frontmatterValues(text);
  const blocks: Block[] = [];
  let previous: SyntaxNode | null = null;
  for (const node of kids(top)) {
    blocks.push(...empties(doc, previous, node), ...nodeBlocks(build, node, true));
    previous = node;
  }
  if (options.images && options.imageThemes) applyVariants(blocks, options);
  if (text.includes("{{")) {
    const values: PlaceholderValues = {
      file: options.file ?? null,
      date: options.date ?? null,
      title: front.title ?? firstTitle(blocks),
      author: front.author,
      meta: front.meta,
    };
    mapRuns(blocks, (runs) => runs.map((run) => (run.isBreak ? run : fillPlaceholders([run], values)[0])));
  }
  if (ends) moveOffsets(blocks, ends.offset);
  const running = options.withRunning === false ? { header: null, footer: null, first: null } : readRunning(text, options.images ?? false);
  return { blocks, running, front };
}

/// The block model of a Markdown text.
export default function parseBlocks(text: string, options: BlockOptions = {}): ParseResult {
  return buildBlocks(text, options);
}

/// The picture paths of a Markdown text, as `imagePaths(parseBlocks(text))` gives them.
export function picturePaths(text: string): string[] {
  // A picture in the body is written "![" as it stands; only the running rows, whose texts a
  // settings line may give with escapes, can hold one otherwise, and they are short.
  if (text.includes("![")) return imagePaths(parseBlocks(text));
  return imagePaths({ blocks: [], running: readRunning(text, false) });
}

function runPaths(runs: readonly Run[], add: (path: string) => void): void {
  for (const run of runs) if (!run.isBreak && run.image) add(run.image.path);
}

/// Every picture path a block model refers to, each once, in order of appearance.
export function imagePaths(result: Pick<ParseResult, "blocks" | "running">): string[] {
  const seen = new Set<string>();
  const add = (path: string | undefined) => {
    if (path) seen.add(path);
  };
  const visit = (blocks: readonly Block[]) => {
    for (const block of blocks) {
      if (block.type === "image") {
        add(block.path);
        add(block.darkPath);
      } else if (block.type === "heading" || block.type === "paragraph") runPaths(block.runs, add);
      else if (block.type === "table") block.rows.forEach((row) => row.forEach((cell) => runPaths(cell, add)));
      else if (block.type === "quote") visit(block.blocks);
      else if (block.type === "list") block.items.forEach((item) => visit(item.blocks));
    }
  };
  visit(result.blocks);
  const { header, footer, first } = result.running;
  for (const row of [header, footer, first?.header, first?.footer]) row?.cells.forEach((cell) => runPaths(cell, add));
  return [...seen];
}
