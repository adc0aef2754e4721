// Pictures as blocks: sizes, captions, shadows and floats.
import type { ImageBlock } from "../../document";
import type { BuildContext } from "./context";
import type { PdfNode } from "./types";
import { paragraphStyle } from "./paragraphs";

/// The nodes of a picture block.
export function imageNodes(block: ImageBlock, context: BuildContext): PdfNode[] {
  return [{ ...paragraphStyle(context.role, context), text: block.alt || "\u00a0", _source: block.from }];
}
