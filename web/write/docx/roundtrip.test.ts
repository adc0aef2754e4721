// @vitest-environment happy-dom
// Exported, then read back by our own DOCX importer: which constructs come back as they were
// written, which come back changed, and which the importer reports as lost.
import { describe, expect, it } from "vitest";
import { importDocument } from "../../read/dispatch";
import { useXmlDom } from "../../read/testDocx";
import { pngOf } from "../../pictures";
import { docxOf } from "./testExport";

await useXmlDom();

const png = pngOf({ width: 40, height: 20, channels: 3, data: new Uint8Array(40 * 20 * 3).fill(120) });

async function roundTrip(text: string) {
  const imported = await importDocument(await docxOf(text, { "assets/p.png": png }), "test.docx");
  return { text: imported.text, lost: imported.lost };
}

describe("constructs that come back as they were written", () => {
  it.each([
    ["headings of every level", "# One\n\n## Two\n\n### Three\n\n#### Four\n\n##### Five\n\n###### Six\n"],
    ["bold, italic, strike-through and inline code", "A **bold** and *italic* and ~~gone~~ and `code` word.\n"],
    ["underline", "An <u>underlined</u> word.\n"],
    ["a link", "A [link](https://example.org/page) here.\n"],
    ["a colour span", "A [red]{color:red} word.\n"],
    ["a line break", "Line one\nline two\n"],
    ["an ordered list", "1. one\n2. two\n"],
    ["an ordered list from another start", "3. three\n4. four\n"],
    ["a nested list", "- a\n- b\n  - c\n    - d\n"],
    ["an ordered list inside a bulleted one", "- a\n  1. one\n  2. two\n- b\n"],
    ["a task list", "- [ ] open\n- [x] done\n"],
    ["a quote", "> Quoted words.\n"],
    ["a code block", "```\nlet a = 1;\n  indented();\n```\n"],
    ["a rule", "Above.\n\n---\n\nBelow.\n"],
    ["a picture", "![A chart](assets/image.png)\n"],
    ["a picture with a title", '![A chart](assets/image.png "Sales")\n'],
    ["a picture of its own width", "<!-- width:25 -->\n![A chart](assets/image.png)\n"],
    ["an inline picture", "Look ![icon](assets/image.png) here.\n"],
    ["a picture in a list item", "- ![A chart](assets/image.png)\n"],
    ["markup characters in the text", 'A & B < C > D "quoted".\n'],
    ["Japanese text", "# 拝啓\n\n日本語の手紙です。\n"],
  ])("%s", async (_, text) => {
    const written = text.replaceAll("assets/image.png", "assets/p.png");
    expect(await roundTrip(written)).toEqual({ text, lost: [] });
  });

  it("a table with its column alignment, its dash counts aside", async () => {
    expect(await roundTrip("| Name | Count |\n|:--|--:|\n| April | 12 |\n")).toEqual({
      text: "| Name | Count |\n| :--- | ---: |\n| April | 12 |\n",
      lost: [],
    });
  });
});

describe("constructs the importer reports as lost", () => {
  it.each([
    ["an own alignment", "<!-- align:center -->\nCentred.\n", "Centred.\n", ["alignment"]],
    [
      "a running header",
      '<!-- lumisoria v1 page:{ header:{ content:"| {{page.number}} |\\n|---|" } } -->\nText.\n',
      "Text.\n",
      ["running"],
    ],
    // The caption's text box is a drawing without a picture; the caption itself comes back as the title.
    [
      "a wrapped picture with a caption",
      '<!-- align:right wrap:text width:100 -->\n![A chart](assets/p.png "Sales")\n\nText.\n',
      '<!-- align:right wrap:text width:100 -->\n![A chart](assets/image.png "Sales")\n\nText.\n',
      ["images"],
    ],
  ])("%s", async (_, text, back, lost) => {
    expect(await roundTrip(text)).toEqual({ text: back, lost });
  });
});

describe("constructs that come back changed without a report", () => {
  it.each([
    ["a nested quote, flattened", "> a\n>\n> > b\n", "> a\n> \n> b\n"],
    ["a second paragraph of a list item, moved out of the list", "- item\n\n  more text\n", "- item\n\nmore text\n"],
    ["a code block in a list item, moved out of the list", "- a\n\n  ```\n  code\n  ```\n", "- a\n\n```\ncode\n```\n"],
    ["a tab, read as a blank", "Tab\there\n", "Tab here\n"],
    ["frontmatter, which the document does not hold", "---\ntitle: T\n---\n\nBody.\n", "Body.\n"],
    ["a link to a script, written as plain text", "[click](javascript:alert(1))\n", "click\n"],
  ])("%s", async (_, text, back) => {
    expect(await roundTrip(text)).toEqual({ text: back, lost: [] });
  });
});
