import type { Block } from "../../document/blocks/types";
import type { Run } from "../../document/runs/types";
import { paragraphsOf, type FlatItem } from "./flat";

const textOf = (runs: readonly Run[]) => runs.map((run) => (run.isBreak ? "\n" : run.image ? "" : run.text)).join("");

function textOfItem(item: FlatItem): string | null {
  switch (item.type) {
    case "heading":
      return textOf(item.runs);
    case "code":
      return item.text;
    case "table":
      return item.rows.map((row) => row.map((cell) => textOf(cell).replace(/[ \t]*\n[ \t]*/g, " ")).join("\t")).join("\n");
    case "paragraph": {
      if (item.runs.length === 0) return null;
      const list = item.list;
      const tabs = "\t".repeat(list ? list.depth : item.indent);
      const marker = !list ? "" : list.isOrdered ? `${list.number}. ` : list.isBoxed ? "" : "• ";
      return tabs + marker + textOf(item.runs);
    }
    default:
      return null;
  }
}

/// The plain text of the blocks: blocks apart by a blank line, paragraphs of one list by a line feed.
export function plainTextOf(blocks: readonly Block[]): string {
  let out = "";
  let previous: number | null | undefined;
  let isFirst = true;
  for (const item of paragraphsOf({ blocks }).paragraphs) {
    const text = textOfItem(item);
    if (text === null) continue;
    const top = "top" in item ? item.top : null;
    if (!isFirst) out += top !== null && top === previous ? "\n" : "\n\n";
    out += text;
    previous = top;
    isFirst = false;
  }
  return out;
}

/// The plain-text writer as the export calls it.
export default function plainText(model: { blocks: readonly Block[] }): string {
  return plainTextOf(model.blocks);
}
