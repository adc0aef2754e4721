import { ensureSyntaxTree } from "@codemirror/language";
import { EditorState } from "@codemirror/state";
import { Tree, TreeFragment } from "@lezer/common";
import { describe, expect, test } from "vitest";
import { dialectLanguage } from "./dialect";

const parser = () => dialectLanguage().language.parser;

// Every named node with its place, mounted HTML included: what a parse from nothing gives.
function nodes(tree: Tree): string[] {
  const out: string[] = [];
  tree.iterate({
    enter(node) {
      if (!node.type.isAnonymous) out.push(`${node.name}@${node.from}-${node.to}`);
    },
  });
  return out;
}

function edited(text: string, from: number, to: number, insert: string): [Tree, string] {
  const old = parser().parse(text);
  const next = text.slice(0, from) + insert + text.slice(to);
  const fragments = TreeFragment.applyChanges(TreeFragment.addTree(old), [
    { fromA: from, toA: to, fromB: from, toB: from + insert.length },
  ]);
  return [parser().parse(next, fragments), next];
}

const filler = Array.from(
  { length: 40 },
  (_, i) => `Paragraph ${i} with **bold** and [a link](https://example.org/${i}) ${"word ".repeat(20)}`,
).join("\n\n");
const around = (middle: string) => `${filler}\n\n${middle}\n\n${filler}`;

describe("a reparse at the grain of top-level blocks", () => {
  // [name, text, the edited stretch, its replacement]
  const cases: [string, string, string, string][] = [
    ["a word typed in a paragraph", around("Some text here."), "text", "texts"],
    ["an underline turns the paragraph above into a heading", around("Title\n\nBody"), "\n\nBody", "\n===\nBody"],
    ["an opened fence runs to the end", around("Before"), "Before", "```\nBefore"],
    ["a closed fence gives the text back", around("```\ncode\n\nPara"), "\n\nPara", "\n```\n\nPara"],
    ["a line joins the list above", around("- one\n- two\n\nAfter"), "\n\nAfter", "\n  After"],
    ["a blank line splits a list item from its text", around("- one\n  two"), "\n  two", "\n\n  two"],
    ["a delimiter row makes a table of a paragraph", around("Text\n| a | b |\n\nNext"), "| a | b |", "| a | b |\n|---|---|"],
    ["indented text after blank lines joins code above", around("    code\n\nText"), "\n\nText", "\n\n    Text"],
    ["a quote marker joins the quote above", around("> quoted\n\nPlain"), "\n\nPlain", "\n> Plain"],
    ["an HTML block opens", around("Text\n\nMore"), "Text", "<div>\nText"],
    ["a frontmatter opens at the start", `Title: x\n---\n\n${filler}`, "Title", "---\nTitle"],
    ["a frontmatter closes", `---\ntitle: x\n\n${filler}`, "title: x\n", "title: x\n---\n"],
    ["the last paragraph grows", `${filler}\n\nEnd`, "End", "End."],
    ["the first paragraph shrinks", `Start\n\n${filler}`, "Start", "S"],
    ["a nested list item ends a deep list", around("- a\n  - b\n    - c\n\nTail"), "\n\nTail", "\n  - Tail"],
    ["a whole block goes", around("Gone\n\nKept"), "Gone\n\n", ""],
  ];
  test.each(cases)("%s", (_name, text, stretch, insert) => {
    const from = text.indexOf(stretch);
    expect(from).toBeGreaterThanOrEqual(0);
    const [tree, next] = edited(text, from, from + stretch.length, insert);
    expect(nodes(tree)).toEqual(nodes(parser().parse(next)));
  });

  test("a run of edits anywhere, some parsed partway first, keeps the tree a parse from nothing gives", () => {
    const pieces = [
      "x",
      " ",
      "\n",
      "\n\n",
      "- ",
      "> ",
      "# ",
      "```",
      "    ",
      "|---|",
      "| a |",
      "***",
      "<div>",
      "[a]: /u",
      "---",
      "1. ",
      "*",
      "`",
    ];
    let seed = 7;
    const random = (n: number) => {
      seed = (seed + 0x6d2b79f5) | 0;
      let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
      t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
      return ((t ^ (t >>> 14)) >>> 0) % n;
    };
    let state = EditorState.create({ doc: around("Middle text\n\n- item\n\n> quote"), extensions: dialectLanguage() });
    ensureSyntaxTree(state, state.doc.length, 1e9);
    for (let step = 0; step < 300; step++) {
      const from = random(state.doc.length + 1);
      const to = random(3) === 0 ? Math.min(state.doc.length, from + random(40)) : from;
      state = state.update({ changes: { from, to, insert: random(4) === 0 ? "" : pieces[random(pieces.length)] } }).state;
      // Now and then the parse stops partway first, as it does at the end of the visible lines.
      if (random(3) === 0) ensureSyntaxTree(state, random(state.doc.length + 1), 1e9);
      const tree = ensureSyntaxTree(state, state.doc.length, 1e9)!;
      expect(nodes(tree), `step ${step}`).toEqual(nodes(parser().parse(state.doc.toString())));
    }
  });

  // The tree nodes a keystroke builds anew (those not taken from the tree before it): what the
  // parse reads and what everything walking the tree after it visits.
  function builtPerKey(paragraphs: number, where: "end" | "middle"): number {
    const text = Array.from({ length: paragraphs }, (_, i) => (i % 7 === 0 ? `## Part ${i}` : `Text ${i} with *marks* and \`code\`.`)).join(
      "\n\n",
    );
    let state = EditorState.create({ doc: text, extensions: dialectLanguage() });
    let tree = ensureSyntaxTree(state, state.doc.length, 1e9)!;
    let most = 0;
    for (const character of "typed") {
      const old = new Set<Tree>();
      const collect = (node: Tree) => {
        old.add(node);
        for (const child of node.children) if (child instanceof Tree) collect(child);
      };
      collect(tree);
      const at = where === "end" ? state.doc.length : state.doc.line(Math.floor(state.doc.lines / 2)).to;
      state = state.update({ changes: { from: at, insert: character } }).state;
      tree = ensureSyntaxTree(state, state.doc.length, 1e9)!;
      let built = 0;
      const count = (node: Tree) => {
        if (old.has(node)) return;
        built++;
        for (const child of node.children) if (child instanceof Tree) count(child);
      };
      count(tree);
      most = Math.max(most, built);
    }
    return most;
  }

  test.each(["end", "middle"] as const)("a key at the %s builds as many nodes in a text ten times as long", (where) => {
    const short = builtPerKey(2000, where);
    const long = builtPerKey(20000, where);
    expect(long).toBeLessThan(short * 1.5 + 10);
  });
});
