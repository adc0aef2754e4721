// @vitest-environment happy-dom
import { execFileSync } from "node:child_process";
import { copyFileSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { importDocument } from "../../read";
import { useXmlDom } from "../../read/testDocx";
import {
  constructs,
  documents,
  documentWords,
  fixtureText,
  inOrder,
  longText,
  survivors,
  pdfText,
  redPng,
  saved,
  scratch,
  soffice,
  written,
} from "../odt/oracle";
import { escapeRtf, write } from ".";

await useXmlDom();

const rtfOf = async (markdown: string, options = {}) => new TextDecoder().decode(await written(write, markdown, options));

// Whether every group closes and nothing stands after the document's own group.
function isBalanced(rtf: string): boolean {
  let depth = 0;
  for (let at = 0; at < rtf.length; at++) {
    if (rtf[at] === "\\") at++;
    else if (rtf[at] === "{") depth++;
    else if (rtf[at] === "}" && --depth === 0) return rtf.slice(at + 1).trim() === "";
  }
  return false;
}

describe("escapeRtf", () => {
  it.each([
    ["ASCII stays", "plain text 123", "plain text 123"],
    ["é", "é", "\\u233?"],
    ["€", "€", "\\u8364?"],
    ["a character of the upper half of the plane is negative", "\uffe1", "\\u-31?"],
    ["beyond the basic plane: two negative surrogates", "😀", "\\u-10179?\\u-8704?"],
    ["backslash and braces", "a\\b{c}", "a\\\\b\\{c\\}"],
    ["a tab", "a\tb", "a\\tab b"],
    ["other control characters are dropped", "a\u0000b\nc\u001fd", "abcd"],
    ["control words in the text stay text", "\\par }{\\rtf1", "\\\\par \\}\\{\\\\rtf1"],
  ])("%s", (_, text, rtf) => {
    expect(escapeRtf(text)).toBe(rtf);
  });
});

describe("the RTF document", () => {
  it.each(documents)("%s: one balanced group with the header, tables and page setup in order", async (_, markdown) => {
    const rtf = await rtfOf(markdown);
    expect(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl")).toBe(true);
    expect(rtf.endsWith("}\n")).toBe(true);
    expect(isBalanced(rtf)).toBe(true);
    const order = ["{\\fonttbl", "{\\colortbl", "{\\stylesheet", "\\paperw", "\\pard"].map((word) => rtf.indexOf(word));
    expect(order.every((at, i) => at >= 0 && (i === 0 || at > order[i - 1]))).toBe(true);
  });

  it("the colour table holds the automatic colour and the three fixed ones even for black text only", async () => {
    expect(await rtfOf("only black")).toContain("{\\colortbl;\\red0\\green0\\blue0;\\red5\\green99\\blue193;\\red110\\green110\\blue110;}");
  });

  it("the font table: text and code fonts first, then roles whose font differs; names escaped", async () => {
    const fontNames = { text: "Noto Serif", "code.block": "Fira Code", "heading.1": "In;ter", quote: "Noto Serif", link: "Evil}{\\rtf1 Ü" };
    const rtf = await rtfOf("# Title\n\n> quoted [link](https://a.example)", { fontNames });
    expect(rtf).toContain(
      "{\\fonttbl{\\f0\\fnil\\fcharset0 Noto Serif{\\*\\falt Helvetica};}{\\f1\\fmodern\\fcharset0\\fprq1 Fira Code{\\*\\falt Courier New};}" +
        "{\\f2\\fnil\\fcharset0 Inter{\\*\\falt Helvetica};}{\\f3\\fnil\\fcharset0 Evil\\}\\{\\\\rtf1 \\u220?{\\*\\falt Helvetica};}}",
    );
    expect(rtf).toMatch(/\\s1\\outlinelevel0\\keepn[^ ]*\\f2/);
    expect(isBalanced(rtf)).toBe(true);
  });

  it("page size, orientation and margins in twips", async () => {
    const rtf = await rtfOf("a", {
      paper: { format: "letter", width: 792, height: 612 },
      page: { margin: { top: 30, bottom: 40, left: 50, right: 60 } },
    });
    expect(rtf).toContain("\\paperw15840\\paperh12240\\landscape\\margl1000\\margr1200\\margt600\\margb800\\widowctrl");
  });

  it.each([
    ["text that looks like markup", "a } b { \\par c", "a \\} b \\{ \\\\par c"],
    ["a link target with a quote", '[x](https://example.com/"a")', 'HYPERLINK "https://example.com/%22a%22"'],
  ])("%s cannot leave its group: %s", async (_, markdown, fragment) => {
    const rtf = await rtfOf(markdown);
    expect(rtf).toContain(fragment);
    expect(isBalanced(rtf)).toBe(true);
  });

  it("a link of an unsafe scheme keeps its text without the field", async () => {
    const rtf = await rtfOf("[click](javascript:alert(1))");
    expect(rtf).not.toContain("\\field");
    expect(rtf).toContain("click");
  });

  it.each([
    ["a whole info group is kept", "{\\info{\\title Kept}{\\revtim\\yr2030\\mo1\\dy2\\hr3\\min4}}", true],
    ["a group that closes early is left out", "{\\info{\\title x}}}{\\field evil", false],
    ["a group that never closes is left out", "{\\info{\\title x}", false],
    ["another group is left out", "{\\infoo}", false],
  ])("%s", async (_, info, isKept) => {
    const rtf = await rtfOf("a", { properties: { info } });
    expect(rtf.includes(info)).toBe(isKept);
    expect(isBalanced(rtf)).toBe(true);
  });

  it("lists have their tables, list text and levels", async () => {
    const rtf = await rtfOf("3. three\n4. four\n   - inner\n\n- [x] done");
    expect(rtf).toContain("{\\*\\listtable{\\list\\listtemplateid1\\listhybrid{\\listlevel\\levelnfc0");
    expect(rtf).toContain("\\levelstartat3");
    expect(rtf).toContain("{\\listoverride\\listid1\\listoverridecount0\\ls1}");
    expect(rtf).toContain("{\\listtext\\f0 3.\\tab}");
    expect(rtf).toMatch(/\\ls1\\ilvl1\\fi-360\{\\listtext\\f0 \\u\d+\?\\tab\}/);
    // A boxed task keeps its box and a tab in its text, without list text.
    expect(rtf).toMatch(/\\ls2\\ilvl0\\fi-360 \\u9745\?\\tab done\\par/);
  });

  it("a table has its cells, right edges and header row", async () => {
    const rtf = await rtfOf("| a | b |\n|---|--:|\n| 1 | 2 |");
    expect(rtf.match(/\\trowd/g)).toHaveLength(2);
    expect(rtf).toContain("\\trhdr");
    expect(rtf.match(/\\cellx\d+/g)).toHaveLength(4);
    expect(rtf).toMatch(/\\qr\\fs22 2\\cell/);
  });

  it("a picture alone in a cell is as wide as its column inside the padding", async () => {
    const rtf = await rtfOf("| ![p](assets/red.png) | b |\n|---|---|\n| c | d |");
    expect(rtf).toMatch(/\\intbl[^\n]*\\picwgoal4430\\pichgoal3323/);
  });

  it("PNG pictures as hexadecimal picture groups; other kinds as their alt text", async () => {
    const gif = { kind: "gif", type: "image/gif", extension: "gif", width: 1, height: 1, bytes: new Uint8Array([71, 73, 70]) };
    const pictures = new Map<string, unknown>([
      ["assets/red.png", { kind: "png", type: "image/png", extension: "png", width: 4, height: 3, bytes: redPng }],
      ["assets/a.gif", gif],
    ]);
    const rtf = await rtfOf("![red square](assets/red.png)\n\n![a gif](assets/a.gif)\n\n![missing](assets/none.png)", { pictures });
    // Lower-case hexadecimal, a line feed after every 64 bytes.
    const hex = Array.from(redPng, (byte) => byte.toString(16).padStart(2, "0"))
      .join("")
      .replace(/(.{128})/g, "$1\n");
    expect(rtf).toContain(
      `{\\pict{\\*\\picprop{\\sp{\\sn wzDescription}{\\sv red square}}}\\pngblip\\picw4\\pich3\\picwgoal60\\pichgoal45\n${hex}\n}`,
    );
    expect(rtf).toContain(" a gif\\par");
    expect(rtf).toContain("missing\\par");
  });
});

describe("RTF read by other programs", () => {
  it("unrtf reads é, €, Japanese and emoji as typed", async () => {
    const folder = scratch();
    // Debian's text personality prints "?" for every \u character; ours prints its code, which
    // shows what unrtf read, surrogate pairs and all.
    for (const name of readdirSync("/usr/share/unrtf")) copyFileSync(join("/usr/share/unrtf", name), join(folder, name));
    writeFileSync(join(folder, "text.conf"), readFileSync("/usr/share/unrtf/text.conf", "utf8") + "unisymbol_print\n\t&#%;\n");
    const path = saved(folder, "u.rtf", await written(write, "café costs 5 € — 日本語の手紙 😀 done"));
    const out = execFileSync("unrtf", ["-P", folder, "--text", path], { encoding: "utf8" });
    const codes = out.replace(/&#(\d+);/g, (_, code: string) => String.fromCharCode(Number(code)));
    expect(codes).toContain("café costs 5 € — 日本語の手紙 😀 done");
  });

  let folder = "";
  let pdfs: string[] = [];
  beforeAll(async () => {
    folder = scratch();
    const paths = [];
    for (const [name, markdown] of documents) paths.push(saved(folder, `${name}.rtf`, await written(write, markdown)));
    pdfs = soffice(paths, "pdf", folder);
  }, 300_000);

  it.each(documents.map(([name]) => name))("LibreOffice converts %s to PDF with its words in order", (name) => {
    const index = documents.findIndex(([known]) => known === name);
    expect(inOrder(pdfText(pdfs[index]), documentWords[name])).toEqual([]);
  });

  // Which constructs come back when LibreOffice turns the RTF into DOCX and our importer reads that.
  it("constructs survive a round trip through LibreOffice and the DOCX importer, or are reported lost", async () => {
    const path = saved(folder, "constructs.rtf", await written(write, fixtureText("constructs.md")));
    const [docx] = soffice([path], "docx", folder);
    const result = await importDocument(new Uint8Array(readFileSync(docx)), "constructs.docx");
    const lost = new Set(["picture alt text"]);
    expect(survivors(result.text)).toEqual(constructs.map(([construct]) => [construct, !lost.has(construct)]));
    // Sizes the importer does not carry are reported.
    expect(result.lost).toContain("fontSizes");
  }, 300_000);

  it("constructs read back by our own RTF reader all survive, and nothing is reported lost", async () => {
    const result = await importDocument(await written(write, fixtureText("constructs.md")), "constructs.rtf");
    expect(survivors(result.text)).toEqual(constructs.map(([construct]) => [construct, true]));
    expect(result.lost).toEqual([]);
  });
});
