// Blocks of the block model as engine nodes.
import { runsText, type Block, type CodeBlock, type HeadingBlock, type QuoteBlock } from "../../document";
import { within, type BuildContext } from "./context";
import type { PdfNode } from "./types";
import { imageNodes } from "./images";
import { listNodes } from "./lists";
import { blockRecord, paragraphStyle, textNode } from "./paragraphs";
import { colors, faceOf, splitByFont } from "./runs";
import { tableNodes } from "./tables";

function headingNode(block: HeadingBlock, context: BuildContext): PdfNode {
  const role = blockRecord(`heading.${block.level}`, block.settings, context);
  const text = context.roles.text;
  const sharesFont = role.font === text.font || (!role.font && !text.font);
  const node = textNode(block.runs, role, context, block.from);
  if (context.depth > 0) node.margin = [0, 0, 0, role.gap];
  if (sharesFont && role.weight >= 600) node.bold = true;
  node.color = role.color ?? colors.text;
  const outline = context.outline;
  outline.count++;
  const id = `heading-${outline.count}`;
  while (outline.above.length && outline.above[outline.above.length - 1].level >= block.level) outline.above.pop();
  const parent = outline.above[outline.above.length - 1];
  outline.above.push({ level: block.level, id });
  const title = runsText(block.runs).replace(/\n/g, " ").trim();
  Object.assign(node, {
    id,
    outline: true,
    outlineText: title || " ",
    ...(parent ? { outlineParentId: parent.id } : {}),
    headlineLevel: block.level,
    _level: block.level,
  });
  context.marks.set(id, node);
  return node;
}

function quoteNode(block: QuoteBlock, context: BuildContext): PdfNode {
  const role = blockRecord("quote", block.settings, context);
  const inner = within(context, { role, quotes: context.quotes + 1, width: context.width - 2.25 - 6.75 });
  const stack = blocksNodes(block.blocks, inner);
  if (stack.length) {
    const [first, last] = [stack[0], stack[stack.length - 1]];
    first.margin = [first.margin?.[0] ?? 0, 0, first.margin?.[2] ?? 0, first.margin?.[3] ?? 0];
    last.margin = [last.margin?.[0] ?? 0, last.margin?.[1] ?? 0, last.margin?.[2] ?? 0, 0];
  }
  return {
    table: { widths: ["*"], body: [[{ stack: stack.length ? stack : [{ text: "\u00a0" }], color: role.color ?? colors.secondary }]] },
    layout: {
      hLineWidth: () => 0,
      vLineWidth: (i: number) => (i === 0 ? 2.25 : 0),
      vLineColor: () => colors.lines,
      paddingLeft: () => 6.75,
      paddingRight: () => 0,
      paddingTop: () => 0,
      paddingBottom: () => 0,
    },
    font: role.family,
    fontSize: role.size,
    margin: [0, role.marginTop, 0, role.marginBottom],
    _clear: true,
  };
}

function codeNode(block: CodeBlock, context: BuildContext): PdfNode {
  const role = blockRecord("code.block", block.settings, context);
  const pieces = splitByFont(block.text, faceOf(role), context).map((piece) => ({ text: piece.text, font: piece.font }));
  const text: PdfNode = {
    text: pieces.length ? pieces : "\u00a0",
    font: role.family,
    fontSize: role.size,
    lineHeight: role.lineHeight,
    characterSpacing: role.letterSpacing,
    color: role.color ?? colors.text,
    preserveLeadingSpaces: true,
    _source: block.from,
    _start: block.start,
  };
  return {
    table: { widths: ["*"], body: [[text]] },
    layout: {
      hLineWidth: () => 0,
      vLineWidth: () => 0,
      fillColor: () => colors.code,
      paddingLeft: () => context.pt(10),
      paddingRight: () => context.pt(10),
      paddingTop: () => context.pt(8),
      paddingBottom: () => context.pt(8),
    },
    margin: [0, role.marginTop, 0, role.marginBottom],
    _clear: true,
  };
}

function ruleNode(context: BuildContext): PdfNode {
  const role = context.role;
  const pad = (role.size * role.line - 0.75) / 2;
  return {
    table: { widths: ["*"], body: [[{ text: "" }], [{ text: "" }]] },
    layout: {
      hLineWidth: (i: number) => (i === 1 ? 0.75 : 0),
      vLineWidth: () => 0,
      hLineColor: () => colors.lines,
      paddingLeft: () => 0,
      paddingRight: () => 0,
      paddingTop: () => 0,
      paddingBottom: (i: number) => (i === 0 ? pad : 0),
    },
    margin: [0, role.marginTop, 0, role.marginBottom],
    _clear: true,
  };
}

/// The nodes of one block.
export function blockNodes(block: Block, context: BuildContext): PdfNode[] {
  switch (block.type) {
    case "paragraph": {
      const role = context.depth > 0 || context.quotes > 0 ? context.role : blockRecord("text", block.settings, context);
      const own = block.settings ? blockRecord(context.role.role, block.settings, context) : role;
      return [textNode(block.runs, own, context, block.from)];
    }
    case "empty":
      return [{ ...paragraphStyle(context.role, context), text: "\u00a0", _source: block.from }];
    case "heading":
      return [headingNode(block, context)];
    case "quote":
      return [quoteNode(block, context)];
    case "code":
      return [codeNode(block, context)];
    case "rule":
      return [ruleNode(context)];
    case "list":
      return listNodes(block, context);
    case "table":
      return tableNodes(block, context);
    case "image":
      return imageNodes(block, context);
  }
}

/// The nodes of blocks in order.
export function blocksNodes(blocks: readonly Block[], context: BuildContext): PdfNode[] {
  return blocks.flatMap((block) => blockNodes(block, context));
}

/// The context's way to build the blocks inside a block.
export const nested: BuildContext["nodesOf"] = blocksNodes;
