// The document definition of a block model: content, fonts, running rows, breaks, attachments.
import { blockStyle, breaksBefore, factoryStyles, points, resolve, runsText, type Block, type ParseResult } from "../../document";
import { defaultPaper } from "../../document/style/paper";
import { regionOrder } from "../../fonts";
import type { ExportOptions } from "../options";
import { blockNodes, nested } from "./blocks";
import { breakHook } from "./breaks";
import { within, type BuildContext, type InlinePicture } from "./context";
import type { Attachment, Definition, PdfNode } from "./types";
import { fontTable } from "./fonts";
import { attachmentsOf } from "./attachments";
import { inlineRecords, roleRecords } from "./roles";
import { colors } from "./runs";
import { runningRows } from "./running";
import type { PageSettings } from "./types";

const factoryPage = factoryStyles.page as unknown as PageSettings;

function num(value: unknown, fallback: number): number {
  return typeof value === "number" && Number.isFinite(value) ? value : fallback;
}

/// The page settings of the options over the factory page.
export function pageSettings(page: ExportOptions["page"]): PageSettings {
  const own = (page ?? {}) as Record<string, Record<string, unknown> | undefined>;
  const margin = own.margin ?? {};
  return {
    margin: {
      top: num(margin.top, factoryPage.margin.top),
      bottom: num(margin.bottom, factoryPage.margin.bottom),
      left: num(margin.left, factoryPage.margin.left),
      right: num(margin.right, factoryPage.margin.right),
    },
    header: { margin: num(own.header?.margin, factoryPage.header.margin) },
    footer: { margin: num(own.footer?.margin, factoryPage.footer.margin) },
  };
}

// Every text of the model, for the order of the CJK regions.
function allText(blocks: readonly Block[]): string {
  const parts: string[] = [];
  const visit = (block: Block) => {
    switch (block.type) {
      case "heading":
      case "paragraph":
        parts.push(runsText(block.runs));
        break;
      case "quote":
        block.blocks.forEach(visit);
        break;
      case "list":
        block.items.forEach((item) => item.blocks.forEach(visit));
        break;
      case "code":
        parts.push(block.text);
        break;
      case "table":
        block.rows.forEach((row) => row.forEach((cell) => parts.push(runsText(cell))));
        break;
      case "image":
        parts.push(block.alt, block.title);
        break;
    }
  };
  blocks.forEach(visit);
  return parts.join("\n");
}

/// What a built definition knows beyond the engine's own fields.
export interface Built {
  definition: Definition;
  context: BuildContext;
  inlinePictures: InlinePicture[];
}

/// Builds the definition; `placed` holds where inline pictures landed in a first layout.
export async function build(
  model: ParseResult,
  name: string,
  text: string,
  options: ExportOptions,
  placed: BuildContext["placed"] = null,
): Promise<Built> {
  const looks = options.styles ?? resolve();
  const fonts = options.fonts ?? {};
  const paper = options.paper ?? defaultPaper();
  const page = pageSettings(options.page);
  const roles = roleRecords(looks, fonts);
  const textSize = roles.text.size || 11;
  const columnWidth = paper.width - page.margin.left - page.margin.right;
  const context: BuildContext = {
    regions: regionOrder(allText(model.blocks)),
    used: new Set([roles.text.family]),
    roles,
    inlines: inlineRecords(looks, fonts, roles),
    fonts,
    looks,
    checks: options.checks ?? { ring: colors.secondary, fill: colors.secondary },
    pt: (x) => (x * textSize) / 11,
    outline: { count: 0, above: [] },
    width: columnWidth,
    pageHeight: paper.height - page.margin.top - page.margin.bottom,
    pictures: options.pictures ?? new Map(),
    images: {},
    inlinePictures: [],
    placed,
    role: roles.text,
    depth: 0,
    quotes: 0,
    isHeavy: false,
    marks: new Map(),
    nodesOf: nested,
  };
  const breaks = breaksBefore(model.blocks, looks);
  const content: PdfNode[] = [];
  for (const block of model.blocks) {
    const look = blockStyle(block, looks);
    const isWrapped = block.type === "image" && (block.settings as { wrap?: unknown } | undefined)?.wrap === "text";
    const side = look && !isWrapped ? points(look).margin : { left: 0, right: 0 };
    const nodes = blockNodes(block, within(context, { width: columnWidth - side.left - side.right }));
    if (side.left || side.right) {
      for (const node of nodes) {
        const [left, top, right, bottom] = node.margin ?? [0, 0, 0, 0];
        node.margin = [left + side.left, top, right + side.right, bottom];
      }
    }
    if (nodes.length && (block.type === "table" || block.type === "code" || block.type === "quote" || block.type === "rule"))
      nodes[0]._clear = true;
    if (nodes.length && breaks.has(block)) nodes[0].pageBreak = "before";
    content.push(...nodes);
  }
  if (content.length) {
    const first = content[0];
    first.margin = [first.margin?.[0] ?? 0, 0, first.margin?.[2] ?? 0, first.margin?.[3] ?? 0];
  }
  const running = runningRows(model, context, paper, page, options);
  const files: Record<string, Attachment> = attachmentsOf(name, text, context.pictures);
  const definition: Definition = {
    info: { title: name, creator: "Lumisoria", producer: "Lumisoria" },
    pageSize: { width: paper.width, height: paper.height },
    pageMargins: [page.margin.left, page.margin.top, page.margin.right, page.margin.bottom],
    defaultStyle: {
      font: roles.text.family,
      fontSize: roles.text.size,
      lineHeight: roles.text.lineHeight,
      characterSpacing: roles.text.letterSpacing,
      color: colors.text,
    },
    content,
    images: context.images,
    pageBreakBefore: breakHook(context.marks),
    files,
    fonts: {},
  };
  definition.fonts = await fontTable(fonts, context.used);
  running.apply(definition);
  return { definition, context, inlinePictures: context.inlinePictures };
}
