import { describe, expect, it } from "vitest";
import { searchTree, treeOf, visibleIds } from "./nodes";

const tree = treeOf([
  { id: "Café", title: "Café", level: 1 },
  { id: "Menu", title: "Menu", level: 2 },
  { id: "Crème brûlée", title: "Crème brûlée", level: 3 },
  { id: "Tea", title: "Tea", level: 2 },
  { id: "Bar", title: "Bar", level: 1 },
]);

const ids = (nodes: ReturnType<typeof treeOf>) => visibleIds(nodes, {});

describe("the outline's tree and its search", () => {
  it("nests deeper entries under the one before", () => {
    expect(tree.map((node) => [node.id, node.children.map((child) => child.id)])).toEqual([
      ["Café", ["Menu", "Tea"]],
      ["Bar", []],
    ]);
    expect(visibleIds(tree, { Menu: true })).toEqual(["Café", "Menu", "Tea", "Bar"]);
  });

  it.each([
    ["a word without accents finds it with accents, in any case", "CREME", ["Café", "Menu", "Crème brûlée"]],
    ["a matching node keeps all its children", "cafe", ["Café", "Menu", "Crème brûlée", "Tea"]],
    ["every word must occur", "brulee creme", ["Café", "Menu", "Crème brûlée"]],
    ["nothing matches", "wine", []],
    ["a blank query shows all", "  ", ["Café", "Menu", "Crème brûlée", "Tea", "Bar"]],
  ])("%s", (_name, query, shown) => {
    expect(ids(searchTree(tree, query))).toEqual(shown);
  });
});
