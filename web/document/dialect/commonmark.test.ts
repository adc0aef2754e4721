import { createRequire } from "node:module";
import type { SyntaxNode, Tree } from "@lezer/common";
import { GFM, parser } from "@lezer/markdown";
import { describe, expect, test } from "vitest";
import { dialectNodeNames, dialectParser } from "./dialect";

type Example = { markdown: string; html: string; number: number; section: string };

// The spec examples of the `commonmark-spec` package.
function loadExamples(): Example[] {
  const loaded = createRequire(import.meta.url)("commonmark-spec") as { tests: Record<string, unknown>[] };
  return loaded.tests.map((t) => ({
    markdown: String(t.markdown),
    html: String(t.html),
    number: Number(t.number ?? t.example),
    section: String(t.section ?? ""),
  }));
}

const examples = loadExamples();
const stock = parser.configure(GFM);

function structure(tree: Tree): string {
  const walk = (node: SyntaxNode): string =>
    `${node.name}[${node.from},${node.to}]` + (node.firstChild ? `(${children(node).map(walk).join(" ")})` : "");
  const children = (node: SyntaxNode) => {
    const out: SyntaxNode[] = [];
    for (let c = node.firstChild; c; c = c.nextSibling) out.push(c);
    return out;
  };
  return walk(tree.topNode);
}

// Examples whose text uses the dialect's own syntax, with the node that shows it.
const dialectExamples: Record<number, (typeof dialectNodeNames)[number]> = {};
// Examples with brackets inside a link's text, which the dialect reads as text: they hold as many links as CommonMark gives them.
const bracketExamples = [512, 528];

function linkCount(tree: Tree): number {
  let count = 0;
  tree.iterate({ enter: (node) => void (node.name === "Link" && count++) });
  return count;
}

describe("CommonMark examples", () => {
  test("parse as stock CommonMark with the GFM pieces, except the listed dialect examples", () => {
    const differing: number[] = [];
    expect(examples.length).toBeGreaterThan(600);
    for (const example of examples) {
      const ours = dialectParser.parse(example.markdown);
      if (structure(ours) === structure(stock.parse(example.markdown))) continue;
      differing.push(example.number);
      if (bracketExamples.includes(example.number)) {
        expect(linkCount(ours), `example ${example.number}`).toBe((example.html.match(/<a /g) ?? []).length);
        continue;
      }
      const node = dialectExamples[example.number];
      expect(node, `example ${example.number} (${example.section}) differs: ${JSON.stringify(example.markdown)}`).toBeDefined();
      expect(structure(ours)).toContain(`${node}[`);
    }
    expect(differing).toEqual([...Object.keys(dialectExamples).map(Number), ...bracketExamples].sort((a, b) => a - b));
  });
});
