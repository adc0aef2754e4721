import { describe, expect, test } from "vitest";
import { EditorState } from "@codemirror/state";
import { dialectLanguage } from "../../document";
import { contentIndent, renumberOrderedLists, shiftHeadingLevel, type ChangedRange } from "./structureRules";

const renumbered = (doc: string, changed: ChangedRange | null = null) => {
  const state = EditorState.create({ doc, extensions: dialectLanguage() });
  return state.update({ changes: renumberOrderedLists(state, 0, doc.length, changed) }).state.doc.toString();
};

describe("renumbering ordered lists", () => {
  test.each([
    ["a top-level list counts on from its smallest number", "3. a\n5. b\n9. c", "3. a\n4. b\n5. c"],
    ["a list of one number is left alone", "1. a\n1. b\n1. c", "1. a\n1. b\n1. c"],
    ["a nested list starts at 1", "1. a\n   4. x\n   7. y\n2. b", "1. a\n   1. x\n   2. y\n2. b"],
    ["delimiters are kept", "2) a\n7) b", "2) a\n3) b"],
    ["bullet lists are left alone", "- a\n- b", "- a\n- b"],
    ["after deleting the first of 3., 4., 5. the rest keep their numbers", "4. b\n5. c", "4. b\n5. c"],
    ["after deleting the middle of 3., 4., 5. the rest close up", "3. a\n5. c", "3. a\n4. c"],
  ])("%s", (_name, doc, expected) => {
    expect(renumbered(doc)).toBe(expected);
  });

  test("a new item in a same-number list takes the list's number", () => {
    const doc = "1. a\n1. b\n7. new\n1. c";
    const at = doc.indexOf("7.");
    expect(renumbered(doc, { from: at, to: at + 6, wasSame: true })).toBe("1. a\n1. b\n1. new\n1. c");
  });
});

test.each([
  ["## Title", 2, 1, "### Title"],
  ["   # Title #", 1, -1, "   # Title #"],
  ["###### Deep", 6, 1, "###### Deep"],
  ["Two\nlines\n---", 2, -1, "# Two lines"],
  ["Two\n  lines  \n===", 1, 1, "## Two lines"],
  ["<!-- align:center -->\n## T", 2, 1, "<!-- align:center -->\n### T"],
  ["Plain", 0, 1, "Plain"],
  ["## T", 2, 0, "## T"],
])("shifting %j at level %i by %i gives %j", (text, level, delta, expected) => {
  expect(shiftHeadingLevel(text, level, delta)).toBe(expected);
});

test.each([
  ["- item", 2],
  ["-   item", 4],
  ["  10. item", 6],
  ["-", 2],
  ["plain", 0],
])("the content indent of %j is %i", (text, indent) => {
  expect(contentIndent(text)).toBe(indent);
});
