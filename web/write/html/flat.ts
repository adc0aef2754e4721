import type { Block, CodeBlock, HeadingBlock, ListBlock, RuleBlock, TableBlock } from "../../document/blocks/types";
import { noMarks } from "../../document/runs/runs";
import type { Run } from "../../document/runs/types";
import type { Settings } from "../../document/style/types";

/// The list record of a flat item.
export interface FlatListItem {
  id: number;
  depth: number;
  isOrdered: boolean;
  number: number;
  isBoxed: boolean;
}

/// A numbering definition: per depth, ordered-ness, task boxes and start.
export interface Numbering {
  kind: string;
  levels: boolean[];
  tasks: boolean[];
  starts: number[];
}

interface Placed {
  quote: number;
  indent: number;
  settings: Settings | null;
  opens?: Block;
}

interface Numbered {
  list: FlatListItem | null;
  role: string;
  top: number | null;
  isFirst: boolean;
  isLast: boolean;
}

/// A flat paragraph.
export interface FlatParagraph extends Placed, Numbered {
  type: "paragraph";
  runs: Run[];
}

/// A flat picture.
export interface FlatImage extends Placed, Numbered {
  type: "image";
  path: string;
  alt: string;
  title: string;
}

/// A flat code block.
export interface FlatCode extends Placed {
  type: "code";
  text: string;
}

/// One item of the flat paragraph list.
export type FlatItem = FlatParagraph | FlatImage | FlatCode | HeadingBlock | RuleBlock | TableBlock;

/// The flat paragraphs of a model and their numbering definitions.
export interface FlatParagraphs {
  paragraphs: FlatItem[];
  lists: Numbering[];
}

interface Where {
  quote: number;
  indent: number;
  list: FlatListItem | null;
  role: string;
  top: number | null;
  settings: Settings | null;
}

const box = (ticked: boolean): Run => ({ ...noMarks, text: ticked ? "☑ " : "☐ " });

/// Flattens quotes and lists into one list of paragraphs with nesting, list numbering and roles.
export function paragraphsOf(model: { blocks: readonly Block[] }): FlatParagraphs {
  const paragraphs: FlatItem[] = [];
  const lists: Numbering[] = [];
  let opening: Block | null = null;

  const push = (item: FlatItem) => {
    if (opening && "quote" in item) item.opens = opening;
    opening = null;
    paragraphs.push(item);
  };
  const numbered = (at: Where): Numbered => ({ list: at.list, role: at.role, top: at.top, isFirst: false, isLast: false });
  const paragraph = (runs: Run[], at: Where, settings: Settings | null) =>
    push({ type: "paragraph", runs, quote: at.quote, indent: at.indent, settings, ...numbered(at) });

  const visit = (block: Block, at: Where) => {
    const settings = at.settings ?? ("settings" in block ? (block.settings ?? null) : null);
    switch (block.type) {
      case "heading":
      case "rule":
      case "table":
        opening = null;
        paragraphs.push(block);
        return;
      case "paragraph":
        return paragraph(block.runs, at, settings);
      case "empty":
        return paragraph([], { ...at, list: null }, settings);
      case "image":
        return push({
          type: "image",
          path: block.path,
          alt: block.alt,
          title: block.title,
          quote: at.quote,
          indent: at.indent,
          settings,
          ...numbered(at),
        });
      case "code":
        return push({
          type: "code",
          text: (block as CodeBlock).text,
          quote: at.quote,
          indent: at.indent,
          settings: block.settings ?? null,
        });
      case "quote":
        for (const inner of block.blocks) visit(inner, { ...at, quote: at.quote + 1, role: "quote", settings: block.settings ?? null });
        return;
      case "list":
        return list(block, at, settings);
    }
  };

  const list = (block: ListBlock, at: Where, settings: Settings | null) => {
    const role = at.quote > 0 && at.role === "quote" ? "quote" : block.kind ? `list.${block.kind}` : at.role;
    const depth = at.list ? at.list.depth + 1 : at.indent;
    let id = at.list?.id ?? at.top;
    if (id === null || !at.list) {
      id = lists.length;
      lists.push({ kind: role, levels: [], tasks: [], starts: [] });
    }
    const numbering = lists[id];
    if (numbering.levels[depth] === undefined) {
      numbering.levels[depth] = block.isOrdered;
      numbering.tasks[depth] = !block.isOrdered && block.items[0]?.task != null;
      numbering.starts[depth] = block.start;
    }
    const isBoxed = numbering.tasks[depth] === true;
    block.items.forEach((item, index) => {
      const record: FlatListItem = {
        id: id!,
        depth,
        isOrdered: block.isOrdered,
        number: block.start + index,
        isBoxed: isBoxed && item.task !== null,
      };
      const here: Where = { quote: at.quote, indent: depth, list: record, role, top: id, settings: block.settings ?? settings };
      const inner: Where = { ...here, indent: depth + 1, list: null };
      const [first, ...rest] = item.blocks;
      let others = item.blocks;
      if (item.task !== null) {
        if (first?.type === "paragraph") {
          paragraph([box(item.task), ...first.runs], here, here.settings);
          others = rest;
        } else paragraph([box(item.task)], here, here.settings);
      } else if (!first) {
        paragraph([], here, here.settings);
      } else if (first.type === "paragraph" || first.type === "image") {
        visit(first, here);
        others = rest;
      } else paragraph([], here, here.settings);
      for (const other of others) visit(other, other.type === "list" ? { ...here, settings: null } : { ...inner, settings: null });
    });
  };

  for (const block of model.blocks) {
    opening = block;
    visit(block, { quote: 0, indent: 0, list: null, role: "text", top: null, settings: null });
  }
  // First and last of a numbering: where a neighbour belongs to another numbering.
  const tops = paragraphs.map((item) => ("top" in item ? item.top : null));
  paragraphs.forEach((item, index) => {
    if (!("top" in item) || item.top === null) return;
    item.isFirst = tops[index - 1] !== item.top;
    item.isLast = tops[index + 1] !== item.top;
  });
  return { paragraphs, lists };
}
