// Which bracketed texts are links. The parser makes a `Link` node of every `[x]`; CommonMark
// reads one without a destination as a link only when its label has a definition somewhere in
// the document, and as plain text (brackets and all) otherwise.
import { Tree, type SyntaxNode, type TreeCursor } from "@lezer/common";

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

// The labels each subtree defines. An edit makes new subtrees only around it (a subtree is reused
// only where its text is unchanged), so a large document's labels are found again in few steps.
const labelsBySubtree = new WeakMap<Tree, readonly string[]>();
const labelsByTree = new WeakMap<Tree, ReadonlySet<string>>();
const none: readonly string[] = Object.freeze([]);

// The normalised label of a definition whose subtree starts at `from`, or null when it has no destination.
function definitionLabel(definition: SyntaxNode, from: number, source: LinkSource): string | null {
  const label = definition.getChild("LinkLabel");
  return label && definition.getChild("URL") ? referenceLabel(slice(source, from + label.from, from + label.to)) : null;
}

function subtreeLabels(tree: Tree, from: number, source: LinkSource): readonly string[] {
  const name = tree.type.name;
  // The document and the groups the parser balances its blocks into hold blocks too.
  const isGroup = tree.type.isAnonymous || tree.type.isTop;
  // Most blocks hold no definition and are passed over at once.
  if (!isGroup && name !== "LinkReference" && !containers.has(name)) return none;
  const known = labelsBySubtree.get(tree);
  if (known) return known;
  let out: string[] = [];
  const add = (definition: SyntaxNode) => {
    const label = definitionLabel(definition, from, source);
    if (label !== null) out.push(label);
  };
  if (name === "LinkReference") add(tree.topNode);
  else if (isGroup && tree.children.every((child) => child instanceof Tree)) {
    // Each label once, so that a label defined many times costs no more than one defined once.
    const seen = new Set<string>();
    tree.children.forEach((child, i) => {
      for (const label of subtreeLabels(child as Tree, from + tree.positions[i], source)) seen.add(label);
    });
    out = [...seen];
  } else visitDefinitions(tree.cursor(), add);
  const labels = out.length ? out : none;
  labelsBySubtree.set(tree, labels);
  return labels;
}

/// The normalised labels defined in a document, computed once per tree and mostly reused from the trees before it.
export function definedLabels(tree: Tree, source: LinkSource): ReadonlySet<string> {
  let labels = labelsByTree.get(tree);
  if (!labels) {
    labels = new Set(subtreeLabels(tree, 0, source));
    labelsByTree.set(tree, labels);
  }
  return labels;
}

/// Whether a `Link` node is a link: it has an inline destination, or the label it refers to is defined.
/// The labels may come as a function, asked only for a link without a destination.
export function isLink(node: SyntaxNode, source: LinkSource, labels: LinkLabels | (() => LinkLabels)): boolean {
  const marks = node.getChildren("LinkMark");
  if (marks.some((mark) => slice(source, mark.from, mark.to) === "(")) return true;
  const label = node.getChild("LinkLabel");
  const defined = typeof labels === "function" ? labels() : labels;
  if (label && label.to - label.from > 2) return defined.has(referenceLabel(slice(source, label.from, label.to)));
  // A shortcut or collapsed reference: the link text is its label.
  const open = marks[0];
  const close = marks.find((mark) => mark.from > node.from && slice(source, mark.from, mark.to) === "]");
  if (!open || !close) return false;
  return defined.has(referenceLabel(slice(source, open.to, close.from)));
}
