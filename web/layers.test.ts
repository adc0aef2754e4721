import { describe, expect, it } from "vitest";
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";

// The page's folders from the framework up to the root: a module may import its own folder and
// the folders below it, never one above or beside it.
const layers: readonly (readonly string[])[] = [
  ["lib"],
  ["words"],
  ["platform"],
  ["document"],
  ["fonts"],
  ["pictures"],
  ["page"],
  ["read"],
  ["write"],
  ["layout"],
  ["settings"],
  ["window"],
  ["commands"],
  ["editor"],
  ["files"],
  ["ui"],
  ["app"],
];

const web = dirname(fileURLToPath(import.meta.url));
const specifier = /(?:\bfrom\s*|\bimport\s*\(\s*|\bimport\s+|vi\.mock\(\s*)["'](\.{1,2}\/[^"'?]*)/g;

function modulesIn(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return modulesIn(path);
    return /\.(ts|svelte|mjs)$/.test(name) ? [path] : [];
  });
}

function resolveImport(from: string, spec: string): string | null {
  const base = resolve(dirname(from), spec);
  for (const path of [base, base + ".ts", base + ".svelte", join(base, "index.ts")]) {
    if (existsSync(path) && statSync(path).isFile()) return path;
  }
  return null;
}

/// Every module of the page with the modules of the page it imports, as paths below `web/`.
function importGraph(): Map<string, string[]> {
  const graph = new Map<string, string[]>();
  for (const file of modulesIn(web)) {
    const text = readFileSync(file, "utf8");
    const targets = [...text.matchAll(specifier)].map((match) => {
      const target = resolveImport(file, match[1]);
      if (!target) throw new Error(`${relative(web, file)} imports ${match[1]}, which is not there`);
      return relative(web, target);
    });
    graph.set(relative(web, file), targets);
  }
  return graph;
}

function folderOf(module: string): string {
  const parts = module.split("/");
  return parts.length > 1 ? parts[0] : ".";
}

function layerOf(folder: string): number {
  return layers.findIndex((layer) => layer.includes(folder));
}

/// The import circles of a graph, each as the modules on it (Tarjan's strongly connected parts).
function circlesOf(graph: Map<string, string[]>): string[][] {
  const index = new Map<string, number>();
  const low = new Map<string, number>();
  const stack: string[] = [];
  const onStack = new Set<string>();
  const circles: string[][] = [];
  const visit = (node: string) => {
    index.set(node, index.size);
    low.set(node, index.get(node)!);
    stack.push(node);
    onStack.add(node);
    for (const next of graph.get(node) ?? []) {
      if (!index.has(next)) {
        visit(next);
        low.set(node, Math.min(low.get(node)!, low.get(next)!));
      } else if (onStack.has(next)) low.set(node, Math.min(low.get(node)!, index.get(next)!));
    }
    if (low.get(node) !== index.get(node)) return;
    const part: string[] = [];
    let member: string;
    do {
      member = stack.pop()!;
      onStack.delete(member);
      part.push(member);
    } while (member !== node);
    if (part.length > 1 || (graph.get(node) ?? []).includes(node)) circles.push(part.sort());
  };
  for (const node of graph.keys()) if (!index.has(node)) visit(node);
  return circles;
}

describe("the page's layers", () => {
  const graph = importGraph();

  it("place every folder", () => {
    const folders = new Set([...graph.keys()].map(folderOf).filter((folder) => folder !== "."));
    expect([...folders].filter((folder) => layerOf(folder) < 0)).toEqual([]);
  });

  it("import only downwards", () => {
    const upwards: string[] = [];
    for (const [module, targets] of graph) {
      const from = folderOf(module);
      if (from === ".") continue;
      for (const target of targets) {
        const to = folderOf(target);
        if (to !== from && layerOf(to) >= layerOf(from)) upwards.push(`${module} -> ${target}`);
      }
    }
    expect(upwards).toEqual([]);
  });

  it("hold no import circles", () => {
    expect(circlesOf(graph)).toEqual([]);
  });

  it("find a circle and a missing module", () => {
    const circles = circlesOf(
      new Map([
        ["a.ts", ["b.ts"]],
        ["b.ts", ["c.ts"]],
        ["c.ts", ["a.ts"]],
        ["d.ts", ["a.ts", "d.ts"]],
      ]),
    );
    expect(circles).toEqual([["a.ts", "b.ts", "c.ts"], ["d.ts"]]);
  });
});
