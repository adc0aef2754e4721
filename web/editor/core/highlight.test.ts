import { syntaxTree } from "@codemirror/language";
import { classHighlighter, highlightTree } from "@lezer/highlight";
import { beforeAll, describe, expect, test } from "vitest";
import { highlightVisible } from "./highlight";
import { createState } from "./setup";
import { countTreeSteps, parsedToEnd, steps } from "./testing";

const blocks = [
  "## Part **one**",
  "Text with *marks*, `code`, ~~gone~~ and [a link](https://example.org).",
  "- item *a*\n- item **b**\n\n  more of b",
  "> quoted *words*\n> more",
  "```\ncode *not marks*\n\n```",
  "| a | *b* |\n|---|---|\n| 1 | 2 |",
  "<!-- a comment -->",
];
const textOf = (count: number) => Array.from({ length: count }, (_, i) => blocks[i % blocks.length]).join("\n\n");
const marks = (walk: (put: (from: number, to: number, style: string) => void) => void) => {
  const out: string[] = [];
  walk((from, to, style) => out.push(`${from}-${to}:${style}`));
  return out;
};

describe("highlighting the visible stretch", () => {
  beforeAll(countTreeSteps);

  test.each(["text", "markdown"] as const)("in the %s view gives the whole tree's marks for the stretch", (view) => {
    const state = parsedToEnd(createState(textOf(300), { view }));
    const tree = syntaxTree(state);
    const length = state.doc.length;
    for (const [from, to] of [
      [0, 400],
      [length / 2 - 3, length / 2 + 500],
      [length - 700, length],
      [length, length],
    ]) {
      const ours = marks((put) => highlightVisible(tree, classHighlighter, from, to, put));
      expect(ours).toEqual(marks((put) => highlightTree(tree, classHighlighter, put, from, to)));
    }
  });

  test("at the end of a text ten times as long walks as much of the tree", () => {
    const walked = (count: number) => {
      const state = parsedToEnd(createState(textOf(count), { view: "text" }));
      const tree = syntaxTree(state);
      const length = state.doc.length;
      steps.count = 0;
      highlightVisible(tree, classHighlighter, length - 2000, length, () => undefined);
      return steps.count;
    };
    expect(walked(20000)).toBeLessThan(walked(2000) * 1.5 + 20);
  });
});
