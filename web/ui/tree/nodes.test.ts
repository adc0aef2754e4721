import { describe, expect, it } from "vitest";
import { searchTree, treeOf, visibleIds } from "./nodes";
import { displaceSlot } from "./drag";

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

describe("displacing rows while a node is dragged", () => {
  // One, Two with its child Two a, Three; the node dragged is at depth 0.
  const rows = [
    { id: "One", depth: 0, ancestors: [] },
    { id: "Two", depth: 0, ancestors: [] },
    { id: "Two a", depth: 1, ancestors: ["Two"] },
    { id: "Three", depth: 0, ancestors: [] },
  ];
  const all = () => true;

  it.each([
    ["above the first row: before it", 0.2, 0, { id: "One", position: "before" }, 0],
    ["below Two a, no step: after Two", 3.5, 0, { id: "Two", position: "after" }, 0],
    ["below Two a, one step right: after Two a", 3.5, 1, { id: "Two a", position: "after" }, 1],
    ["below Two a, two steps right: Two a's child", 3.5, 2, { id: "Two a", position: "onto" }, 2],
    ["three steps stop at one deeper than the row before", 3.5, 3, { id: "Two a", position: "onto" }, 2],
    ["between Two and its child: no shallower than the child", 2.5, -2, { id: "Two", position: "onto" }, 1],
    ["at the end: after the last", 9, 0, { id: "Three", position: "after" }, 0],
  ] as const)("%s", (_name, down, steps, slot, depth) => {
    const placed = displaceSlot(rows, 0, down, steps, all);
    expect(placed.slot).toEqual(slot);
    expect(placed.gap.depth).toBe(depth);
  });

  it("offers no target where the owner refuses it, keeping the gap", () => {
    const placed = displaceSlot(rows, 0, 3.5, 2, (slot) => slot.position !== "onto");
    expect(placed).toEqual({ gap: { beforeId: "Three", depth: 2 }, slot: null });
  });
});
