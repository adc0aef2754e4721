// The page-break hook: no table left with only its header (its header rows keep the first body
// row with them), no picture apart from its caption, no heading alone at a page's foot.
import type { BreakNodes, PdfNode } from "./types";

/// The page-break hook over the nodes the definition marked by id.
export function breakHook(marks: ReadonlyMap<string, PdfNode>) {
  return (node: PdfNode, nodes: BreakNodes): boolean => {
    const id = typeof node.id === "string" ? node.id : "";
    // Breaking before what already starts a page would only leave a page empty.
    if (nodes.getPreviousNodesOnPage().length === 0) return false;
    const caption = marks.get(id)?.caption;
    if (caption) return !nodes.getFollowingNodesOnPage().some((each) => each.id === caption);
    if (node.headlineLevel) {
      if (nodes.getFollowingNodesOnPage().length > 0) return false;
      return nodes.getNodesOnNextPage().length > 0;
    }
    return false;
  };
}
