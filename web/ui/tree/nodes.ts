// The outline's tree of nodes, built from its flat list of sections, and the search that prunes it.

/// A node of the tree.
export type TreeNode = { id: string; label: string; level: number; children: TreeNode[] };

/// The tree of a flat list of levelled entries: each entry holds the deeper ones after it.
export function treeOf(entries: readonly { id: string; title: string; level: number }[]): TreeNode[] {
  const roots: TreeNode[] = [];
  const chain: TreeNode[] = [];
  for (const entry of entries) {
    const node: TreeNode = { id: entry.id, label: entry.title, level: entry.level, children: [] };
    while (chain.length && chain[chain.length - 1].level >= entry.level) chain.pop();
    (chain.length ? chain[chain.length - 1].children : roots).push(node);
    chain.push(node);
  }
  return roots;
}

/// A text without accents, in lower case.
export function normalised(text: string): string {
  return text
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .normalize("NFC")
    .toLowerCase();
}

/// The tree a search shows: matching nodes with all their children, and other nodes only for
/// their matching descendants.
export function searchTree(nodes: readonly TreeNode[], query: string): TreeNode[] {
  const words = normalised(query).split(/\s+/).filter(Boolean);
  if (words.length === 0) return [...nodes];
  const matches = (node: TreeNode) => {
    const label = normalised(node.label);
    return words.every((word) => label.includes(word));
  };
  const prune = (list: readonly TreeNode[]): TreeNode[] =>
    list.flatMap((node) => {
      if (matches(node)) return [node];
      const children = prune(node.children);
      return children.length ? [{ ...node, children }] : [];
    });
  return prune(nodes);
}

/// The ids of the visible nodes in order, folded nodes' children left out.
export function visibleIds(nodes: readonly TreeNode[], closed: Readonly<Record<string, boolean>>): string[] {
  return nodes.flatMap((node) => [node.id, ...(closed[node.id] ? [] : visibleIds(node.children, closed))]);
}
