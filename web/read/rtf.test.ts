// @vitest-environment happy-dom
import { describe, expect, test } from "vitest";
import { importDocument } from "./dispatch";
import { groupOf, latin1, readRtf } from "./rtf";
import { pngOf } from "./testDocx";

const bytesOf = (text: string) => Uint8Array.from(text, (character) => character.charCodeAt(0));
const hex = (bytes: Uint8Array) => Array.from(bytes, (byte) => byte.toString(16).padStart(2, "0")).join("");

async function markdownOf(rtf: string) {
  const result = await importDocument(bytesOf(rtf), "test.rtf");
  return { text: result.text, lost: result.lost, images: result.images };
}

const fonts = "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fnil\\fcharset128 MS Mincho;}{\\f2\\fmodern Courier New;}}";
const document = (body: string, head = "") => `{\\rtf1\\ansi\\deff0${fonts}${head}\n${body}}`;

describe("text", () => {
  test.each([
    ["bytes of a Shift JIS font", "\\f1 \\'93\\'8c\\'8b\\'9e\\par", "東京\n"],
    ["a Unicode character drops its fallback byte", "caf\\u233\\'e9 au lait\\par", "café au lait\n"],
    ["a negative code is read as unsigned", "\\u-3913?\\par", "\uf0b7\n"],
    ["two skipped bytes after \\uc2", "\\uc2\\u26481\\'93\\'8c done\\par", "東 done\n"],
    ["a control character is dropped with its fallback", "a\\u0?b\\u7?c\\u9?d\\par", "abc d\n"],
    ["a surrogate pair is joined", "\\u-10179?\\u-8704?\\par", "😀\n"],
    ["the document code page for a font of none", "\\ansicpg1251\\f9 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2\\par", "Привет\n"],
    ["escaped braces and backslashes", "a \\{b\\} c\\\\d\\par", "a {b} c\\d\n"],
    ["symbol words", "\\ldblquote x\\rdblquote \\emdash y\\par", "“x”—y\n"],
    ["skipped destinations", "{\\*\\generator Writer;}{\\info{\\title T}}keep{\\*\\unknown gone}\\par", "---\ntitle: T\n---\n\nkeep\n"],
    ["hidden text", "shown{\\v  hidden}\\par", "shown\n"],
  ])("%s", async (_, body, expected) => {
    expect((await markdownOf(document(body))).text).toBe(expected);
  });

  test("binary data is taken raw, braces and all", async () => {
    const png = pngOf(4, 4);
    const raw = String.fromCharCode(...png) + "}{\\";
    const { text, images } = await markdownOf(document(`{\\pict\\pngblip\\picw4\\pich4\\bin${raw.length} ${raw}}after\\par`));
    expect(text).toBe("![](assets/image.png)after\n");
    expect(images.get("assets/image.png")).toEqual(bytesOf(raw));
  });

  test("an unfinished file is read as far as it goes", async () => {
    expect((await markdownOf("{\\rtf1\\ansi first\\par {\\b bold words.")).text).toBe("first\n\n**bold words.**\n");
  });

  test("thousands of nested groups end", async () => {
    const deep = "{".repeat(50_000) + "deep" + "}".repeat(50_000);
    expect((await markdownOf(document(deep + "\\par"))).text).toBe("deep\n");
  });
});

describe("structure", () => {
  const styles =
    "{\\stylesheet{\\s0 Normal;}{\\s1\\fs32 \\'dcberschrift 1;}{\\s2\\fs28 \\'dcberschrift 2;}{\\s3 Quote;}{\\s4 Source Code;}{\\*\\cs5 Strong;}}";
  test("German heading styles give heading levels, quotes and code come from style names", async () => {
    const body =
      "\\pard\\s1 Einleitung\\par\\pard\\s2 Teil\\par\\pard Text.\\par\\pard\\s3 Zitiert.\\par\\pard\\s3 Noch.\\par" +
      "\\pard\\s4 make\\par\\pard\\s4 make check\\par";
    expect((await markdownOf(document(body, styles))).text).toBe(
      "# Einleitung\n\n## Teil\n\nText.\n\n> Zitiert.\n> \n> Noch.\n\n```\nmake\nmake check\n```\n",
    );
  });

  test("blank lines inside code stay, a numbered heading stays a heading, an empty paragraph ends a quote", async () => {
    const body =
      "\\pard\\s1\\ls1{\\listtext 1.\\tab}Einleitung\\par\\pard\\s4 a\\par\\pard\\s4\\par\\pard\\s4 b\\par\\pard\\s4\\par" +
      "\\pard\\s3 one\\par\\pard\\s3\\par\\pard\\s3 two\\par";
    expect((await markdownOf(document(body, styles))).text).toBe("# Einleitung\n\n```\na\n\nb\n```\n\n> one\n\n\n\n> two\n");
  });

  test("large short lines become headings when no style says so; a typewriter paragraph is code", async () => {
    const long = "This paragraph is the body of the document and long enough to weigh the most of all.";
    const body = `\\pard\\fs40 Report\\par\\pard\\fs22 ${long}\\par\\pard\\f2\\fs22 ls -l\\par`;
    expect((await markdownOf(document(body))).text).toBe(`# Report\n\n${long}\n\n\`\`\`\nls -l\n\`\`\`\n`);
  });

  test("list text gives lists by level, ordered by its number", async () => {
    const item = (text: string, list: string, level: number, body: string) =>
      `\\pard\\ls1\\ilvl${level}{\\listtext ${list}\\tab}${body}\\par`;
    const body = item("", "3.", 0, "three") + item("", "\\'95", 1, "inner") + item("", "4.", 0, "four") + "\\pard after\\par";
    expect((await markdownOf(document(body))).text).toBe("3. three\n   - inner\n4. four\n\nafter\n");
  });

  test("a table keeps its rows and cells; a bottom border alone is a rule", async () => {
    const row = (a: string, b: string) => `\\trowd\\cellx1000\\cellx2000\\pard\\intbl ${a}\\cell ${b}\\cell\\row`;
    const body = row("a", "b") + row("c|d", "e") + "\\pard\\brdrb\\brdrs\\par\\pard after\\par";
    expect((await markdownOf(document(body))).text).toBe("| a | b |\n| --- | --- |\n| c\\|d | e |\n\n---\n\nafter\n");
  });

  test("a hyperlink field shows its result as a link; a jump within the document is text", async () => {
    const field = (instruction: string, result: string) => `{\\field{\\*\\fldinst{${instruction}}}{\\fldrslt{${result}}}}`;
    const body =
      field('HYPERLINK "https://example.org/a"', "site") +
      " and " +
      field('HYPERLINK \\\\l "part"', "part") +
      " and " +
      field('HYPERLINK "javascript:alert(1)"', "bad") +
      "\\par";
    expect((await markdownOf(document(body))).text).toBe("[site](https://example.org/a) and part and bad\n");
  });
});

describe("colours, pictures and losses", () => {
  const colours = "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue0;}";
  test("a red word is a colour span; a heading that is all red or all italic loses the colour and the slant", async () => {
    const body =
      "\\pard plain {\\cf1 red} words\\par\\pard\\outlinelevel0\\cf1 All red\\par" +
      "\\pard\\outlinelevel1\\i All italic\\par\\pard\\plain\\outlinelevel1 One {\\i word}\\par";
    expect((await markdownOf(document(body, colours))).text).toBe(
      "plain [red]{color:#ff0000} words\n\n# All red\n\n## All italic\n\n## One *word*\n",
    );
  });

  test("a PNG picture is kept with its width; a WMF picture is reported", async () => {
    const png = pngOf(40, 20);
    const body = `{\\pict\\pngblip\\picw40\\pich20\\picwgoal1200 ${hex(png)}}\\par{\\pict\\wmetafile8 0102}\\par`;
    const { text, images, lost } = await markdownOf(document(body));
    expect(text).toBe("<!-- width:60 -->\n![](assets/image.png)\n");
    expect(images.get("assets/image.png")).toEqual(png);
    expect(lost).toEqual(["images"]);
  });

  test.each([
    ["a footnote", "text{\\footnote note}\\par", ["footnotes"]],
    ["a comment", "text{\\*\\annotation said}\\par", ["comments"]],
    ["a page header", "{\\header head}text\\par", ["running"]],
    ["an empty footer", "{\\footer }text\\par", []],
    ["centred text", "\\qc text\\par", ["alignment"]],
    ["a second size", "text {\\fs40 big} text text text text text\\par", ["fontSizes"]],
  ])("%s is reported", async (_, body, lost) => {
    expect((await markdownOf(document(body))).lost).toEqual(lost);
  });
});

test.each([
  ["a table in a page footer", "{\\footer \\trowd\\cellx100\\pard\\intbl foot\\cell\\row}", ["running"]],
  // LibreOffice writes the page number so.
  ["a page number field in a footer", "{\\footer\\pard\\plain\\qc{\\field{\\*\\fldinst PAGE}{\\fldrslt{\\b 1}}}\\par}", ["running"]],
  ["a link field in a footnote", '{\\footnote{\\field{\\*\\fldinst HYPERLINK "https://x.org"}{\\fldrslt site}}}', ["footnotes"]],
])("%s stays out of the body", async (_, lostPart, lost) => {
  const result = await markdownOf(document(lostPart + "Hello world.\\par"));
  expect(result).toMatchObject({ text: "Hello world.\n", lost });
});

describe("refusal and helpers", () => {
  test("a file that does not begin with an RTF header is refused", async () => {
    await expect(readRtf(bytesOf("hello {\\rtf1}"))).rejects.toEqual({ kind: "notDocument", message: "It is not an RTF file." });
  });

  test("bytes become one character each, in slices", () => {
    const bytes = Uint8Array.from({ length: 70_000 }, (_, n) => n % 256);
    const text = latin1(bytes);
    expect(text.length).toBe(70_000);
    expect(text.charCodeAt(69_999)).toBe(69_999 % 256);
  });

  test.each([
    ["escaped braces", "{\\rtf1{\\info{\\title a \\} b \\{ c}{\\author x}}body}", "{\\info{\\title a \\} b \\{ c}{\\author x}}"],
    ["an escaped backslash before a brace", "{\\rtf1{\\info{\\title a\\\\}}body}", "{\\info{\\title a\\\\}}"],
    ["binary data holding braces", "{\\rtf1{\\info{\\x\\bin2 }}}}tail}", "{\\info{\\x\\bin2 }}}}"],
    ["no group", "{\\rtf1 body}", null],
  ])("the info group with %s is taken whole", (_, text, group) => {
    expect(groupOf(text, "info")).toBe(group);
  });
});
