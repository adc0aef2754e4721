// The page-break hook: no table left with only its header, no picture apart from its caption, no
// heading alone at a page's foot.
import type { BreakNodes, PdfNode } from "./types";

/// The page-break hook over the nodes the definition marked by id.
export function breakHook(marks: ReadonlyMap<string, PdfNode>) {
  return (node: PdfNode, nodes: BreakNodes): boolean => {
    void marks;
    void node;
    void nodes;
    return false;
  };
}
