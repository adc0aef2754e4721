// Which bracketed texts are links. The parser makes a `Link` node of every `[x]`; CommonMark
// reads one without a destination as a link only when its label has a definition somewhere in
// the document, and as plain text (brackets and all) otherwise.
import type { SyntaxNode, Tree, TreeCursor } from "@lezer/common";

/// A text the tree was parsed from: a string, or a CodeMirror `Text`.
export type LinkSource = string | { sliceString(from: number, to: number): string };

/// A set of normalised labels, or the map of references by label.
export type LinkLabels = { has(label: string): boolean };

const slice = (source: LinkSource, from: number, to: number) =>
  typeof source === "string" ? source.slice(from, to) : source.sliceString(from, to);

/// The label as references are matched: brackets gone, trimmed, blanks collapsed, lower case.
export function referenceLabel(label: string): string {
  return label.replace(/^\[/, "").replace(/\]$/, "").trim().replace(/\s+/g, " ").toLowerCase();
}

// Definitions stand only among blocks, so only the blocks that hold blocks are entered.
const containers = new Set(["Document", "Blockquote", "BulletList", "OrderedList", "ListItem"]);

function visitDefinitions(cursor: TreeCursor, visit: (node: SyntaxNode) => void): void {
  if (!cursor.firstChild()) return;
  do {
    if (cursor.name === "LinkReference") visit(cursor.node);
    else if (containers.has(cursor.name)) visitDefinitions(cursor, visit);
  } while (cursor.nextSibling());
  cursor.parent();
}

/// Every link reference definition under a node, in document order.
export function linkDefinitions(top: SyntaxNode): SyntaxNode[] {
  const out: SyntaxNode[] = [];
  visitDefinitions(top.cursor(), (node) => out.push(node));
  return out;
}

const labelsByTree = new WeakMap<Tree, ReadonlySet<string>>();

/// The normalised labels defined in a document, computed once per tree.
export function definedLabels(tree: Tree, source: LinkSource): ReadonlySet<string> {
  let labels = labelsByTree.get(tree);
  if (!labels) {
    const found = new Set<string>();
    for (const definition of linkDefinitions(tree.topNode)) {
      const label = definition.getChild("LinkLabel");
      if (label && definition.getChild("URL")) found.add(referenceLabel(slice(source, label.from, label.to)));
    }
    labels = found;
    labelsByTree.set(tree, labels);
  }
  return labels;
}

/// Whether a `Link` node is a link: it has an inline destination, or the label it refers to is defined.
export function isLink(node: SyntaxNode, source: LinkSource, labels: LinkLabels): boolean {
  const marks = node.getChildren("LinkMark");
  if (marks.some((mark) => slice(source, mark.from, mark.to) === "(")) return true;
  const label = node.getChild("LinkLabel");
  if (label && label.to - label.from > 2) return labels.has(referenceLabel(slice(source, label.from, label.to)));
  // A shortcut or collapsed reference: the link text is its label.
  const open = marks[0];
  const close = marks.find((mark) => mark.from > node.from && slice(source, mark.from, mark.to) === "]");
  if (!open || !close) return false;
  return labels.has(referenceLabel(slice(source, open.to, close.from)));
}
