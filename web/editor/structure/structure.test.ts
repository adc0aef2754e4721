import { parsedToEnd } from "../core/testing";
import { describe, expect, test } from "vitest";
import { EditorState, StateEffect } from "@codemirror/state";
import { markdownView } from "../core/facets";
import { ensureSyntaxTree } from "@codemirror/language";
import { dialectLanguage } from "../../document";
import { blockLineClasses, blockList, emptyParagraphLines, indexOfBlock, isSettingsLine, styleKey, wholeBlockList } from "./structure";

const stateOf = (doc: string) => {
  return parsedToEnd(EditorState.create({ doc, extensions: dialectLanguage() }));
};
const firstBlockKey = (doc: string) => {
  const state = stateOf(doc);
  const tree = ensureSyntaxTree(state, doc.length, Infinity)!;
  return styleKey(state.doc, tree.topNode.firstChild!);
};

describe("style keys", () => {
  test.each([
    ["Plain words.", "text"],
    ["![a](b.png)", "image"],
    ["![a](b.png) and text", "text"],
    ["## Title", "heading.2"],
    ["Title\n=====", "heading.1"],
    ["#", "text"],
    ["```\ncode\n```", "code.block"],
    ["    indented", "code.block"],
    ["> quoted", "quote"],
    ["1. one", "list.number"],
    ["- [ ] task", "list.task"],
    ["- item", "list.bullet"],
    ["| a | b |\n| - | - |\n| 1 | 2 |", "table"],
    ["---", null],
  ])("%j takes %j", (doc, key) => {
    expect(firstBlockKey(doc)).toBe(key);
  });
});

describe("block list", () => {
  const types = (doc: string) => blockList(stateOf(doc), 0, doc.length).map((b) => (b.level ? `${b.type}${b.level}` : b.type));
  test.each([
    ["# alone is text", "#\n\nNext", ["paragraph", "paragraph"]],
    ["a heading of only opening and closing marks is text", "## #\n\nNext", ["paragraph", "paragraph"]],
    ["a lone bare item is a paragraph", "- \n\nNext", ["paragraph", "paragraph"]],
    ["two bare items are items", "- \n- \n", ["listItem", "listItem"]],
    ["kinds of block", "## H\n\n> q\n\n---\n\n```\nx\n```\n\n<div>\n</div>", ["heading2", "quote", "rule", "code", "html"]],
  ])("%s", (_name, doc, expected) => {
    expect(types(doc)).toEqual(expected);
  });

  test("a settings comment belongs to the block below it and starts it", () => {
    const doc = "First.\n\n<!-- align:center -->\nCentred.";
    const list = blockList(stateOf(doc), 0, doc.length);
    expect(list.map((b) => [b.from, b.hasOwnLine ?? false])).toEqual([
      [0, false],
      [8, true],
    ]);
  });

  test("the whole list is cached per tree and found by position", () => {
    const state = stateOf("A\n\nB\n\nC");
    const list = wholeBlockList(state);
    expect(wholeBlockList(state)).toBe(list);
    expect([indexOfBlock(list, 0), indexOfBlock(list, 4), indexOfBlock(list, 99), indexOfBlock([], 3)]).toEqual([0, 1, 2, -1]);
  });

  test("the cached list follows the view: the Markdown view lists the frontmatter", () => {
    const state = stateOf("---\ntitle: T\n---\n\nText");
    const shown = state.update({ effects: StateEffect.appendConfig.of(markdownView.of(true)) }).state;
    expect(wholeBlockList(state).map((b) => b.type)).toEqual(["paragraph"]);
    expect(wholeBlockList(shown).map((b) => b.type)).toEqual(["frontmatter", "paragraph"]);
  });

  test("a complete list runs the parse to the end first", () => {
    const doc = Array.from({ length: 3000 }, (_, i) => `Paragraph ${i}.`).join("\n\n");
    const state = EditorState.create({ doc, extensions: dialectLanguage() });
    expect(wholeBlockList(state).length).toBeLessThan(3000);
    expect(wholeBlockList(state, { complete: true })).toHaveLength(3000);
  });
});

test("line classes name the block, its first and last lines and its neighbours", () => {
  const doc = "# Head\n\n- a\n- b\n\n1. c\n\n<!-- align:center -->\nText\nmore";
  const state = stateOf(doc);
  const classes = blockLineClasses(state.doc, blockList(state, 0, doc.length));
  expect(Object.fromEntries(classes)).toEqual({
    1: "cm-block cm-block--heading cm-block--level-1 cm-block-first cm-block-last cm-before--listItem",
    3: "cm-block cm-block--listItem cm-list--bullet cm-block-first cm-after--heading cm-block-last cm-before--listItem",
    4: "cm-block cm-block--listItem cm-list--bullet cm-block-first cm-after--listItem cm-block-last cm-before--otherList",
    6: "cm-block cm-block--listItem cm-list--number cm-block-first cm-after--otherList cm-block-last cm-before--paragraph",
    9: "cm-block cm-block--paragraph cm-block-first cm-after--listItem",
    10: "cm-block cm-block--paragraph cm-block-last",
  });
});

test.each([
  [1, false, 0],
  [2, false, 0],
  [3, false, 1],
  [4, false, 1],
  [5, false, 2],
  [2, true, 1],
  [1, true, 0],
])("a run of %i blank lines (at the start: %s) stands for %i empty paragraphs", (count, fromFirst, empties) => {
  const first = fromFirst ? 1 : 4;
  expect(emptyParagraphLines(first, first + count - 1, fromFirst)).toHaveLength(empties);
});

describe("settings lines", () => {
  test.each([
    ["a top-level block's", "Intro\n\n<!-- align:center -->\nText", 3, true],
    ["a picture's inside a quote", "> a\n> <!-- align:center -->\n> ![p](p.png)", 2, true],
    ["a comment above a paragraph in a quote is no picture's", "> a\n> <!-- align:center -->\n> text", 2, false],
    ["an ordinary line", "Intro\n\nText", 1, false],
  ])("%s", (_name, doc, line, expected) => {
    expect(isSettingsLine(stateOf(doc), line)).toBe(expected);
  });
});
