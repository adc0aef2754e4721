import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it, vi } from "vitest";
import parseBlocks, { imagePaths, picturePaths, rowOf, type Block } from "./blocks";
import { dialectParser } from "../dialect/dialect";
import { noMarks as plain } from "../runs/runs";
import type { Marks, Run } from "../runs/types";

const t = (text: string, marks: Partial<Marks> = {}): Run => ({ ...plain, ...marks, text });
const types = (blocks: Block[]) => blocks.map((b) => (b.type === "list" ? `list:${b.kind}` : b.type));

const sample = [
  "---",
  "title: Report",
  "client: ACME",
  "---",
  "<!-- lumisoria v1",
  'page:{ header:{ content:"| {{title}} | | {{page.number}} |\\n|:--|:-:|--:|" first:"" } footer:{ content:"| ![logo](l.png) |\\n| --- |" } }',
  "-->",
  "",
  "# Title *one*",
  "",
  "<!-- align:center -->",
  "A **b** [c]{color:red} ![i](in.png) for {{client}}",
  "",
  '![pic](p.png "T")',
  "",
  "> quoted",
  "",
  "- [x] done",
  "- [ ] open",
  "",
  "1. one",
  "",
  "```js",
  "code",
  "```",
  "",
  "---",
  "",
  "| h | i |",
  "|:-:|--|",
  "| 1 | 2 |",
  "",
].join("\n");

describe("block model", () => {
  it("builds every block kind of a sample document", () => {
    const model = parseBlocks(sample, { images: true });
    expect(model.front).toEqual({ title: "Report", author: null, meta: { title: "Report", client: "ACME" } });
    const expected: Block[] = [
      { type: "heading", level: 1, runs: [t("Title "), t("one", { isItalic: true })], from: sample.indexOf("# Title") + 1 },
      {
        type: "paragraph",
        runs: [
          t("A "),
          t("b", { isBold: true }),
          t(" "),
          t("c", { color: "red" }),
          t(" "),
          { ...plain, text: "i", image: { path: "in.png", alt: "i", title: "" } },
          t(" for ACME"),
        ],
        from: sample.indexOf("A **b**"),
        settings: { align: "center" },
      },
      { type: "image", path: "p.png", alt: "pic", title: "T", from: sample.indexOf("![pic]") },
      { type: "quote", blocks: [{ type: "paragraph", runs: [t("quoted")], from: sample.indexOf("quoted") }] },
      {
        type: "list",
        isOrdered: false,
        start: 1,
        kind: "task",
        items: [
          { task: true, blocks: [{ type: "paragraph", runs: [t("done")], from: sample.indexOf("] done") + 1 }] },
          { task: false, blocks: [{ type: "paragraph", runs: [t("open")], from: sample.indexOf("] open") + 1 }] },
        ],
      },
      {
        type: "list",
        isOrdered: true,
        start: 1,
        kind: "number",
        items: [{ task: null, blocks: [{ type: "paragraph", runs: [t("one")], from: sample.indexOf("1. one") + 3 }] }],
      },
      { type: "code", text: "code", from: sample.indexOf("code\n"), start: sample.indexOf("```js") },
      { type: "rule" },
      {
        type: "table",
        align: ["center", null],
        rows: [
          [[t("h")], [t("i")]],
          [[t("1")], [t("2")]],
        ],
        froms: [
          [sample.indexOf("h |"), sample.indexOf("i |")],
          [sample.indexOf("1 |"), sample.indexOf("2 |")],
        ],
        dashes: [1, 2],
      },
    ];
    expect(model.blocks).toEqual(expected);
    expect(model.running).toEqual({
      header: { cells: [[t("{{title}}")], [], [t("{{page.number}}")]], align: ["left", "center", "right"], dashes: [2, 1, 2] },
      footer: { cells: [[{ ...plain, text: "logo", image: { path: "l.png", alt: "logo", title: "" } }]], align: [null], dashes: [3] },
      first: { header: null, footer: null },
    });
    expect(imagePaths(model)).toEqual(["in.png", "p.png", "l.png"]);
  });

  it.each([
    ["a\n\n\n\nb", ["paragraph", "empty", "paragraph"]],
    ["a\n\n\nb", ["paragraph", "paragraph"]],
    ["a\n\n\n\n\n\nb", ["paragraph", "empty", "empty", "paragraph"]],
    ["\n\na", ["empty", "paragraph"]],
    ["a\n\n\n\n", ["paragraph"]],
    ["- a\n- [ ] b", ["list:bullet", "list:task"]],
    ["- a\n\n\n\n- b", ["list:bullet"]],
  ])("blocks of %j", (text, expected) => {
    expect(types(parseBlocks(text).blocks)).toEqual(expected);
  });

  it("places empty blocks and list splits", () => {
    expect(parseBlocks("\n\na").blocks[0]).toEqual({ type: "empty", from: 0 });
    expect(parseBlocks("a\n\n\n\nb").blocks[1]).toEqual({ type: "empty", from: 4 });
    const nested = parseBlocks("- x\n  - a\n  - [ ] b").blocks[0];
    expect(nested.type === "list" && nested.items[0].blocks[1]).toMatchObject({
      type: "list",
      kind: null,
      items: [{ task: null }, { task: false }],
    });
    const ordered = parseBlocks("7. a\n8. [x] b\n9. [ ] c").blocks;
    expect(ordered.map((b) => b.type === "list" && [b.kind, b.start])).toEqual([
      ["number", 7],
      ["task", 8],
    ]);
    const spaced = parseBlocks("- a\n\n\n\n- b").blocks[0];
    expect(spaced.type === "list" && spaced.items[0].blocks.map((b) => b.type)).toEqual(["paragraph", "empty"]);
  });

  it("reads tables", () => {
    const headerless = parseBlocks("|---|:---:|--:|\n| a | b | c |").blocks[0];
    expect(headerless).toMatchObject({
      type: "table",
      hasHeader: false,
      dashes: [3, 3, 2],
      align: [null, "center", "right"],
      rows: [[[t("a")], [t("b")], [t("c")]]],
    });
    const ragged = parseBlocks("| a |\n|-|\n| b || d | e |").blocks[0];
    expect(ragged).toMatchObject({
      dashes: [1, 1, 1, 1],
      rows: [
        [[t("a")], [], [], []],
        [[t("b")], [], [t("d")], [t("e")]],
      ],
    });
    const looks = parseBlocks("x\n\n<!-- column:{ 2:{ color:red } } -->\n| a | b |\n|--|--|\n| c | d |").blocks[1];
    expect(looks.type === "table" && looks.looks).toEqual([
      [null, { color: "red" }],
      [null, { color: "red" }],
    ]);
  });

  it("keeps pictures in list items and de-indents code", () => {
    const item = parseBlocks("- ![a](p.png)", { images: true }).blocks[0];
    expect(item.type === "list" && item.items[0].blocks[0].type).toBe("paragraph");
    expect(parseBlocks("> ```\n> x\n>   y\n> ```").blocks[0]).toMatchObject({ blocks: [{ type: "code", text: "x\n  y" }] });
    expect(parseBlocks("- a\n\n      code\n      more").blocks[0]).toMatchObject({
      items: [{ blocks: [{}, { type: "code", text: "code\nmore" }] }],
    });
    expect(parseBlocks("<div>\n*x*\n</div>").blocks[0]).toEqual({
      type: "paragraph",
      runs: [t("<div>"), { isBreak: true }, t("*x*"), { isBreak: true }, t("</div>")],
      from: 0,
    });
  });

  it.each([
    ["indented code keeps its inner indent", "    code\n      more", "code\n  more"],
    ["a tab indents to its tab stop", "\tcode\n\t  more\n\t\tdeeper", "code\n  more\n\tdeeper"],
    ["in a list item", "- a\n\n      code\n        more", "code\n  more"],
    ["a tab a list item takes in part", "- foo\n\n\t\tbar", "  bar"],
    ["on the line of its list marker", "1.      code\n\n   p\n\n       more", " code"],
    ["in a quote", ">     code\n>       more", "code\n  more"],
    ["fenced in a list item", "- a\n\n  ```\n  x\n    y\n  ```", "x\n  y"],
    ["unclosed fence", "```\nx\n", "x"],
    ["CR LF fenced", "```\r\ncode\r\nx\r\n```\r\n", "code\nx"],
    ["CR LF indented", "    a\r\n      b\r\n", "a\n  b"],
  ])("code text: %s", (_name, text, code) => {
    const find = (blocks: Block[]): Block | undefined =>
      blocks
        .map((b) =>
          b.type === "code"
            ? b
            : b.type === "quote"
              ? find(b.blocks)
              : b.type === "list"
                ? find(b.items.flatMap((i) => i.blocks))
                : undefined,
        )
        .find(Boolean);
    expect(find(parseBlocks(text).blocks)).toMatchObject({ type: "code", text: code });
  });

  it("reads CR LF text as its LF form, with offsets into the text as given", () => {
    const text = "# T\r\n\r\n| a | b |\r\n|---|---|\r\n| c | d |\r\n\r\n    x\r\n";
    const { blocks } = parseBlocks(text);
    expect(blocks).toEqual([
      { type: "heading", level: 1, runs: [t("T")], from: 1 },
      {
        type: "table",
        align: [null, null],
        rows: [
          [[t("a")], [t("b")]],
          [[t("c")], [t("d")]],
        ],
        dashes: [3, 3],
        froms: [
          [text.indexOf("a |"), text.indexOf("b |")],
          [text.indexOf("c |"), text.indexOf("d |")],
        ],
      },
      { type: "code", text: "x", from: text.indexOf("x"), start: text.indexOf("x") },
    ]);
  });

  it("applies picture variants and fills titles from the first heading", () => {
    const themes = { separate: true, light: "*", dark: "*.dark" };
    const model = parseBlocks("# Doc\n\n![a](pic.png)\n\n{{title}} {{page.count}}", { images: true, imageThemes: themes, withDark: true });
    expect(model.blocks[1]).toMatchObject({ type: "image", path: "pic.png", darkPath: "pic.dark.png" });
    expect(model.blocks[2]).toMatchObject({ runs: [t("Doc {{page.count}}")] });
    expect(imagePaths(model)).toEqual(["pic.png", "pic.dark.png"]);
    expect(imagePaths(parseBlocks("![a](x.png) ![b](x.png)", { images: true }))).toEqual(["x.png"]);
  });

  it("reads running rows", () => {
    expect(rowOf("| a | b |\n|:--|--:|")).toEqual({ cells: [[t("a")], [t("b")]], align: ["left", "right"], dashes: [2, 2] });
    expect(rowOf("no table")).toBeNull();
    expect(parseBlocks("text").running).toEqual({ header: null, footer: null, first: null });
  });

  it("finds the running rows behind a frontmatter longer than the editor ever looks", () => {
    const fields = Array.from({ length: 400 }, (_, i) => `field${i}: value ${i}`).join("\n");
    const text = `---\n${fields}\n---\n<!-- lumisoria v1 page:{ footer:{ content:"| {{page.number}} |\\n| --- |" } } -->\n\nText`;
    expect(parseBlocks(text).running.footer).toEqual({ cells: [[t("{{page.number}}")]], align: [null], dashes: [3] });
  });
});

// The CommonMark examples package is not installed here, so a local set of samples covers each construct.
const samples = [
  "",
  "\n\n\n",
  "# a #\n##\n###### six",
  "Setext\n===",
  "> > nested\n> lazy\ncontinued",
  "- a\n  - b\n    1. c\n\n  d",
  "1) x\n2) y",
  "```\nunclosed",
  "~~~ info\n~~~",
  "    indented\n\n\n    code",
  "***\n- - -",
  "<!-- comment -->\n\n<div>\nx\n</div>",
  "[ref]: /url \"title\"\n\n[ref] ![img][ref] [x](<a b> 't')",
  "*a **b** c* ~~d~~ `e` <b@c.de> https://x.y",
  "| a |\n|---|\n| `|` |",
  "&#1114112; &#X41; &unknown; \\\\",
  "a  \n  b\\\n",
  "- [x]\n- [ ]",
  "[t]{color:#123456 background:{ color:blue }}",
  "[broken]{nope",
  "![alt](<>)",
  "> - [x] in quote\n>   ```\n>   code\n>   ```",
  "\t- tab\n\t\tcode",
];

describe("robustness", () => {
  const fixtures = join(__dirname, "..", "dialect", "fixtures");
  const files = readdirSync(fixtures).filter((name) => name.endsWith(".md"));
  it.each([...samples.map((s, i) => [`sample ${i}`, s]), ...files.map((name) => [name, readFileSync(join(fixtures, name), "utf8")])])(
    "%s builds",
    (_name, text) => {
      expect(() => parseBlocks(text, { images: true, imageThemes: { separate: true } })).not.toThrow();
      expect(() => parseBlocks(text)).not.toThrow();
    },
  );
});

describe("picture paths without the whole parse", () => {
  const fixtures = join(__dirname, "..", "dialect", "fixtures");
  const files = readdirSync(fixtures).filter((name) => name.endsWith(".md"));
  // Running rows a settings line gives as JSON strings may spell "![" with escapes.
  const line = (page: string) => `<!-- lumisoria v1\npage:{ ${page} }\n-->\n\n`;
  const escaped = String.raw`"| \u0021[logo](l.png) | {{page.number}} |\n|---|---|"`;
  const cases: [string, string][] = [
    ["no pictures", "# Title\n\nPlain text with [a link](x.png) and ! [ apart.\n"],
    ["inline, list, quote, table", "a ![i](in.png)\n\n- ![l](li.png)\n\n> ![q](q.png)\n\n| ![c](c.png) |\n|---|\n"],
    ["reference and escaped", "[r]: ref.png\n\n![a][r] \\![not](n.png) `![code](c.png)`\n"],
    ["CR LF body", "one\r\n\r\n![a](crlf.png)\r\ntwo\r\n"],
    ["escaped header", line(`header:{ content:${escaped} }`) + "Body text.\n"],
    ["escaped first footer", line(`footer:{ first:${escaped} content:"| x |\\n|-|" }`) + "Body text.\n"],
    ["escaped header, CR LF", (line(`header:{ content:${escaped} }`) + "Body\n\ntext.\n").replace(/\n/g, "\r\n")],
    ["header after frontmatter", "---\ntitle: T\n---\n" + line(`header:{ content:${escaped} }`) + "{{title}}\n"],
    ["plain header and body picture", line(`header:{ content:"| {{title}} |\\n|-|" }`) + "![b](b.png)\n"],
  ];
  const all = [...cases, ...samples.map((text, i): [string, string] => [`sample ${i}`, text])];
  all.push(...files.map((name): [string, string] => [name, readFileSync(join(fixtures, name), "utf8")]));

  it.each(all)("%s: the same paths as the full parse", (_name, text) => {
    expect(picturePaths(text)).toEqual(imagePaths(parseBlocks(text)));
  });

  it("finds escaped running pictures", () => {
    expect(picturePaths(line(`header:{ content:${escaped} }`) + "Body.\n")).toEqual(["l.png"]);
  });

  it("parses only the running rows of a text without a picture mark", () => {
    const parse = vi.spyOn(dialectParser, "parse");
    try {
      const body = Array.from({ length: 200 }, (_, at) => `Paragraph ${at} with [a link](x${at}.png).`).join("\n\n");
      expect(picturePaths(line(`header:{ content:${escaped} }`) + body)).toEqual(["l.png"]);
      expect(parse.mock.calls.map(([input]) => input)).toEqual(["| ![logo](l.png) | {{page.number}} |\n|---|---|"]);
      parse.mockClear();
      expect(picturePaths(body)).toEqual([]);
      expect(parse).not.toHaveBeenCalled();
    } finally {
      parse.mockRestore();
    }
  });
});
