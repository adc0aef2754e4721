import { TreeFragment, type Tree } from "@lezer/common";
import { describe, expect, test } from "vitest";
import { dialectParser } from "./dialect/dialect";
import { definedLabels } from "./links";

// Edits a text as the editor does, the parser reusing what the edit left alone.
function editor(text: string) {
  let tree: Tree = dialectParser.parse(text);
  let fragments = TreeFragment.addTree(tree);
  return {
    get text() {
      return text;
    },
    get labels() {
      return [...definedLabels(tree, text)].sort();
    },
    replace(from: number, to: number, insert: string) {
      text = text.slice(0, from) + insert + text.slice(to);
      fragments = TreeFragment.applyChanges(fragments, [{ fromA: from, toA: to, fromB: from, toB: from + insert.length }]);
      tree = dialectParser.parse(text, fragments);
      fragments = TreeFragment.addTree(tree, fragments);
      expect(this.labels).toEqual([...definedLabels(dialectParser.parse(text), text)].sort());
    },
  };
}

describe("defined labels", () => {
  test("follow edits that add, change and remove definitions in a large document", () => {
    const block = "Some [text] and [more][x].\n\n- item\n\n  [In List]: /l\n\n> [quoted]: /q\n\n";
    const text = block.repeat(2000) + "[X]: /x\n";
    const doc = editor(text);
    expect(doc.labels).toEqual(["in list", "quoted", "x"]);
    const middle = block.length * 1000;
    doc.replace(middle, middle, "[New  One]: /n\n\n");
    expect(doc.labels).toContain("new one");
    doc.replace(middle + 1, middle + 4, "Old");
    expect(doc.labels).toContain("old one");
    expect(doc.labels).not.toContain("new one");
    const last = doc.text.lastIndexOf("[X]: /x");
    doc.replace(last, last + 7, "");
    expect(doc.labels).not.toContain("x");
  });
});
