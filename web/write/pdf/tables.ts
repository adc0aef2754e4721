// Tables: column widths, header rows, cell looks, borders and long words.
import type { TableBlock } from "../../document";
import type { BuildContext } from "./context";
import type { PdfNode } from "./types";
import { textNode } from "./paragraphs";

/// The nodes of a table.
export function tableNodes(block: TableBlock, context: BuildContext): PdfNode[] {
  const role = context.roles.table;
  const body = block.rows.map((row, r) => row.map((cell, c) => textNode(cell, role, context, block.froms[r]?.[c] ?? 0)));
  return [{ table: { headerRows: block.hasHeader === false ? 0 : 1, widths: block.align.map(() => "*"), body }, _clear: true }];
}
