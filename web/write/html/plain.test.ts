import { describe, expect, it } from "vitest";
import parseBlocks from "../../document/blocks/blocks";
import { paragraphsOf, type FlatParagraph } from "./flat";
import { plainTextOf } from "./plain";

const plain = (markdown: string) => plainTextOf(parseBlocks(markdown, { images: true }).blocks);

describe("plain text", () => {
  it.each([
    ["headings and paragraphs keep their line breaks", "# Title\n\none  \ntwo", "Title\n\none\ntwo"],
    ["paragraphs of one list by a line feed, the next paragraph by a blank line", "- a\n- b\n\nafter", "• a\n• b\n\nafter"],
    ["numbers, depth as tabs, and nested lists in their numbering", "3. a\n4. b\n   - c\n     1. d", "3. a\n4. b\n\t• c\n\t\t1. d"],
    ["task boxes lead without a marker", "- [ ] open\n- [x] done", "☐ open\n☑ done"],
    ["an empty list item gives no line", "- a\n-\n- c", "• a\n• c"],
    ["code as its text", "```\nlet a;\n  b\n```", "let a;\n  b"],
    ["tables as tab-separated rows, line breaks in cells as one space", "| a | b |\n|---|---|\n| 1 <br> x | 2 |", "a\tb\n1 x\t2"],
    ["pictures, rules and empty paragraphs give nothing", "a\n\n![p](p.png)\n\n---\n\n\n\n\nb", "a\n\nb"],
    ["quotes as their text", "> q\n>\n> r", "q\n\nr"],
  ])("%s", (_, markdown, text) => {
    expect(plain(markdown)).toBe(text);
  });
});

describe("flat paragraphs", () => {
  const flat = (markdown: string) => paragraphsOf(parseBlocks(markdown, { images: true }));

  it("a nested ordered list in a bulleted list shares its numbering, one depth further", () => {
    const { paragraphs, lists } = flat("- a\n  1. b\n  2. c\n- d");
    const items = paragraphs as FlatParagraph[];
    expect(items.map((item) => [item.list?.id, item.list?.depth, item.list?.isOrdered, item.list?.number])).toEqual([
      [0, 0, false, 1],
      [0, 1, true, 1],
      [0, 1, true, 2],
      [0, 0, false, 2],
    ]);
    expect(lists).toEqual([{ kind: "list.bullet", levels: [false, true], tasks: [false, false], starts: [1, 1] }]);
    expect(items.map((item) => [item.isFirst, item.isLast])).toEqual([
      [true, false],
      [false, false],
      [false, false],
      [false, true],
    ]);
  });

  it("an empty list item is an empty paragraph with its numbering, and the first item opens its block", () => {
    const model = parseBlocks("- a\n-\n\n> q");
    const { paragraphs } = paragraphsOf(model);
    const [first, empty, quoted] = paragraphs as FlatParagraph[];
    expect(empty).toMatchObject({ type: "paragraph", runs: [], list: { id: 0, number: 2 } });
    expect(first.opens).toBe(model.blocks[0]);
    expect(quoted).toMatchObject({ quote: 1, role: "quote", list: null, opens: model.blocks[1] });
  });
});
