import { EditorState } from "@codemirror/state";
import type { SyntaxNode, Tree } from "@lezer/common";
import { describe, expect, test } from "vitest";
import {
  completeTree,
  dialectLanguage,
  dialectNodeNames,
  dialectParser,
  editorOnlyNodeNames,
  isMarkOnlyLine,
  isTableDelimiterRow,
  markdownNodeNames,
  writeSpan,
} from "./dialect";
import { listNestingLimit } from "./syntax";

const marks = new Set([
  "TableDelimiter",
  "QuoteMark",
  "ListMark",
  "HeaderMark",
  "EmphasisMark",
  "LinkMark",
  "CodeMark",
  "SpanMark",
  "UnderlineMark",
  "StrikethroughMark",
  "SubscriptMark",
  "SuperscriptMark",
]);

// A compact tree without mark nodes: Name(child child).
function shape(tree: Tree): string {
  const walk = (node: SyntaxNode): string[] => {
    const out: string[] = [];
    for (let child = node.firstChild; child; child = child.nextSibling) {
      if (marks.has(child.name)) continue;
      const inner = walk(child);
      out.push(inner.length ? `${child.name}(${inner.join(" ")})` : child.name);
    }
    return out;
  };
  return walk(tree.topNode).join(" ");
}

const editorParser = () => dialectLanguage().language.parser;
const editorShape = (text: string) => shape(editorParser().parse(text));
const modelShape = (text: string) => shape(dialectParser.parse(text));

describe("frontmatter", () => {
  test.each([
    ["closed block", "---\ntitle: x\n---\nHello", "Frontmatter Paragraph"],
    ["unclosed block runs to the end", "---\ntitle: x\n\n# Not a heading", "Frontmatter"],
    ["closed by dots", "---\ntitle: x\n...\nHello", "Frontmatter Paragraph"],
    ["blank line after the dashes is a rule", "---\n\ntitle: x", "HorizontalRule Paragraph"],
    ["list item after the dashes is a rule", "---\n- a: b", "HorizontalRule BulletList(ListItem(Paragraph))"],
    ["key without colon is a setext heading", "---\nFoo\n---", "HorizontalRule SetextHeading2"],
    ["only at the start of the text", "Hello\n\n---\ntitle: x\n---", "Paragraph HorizontalRule SetextHeading2"],
  ])("%s", (_, text, expected) => {
    expect(modelShape(text)).toBe(expected);
  });

  test("the node spans from 0 to the end of the closing line", () => {
    const node = dialectParser.parse("---\na: b\n---  \nrest").topNode.firstChild!;
    expect([node.name, node.from, node.to]).toEqual(["Frontmatter", 0, 14]);
  });
});

describe("tables", () => {
  const row2 = "Table(TableHeader(TableCell TableCell) TableRow(TableCell TableCell))";
  test.each([
    ["header-less table", "|---|---|\n| a | b |", "Table(TableRow(TableCell TableCell))"],
    ["a delimiter row alone is no table", "|---|---|", "Paragraph"],
    [
      "unequal header and delimiter counts",
      "| a | b | c |\n|---|---|\n| d | e |",
      "Table(TableHeader(TableCell TableCell TableCell) TableRow(TableCell TableCell))",
    ],
    ["second line not a delimiter row", "| a | b |\n| c | d |", "Paragraph"],
    ["interrupts a paragraph with equal counts", "Text\n| a | b |\n|---|---|", "Paragraph Table(TableHeader(TableCell TableCell))"],
    ["interrupts a paragraph line that holds a pipe", "a | b\nc | d\n--|--", "Paragraph Table(TableHeader(TableCell TableCell))"],
    ["does not interrupt with unequal counts", "Text\n| a | b |\n|---|", "Paragraph"],
    ["in a quote", "> | a | b |\n> |---|---|\n> | c | d |", `Blockquote(${row2})`],
    ["in a list item", "- | a | b |\n  |---|---|\n  | c | d |", `BulletList(ListItem(${row2}))`],
    ["escaped pipes stay in the cell", "| a \\| b | c |\n|---|---|", "Table(TableHeader(TableCell(Escape) TableCell))"],
    ["delimiter cells with colons and blanks", "| a | b |\n| :--- | ---: |\n| c | d |", row2],
    ["a dash rule after a table", "| a |\n|---|\n| b |\n---", "Table(TableHeader(TableCell) TableRow(TableCell)) HorizontalRule"],
    ["a dash rule after the header", "| a |\n|---|\n- - -\nText", "Table(TableHeader(TableCell)) HorizontalRule Paragraph"],
    ["a dash rule after a paragraph is still an underline", "a | b\n---", "SetextHeading2"],
    // A second delimiter-looking row is a body row, not the start of a second table.
    [
      "one table, not two",
      "|a|b|\n|---|---|\n|c|d|\n|---|---|\n|e|f|",
      "Table(TableHeader(TableCell TableCell) TableRow(TableCell TableCell) TableRow(TableCell TableCell) TableRow(TableCell TableCell))",
    ],
  ])("%s", (_, text, expected) => {
    expect(modelShape(text)).toBe(expected);
    expect(editorShape(text)).toBe(expected);
  });

  test.each([
    ["|---|---|", true],
    ["---|---", true],
    [" :--- | :---: | ---: ", true],
    ["> > |---|", true],
    ["|---| ", true],
    ["|---", false],
    ["---", false],
    ["| --- | x |", false],
    ["| :: |", false],
    ["", false],
  ])("delimiter row %j is %s", (line, expected) => {
    expect(isTableDelimiterRow(line)).toBe(expected);
  });

  test("a line of 500 quote markers is tested in linear time", () => {
    const line = "> ".repeat(500) + "|---|---|x";
    const text = "| a |\n" + line;
    dialectParser.parse(text);
    // The backtracking form needs seconds for two dozen markers and doubles with every two more, so a
    // generous bound still catches it while a busy machine cannot make the test flaky.
    const times = [0, 1, 2].map(() => {
      const started = performance.now();
      expect(isTableDelimiterRow(line)).toBe(false);
      dialectParser.parse(text);
      return performance.now() - started;
    });
    expect(Math.min(...times)).toBeLessThan(250);
  });
});

describe("colour spans", () => {
  // Where the settings are refused, the ordinary link rules take the brackets (a shortcut link here).
  test.each([
    ["colour", "a [word]{color:red} b", "Paragraph(Span(SpanSettings))"],
    ["nested background", "[w]{color:red background:{ color:yellow }}", "Paragraph(Span(SpanSettings))"],
    ["quoted hexadecimal colour", '[w]{color:"#FF0000"}', "Paragraph(Span(SpanSettings))"],
    ["emphasis inside", "[*w*]{color:blue}", "Paragraph(Span(Emphasis SpanSettings))"],
    ["inside a link text", "[[w]{color:red}](u)", "Paragraph(Link(Span(SpanSettings) URL))"],
    ["after an image opener", "![w]{color:red}", "Paragraph(Image)"],
    ["invalid key", "[w]{colour:red}", "Paragraph(Link)"],
    ["colour word outside the list", "[w]{color:teal}", "Paragraph(Link)"],
    ["background without nesting", "[w]{background:yellow}", "Paragraph(Link)"],
    ["empty settings", "[w]{}", "Paragraph(Link)"],
    ["settings not closed on the line", "[w]{color:red\n}", "Paragraph(Link)"],
    ["a link still works", "[w](u)", "Paragraph(Link(URL))"],
  ])("%s", (_, text, expected) => {
    expect(modelShape(text)).toBe(expected);
  });

  test.each([
    [{ background: { color: "yellow" }, color: "red" }, "[word]{color:red background:{ color:yellow }}"],
    [{ color: "#00ff00" }, "[word]{color:#00ff00}"],
    [{}, "word"],
  ])("writes %j as %s, which reads back as a span", (settings, written) => {
    expect(writeSpan("word", settings)).toBe(written);
    expect(modelShape(written)).toBe(written === "word" ? "Paragraph" : "Paragraph(Span(SpanSettings))");
  });

  test("children are the marks, the inner nodes and the settings", () => {
    const span = dialectParser.parse("[w]{color:red}").topNode.firstChild!.firstChild!;
    const children: string[] = [];
    for (let c = span.firstChild; c; c = c.nextSibling) children.push(`${c.name}:${c.from}-${c.to}`);
    expect(children).toEqual(["SpanMark:0-1", "SpanMark:2-3", "SpanSettings:3-14"]);
  });
});

describe("underline", () => {
  test.each([
    ["lower case", "<u>x</u>", "Paragraph(Underline)"],
    ["upper case", "<U>x</U>", "Paragraph(Underline)"],
    ["with attributes it is an HTML tag", '<u class="a">x</u>', "Paragraph(HTMLTag)"],
    ["a lone closing tag is text", "a </u> b", "Paragraph"],
    ["a lone opening tag is text", "a <u> b", "Paragraph"],
  ])("%s", (_, text, expected) => {
    expect(modelShape(text)).toBe(expected);
  });
});

describe("the two configurations", () => {
  test("subscript, superscript and emoji only in the editor", () => {
    expect(modelShape("~x~ ^y^ :smile:")).toBe("Paragraph");
    expect(editorShape("~x~ ^y^ :smile:")).toBe("Paragraph(Subscript Superscript Emoji)");
  });

  test("every named node exists", () => {
    const model = new Set(dialectParser.nodeSet.types.map((t) => t.name));
    const editor = new Set((editorParser() as typeof dialectParser).nodeSet.types.map((t) => t.name));
    for (const name of [...dialectNodeNames, ...markdownNodeNames]) {
      expect(model.has(name), name).toBe(true);
      expect(editor.has(name), name).toBe(true);
    }
    for (const name of editorOnlyNodeNames) expect(editor.has(name), name).toBe(true);
  });

  // Script, style and event-attribute text is mounted as one plain node: no grammar of its own.
  test("HTML is parsed as HTML, and the text of scripts, styles and event attributes stays plain", () => {
    const doc = '<script>let a = 1;</script>\n\n<style>p { color: red }</style>\n\n<div style="color: red" onclick="go()">x</div>\n';
    const tree = completeTree(EditorState.create({ doc, extensions: dialectLanguage() }));
    const path = (text: string) => {
      const names: string[] = [];
      for (let node: SyntaxNode | null = tree.resolveInner(doc.indexOf(text) + 1, 1); node; node = node.parent)
        if (node.name) names.push(node.name);
      return names.join(" < ");
    };
    expect(path("let a")).toBe("Element < Document < HTMLBlock < Document");
    expect(path("p {")).toBe("Element < Document < HTMLBlock < Document");
    expect(path('color: red"')).toBe("Attribute < OpenTag < Element < Document < HTMLBlock < Document");
    expect(path("go()")).toBe("Attribute < OpenTag < Element < Document < HTMLBlock < Document");
  });

  test("the language is built once", () => {
    expect(dialectLanguage()).toBe(dialectLanguage());
  });
});

describe("editor helpers", () => {
  const state = (doc: string) => EditorState.create({ doc, extensions: dialectLanguage() });

  test("completeTree parses to the end", () => {
    const s = state("# A\n\n" + "para\n\n".repeat(2000) + "| a |\n|---|");
    const tree = completeTree(s, 1000);
    expect(tree.length).toBe(s.doc.length);
    expect(tree.resolve(s.doc.length - 1, -1).name).not.toBe("Document");
  });

  test.each([
    ["##", 0, true],
    ["  #", 0, true],
    ["####### x", 0, false],
    ["# Title", 0, false],
    ["-", 0, true],
    ["- ", 0, true],
    ["12.", 0, true],
    ["3)", 0, true],
    ["- a", 0, false],
    ["- a\n-", 4, false],
    ["   ", 0, false],
    ["> -", 0, false],
    ["## #", 0, true],
    ["> ## ", 0, false],
    ["## # x", 0, false],
  ])("isMarkOnlyLine(%j, %i) is %s", (doc, pos, expected) => {
    const s = state(doc);
    completeTree(s);
    expect(isMarkOnlyLine(s, pos)).toBe(expected);
  });
});

describe("deep lists", () => {
  const itemsAndInnermost = (tree: Tree, text: string) => {
    let items = 0;
    let innermost = "";
    tree.iterate({
      enter: (node) => {
        if (node.name === "ListItem") items++;
        if (node.name === "Paragraph") innermost = text.slice(node.from, node.to);
      },
    });
    return { items, innermost };
  };

  test.each([
    ["bullets", "- ", "x"],
    ["numbers", "1. ", "x"],
  ])("%s nest up to the limit, and the rest of the line is text, in both parsers", (_name, marker, end) => {
    const text = marker.repeat(listNestingLimit + 5) + end;
    for (const parse of [(t: string) => dialectParser.parse(t), (t: string) => editorParser().parse(t)]) {
      expect(itemsAndInnermost(parse(text), text)).toEqual({ items: listNestingLimit, innermost: marker.repeat(5) + end });
    }
  });

  test("a list within the limit is the list CommonMark reads", () => {
    const text = "- a\n  - b\n    - c\n";
    expect(modelShape(text)).toBe("BulletList(ListItem(Paragraph BulletList(ListItem(Paragraph BulletList(ListItem(Paragraph))))))");
  });
});
