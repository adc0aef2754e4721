// @vitest-environment happy-dom
// Mutated Word documents and pages, made from a fixed seed: every import ends, with a document or
// a reader's refusal, and nothing it returns names a file outside the document's folder.
import { describe, expect, test } from "vitest";
import { strFromU8, strToU8, unzipSync, zipSync } from "fflate";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { importDocument } from "./dispatch";
import { isReaderError } from "./result";
import { isInsideFolder } from "../pictures";
import { enginePdf, useInstalledResources } from "./pdf/testPdf";
import { makeDocx, paragraph, pngOf, useXmlDom } from "./testDocx";
import { makeOdt } from "./testOdt";

await useXmlDom();
useInstalledResources();

// A small seeded generator (mulberry32), so that a failing case can be made again.
function generator(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const pieces = [
  "<",
  ">",
  "</w:p>",
  "<w:p>",
  "<w:r><w:t>",
  '"',
  "&",
  "&amp;",
  "\u0000",
  "../../",
  "/etc/passwd",
  "javascript:alert(1)",
  "file:///etc/",
  "data:image/png;base64,iVBORw0KGgo=",
  '<img src="../../../x.png">',
  '<a href="javascript:x">y</a>',
  "<svg><svg><title>t</title></svg>",
  "<table><tr><td>",
  "<ol start='99999999999'><li>",
  '<w:highlight w:val="lumisoria-span-7"/>',
  '<w:numPr><w:ilvl w:val="9"/><w:numId w:val="1"/></w:numPr>',
  "\uE000",
  "\uE001",
  "|",
  "{{x}}",
];

function mutate(text: string, random: () => number): string {
  let result = text;
  const times = 1 + Math.floor(random() * 6);
  for (let n = 0; n < times; n++) {
    const at = Math.floor(random() * (result.length + 1));
    const length = Math.floor(random() * 200);
    const choice = random();
    if (choice < 0.3) result = result.slice(0, at) + result.slice(at + length);
    else if (choice < 0.5)
      result = result.slice(0, at) + result.slice(at, at + length).repeat(2 + Math.floor(random() * 3)) + result.slice(at);
    else result = result.slice(0, at) + pieces[Math.floor(random() * pieces.length)] + result.slice(at);
  }
  return result;
}

function mutateBytes(bytes: Uint8Array, random: () => number): Uint8Array {
  const copy = bytes.slice();
  const flips = 1 + Math.floor(random() * 8);
  for (let n = 0; n < flips; n++) copy[Math.floor(random() * copy.length)] = Math.floor(random() * 256);
  return random() < 0.2 ? copy.subarray(0, Math.floor(random() * copy.length)) : copy;
}

const mammothDocuments = join(import.meta.dirname, "../../node_modules/mammoth/test/test-data");
const numbering =
  `<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:numFmt w:val="decimal"/></w:lvl></w:abstractNum>` +
  `<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>`;
const drawing =
  `<w:p><w:r><w:drawing><wp:anchor><wp:positionH relativeFrom="margin"><wp:align>left</wp:align></wp:positionH><wp:wrapSquare/>` +
  `<wp:extent cx="127000" cy="127000"/><wp:docPr id="1" name="P" title="&quot;t&quot;"/><a:graphic><a:graphicData>` +
  `<pic:pic><pic:blipFill><a:blip r:embed="rImage"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r></w:p>`;
const ownDocx = makeDocx(
  paragraph([["Title", `<w:b/><w:sz w:val="40"/>`]]) +
    paragraph([["red", `<w:color w:val="FF0000"/><w:shd w:fill="FFFF00"/>`], [" plain text of the body"]]) +
    paragraph([["1.\tTyped"]]) +
    paragraph([["numbered"]], `<w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr>`) +
    `<w:tbl><w:tr><w:tc>${paragraph([["a|b"]])}</w:tc></w:tr></w:tbl>` +
    drawing,
  { numbering, header: paragraph([["Head"]]), media: [["rImage", "p.png", pngOf(10, 10)]] },
);
const docxSeeds = [
  ownDocx,
  ...["tables.docx", "simple-list.docx", "tiny-picture.docx", "footnotes.docx", "comments.docx"].map(
    (name) => new Uint8Array(readFileSync(join(mammothDocuments, name))),
  ),
].filter((bytes) => bytes.length > 0);
const page =
  `<!doctype html><html><head><meta charset="utf-8"><style>p{}</style></head><body><h1>Head <b>bold</b></h1>` +
  `<p>Text with <span style="color:#ff0000">red</span> and <mark>marked</mark> words, <a href="https://x.org">a link</a>.</p>` +
  `<ul><li><input type="checkbox" checked> task<p></p><p></p></li><li>two</li></ul><table><tr><td>a</td><td>b|c</td></tr></table>` +
  `<p><img src="pics/a.png" style="width:10pt"></p><p class="caption">Caption</p><pre>code</pre><svg><title>s</title></svg>` +
  `<img src="data:image/png;base64,${btoa(String.fromCharCode(...pngOf(2, 2)))}"></body></html>`;

const hexOf = (bytes: Uint8Array) => Array.from(bytes, (byte) => byte.toString(16).padStart(2, "0")).join("");
const ownOdt = makeOdt(
  `<text:h text:outline-level="2">Head</text:h><text:p text:style-name="P">Text <text:span text:style-name="T">red</text:span>` +
    `<text:a xlink:href="javascript:x">link</text:a><text:note><text:note-citation>1</text:note-citation><text:note-body><text:p>n</text:p></text:note-body></text:note></text:p>` +
    `<text:list text:style-name="L"><text:list-item><text:p>one</text:p><text:list><text:list-item><text:p>two</text:p></text:list-item></text:list></text:list-item></text:list>` +
    `<table:table><table:table-row><table:table-cell><text:p>a|b</text:p></table:table-cell></table:table-row></table:table>` +
    `<text:p><draw:frame draw:style-name="G" text:anchor-type="paragraph"><draw:text-box><text:p><draw:frame><draw:image xlink:href="Pictures/p.png"/></draw:frame></text:p>` +
    `<text:p>Caption</text:p></draw:text-box></draw:frame><draw:frame><draw:image xlink:href="../../x.png"/></draw:frame></text:p>`,
  {
    styles:
      `<style:style style:name="T" style:family="text"><style:text-properties fo:color="#ff0000"/></style:style>` +
      `<style:style style:name="P" style:family="paragraph" style:parent-style-name="P"/>` +
      `<style:style style:name="G" style:family="graphic"><style:graphic-properties style:wrap="left" style:horizontal-pos="left"/></style:style>` +
      `<text:list-style style:name="L"><text:list-level-style-number text:level="1" style:num-format="1" text:start-value="3"/></text:list-style>`,
    files: { "Pictures/p.png": pngOf(10, 10) },
  },
);
const rtf =
  `{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset128 MS Mincho;}{\\f2\\fmodern Courier;}}{\\colortbl;\\red255\\green0\\blue0;}` +
  `{\\stylesheet{\\s1 heading 1;}{\\s2 Quote;}}{\\info{\\title a\\}b}}\\pard\\s1 Head\\par\\pard Text {\\cf1 red} \\u26481?\\'93\\'8c ` +
  `{\\field{\\*\\fldinst HYPERLINK "https://x.org"}{\\fldrslt link}}{\\footnote n}\\par\\pard\\ls1\\ilvl0{\\listtext 1.\\tab}one\\par` +
  `\\trowd\\cellx100\\pard\\intbl a|b\\cell\\row\\pard\\s2 quoted\\par{\\pict\\pngblip\\picw10\\pich10 ${hexOf(pngOf(10, 10))}}` +
  `{\\pict\\jpegblip\\bin4 {}\\\\}\\pard\\f2 code\\par}`;
const rtfPieces = [
  "{",
  "}",
  "\\",
  "\\bin",
  "\\bin99999 ",
  "\\u-1?",
  "\\uc9",
  "\\'",
  "\\'zz",
  "\\*",
  "\\pict",
  "\\par",
  "\\cell",
  "\\row",
  "\\f1 ",
  "\\fcharset999 ",
  "\\ls",
  "\\'ff",
];

// Everything an import returns that could become a file: picture paths and picture links.
function expectInsideFolder(result: Awaited<ReturnType<typeof importDocument>>): void {
  for (const path of result.images.keys()) expect(path).toMatch(/^assets\/[\p{L}\p{N}_-]+(?:\.[a-z0-9]+)?$/u);
  for (const [, target] of result.text.matchAll(/!\[(?:[^\]\\]|\\.)*\]\(<?([^)>\s]*)/g)) {
    const isKnown = result.images.has(target) || /^https?:\/\//i.test(target) || isInsideFolder(decodeURI(target));
    expect(isKnown, target).toBe(true);
  }
}

async function outcome(bytes: Uint8Array, name: string): Promise<string> {
  try {
    expectInsideFolder(await importDocument(bytes, name));
    return "read";
  } catch (failure) {
    if (isReaderError(failure)) return "refused";
    throw failure;
  }
}

describe("mutated files", () => {
  test("a few hundred Word documents end in a document or a refusal", async () => {
    const random = generator(20261226);
    const outcomes = { read: 0, refused: 0 } as Record<string, number>;
    for (let n = 0; n < 240; n++) {
      const seed = docxSeeds[n % docxSeeds.length];
      let bytes: Uint8Array;
      if (n % 3 === 0) {
        bytes = mutateBytes(seed, random);
      } else {
        const files = unzipSync(seed);
        const part = n % 5 === 0 ? "word/numbering.xml" : "word/document.xml";
        files[part] = strToU8(mutate(files[part] ? strFromU8(files[part]) : "", random));
        bytes = zipSync(files);
      }
      outcomes[await outcome(bytes, `case-${n}.docx`)]++;
    }
    // Both roads are taken: the mutations are neither all harmless nor all fatal.
    expect(outcomes.read).toBeGreaterThan(0);
    expect(outcomes.refused).toBeGreaterThan(0);
  }, 240_000);

  test("a few hundred OpenDocument texts end in a document or a refusal", async () => {
    const random = generator(104);
    const outcomes = { read: 0, refused: 0 } as Record<string, number>;
    for (let n = 0; n < 240; n++) {
      let bytes: Uint8Array;
      if (n % 3 === 0) bytes = mutateBytes(ownOdt, random);
      else {
        const files = unzipSync(ownOdt);
        const part = n % 5 === 0 ? "styles.xml" : "content.xml";
        files[part] = strToU8(mutate(strFromU8(files[part]), random));
        bytes = zipSync(files);
      }
      outcomes[await outcome(bytes, `case-${n}.odt`)]++;
    }
    expect(outcomes.read).toBeGreaterThan(0);
    expect(outcomes.refused).toBeGreaterThan(0);
  }, 240_000);

  test("a few hundred RTF files end in a document", async () => {
    const random = generator(105);
    for (let n = 0; n < 300; n++) {
      let text = rtf;
      const times = 1 + Math.floor(random() * 8);
      for (let k = 0; k < times; k++) {
        const at = Math.floor(random() * text.length);
        const choice = random();
        if (choice < 0.3) text = text.slice(0, at) + text.slice(at + Math.floor(random() * 40));
        else if (choice < 0.5) text = text.slice(0, at) + text.slice(at, at + 30).repeat(2 + Math.floor(random() * 50)) + text.slice(at);
        else text = text.slice(0, at) + rtfPieces[Math.floor(random() * rtfPieces.length)] + text.slice(at);
      }
      const bytes = n % 4 === 0 ? mutateBytes(strToU8(text, true), random) : strToU8(text, true);
      // A mutation may break the header itself; that file is refused.
      expect(["read", "refused"]).toContain(await outcome(bytes, `case-${n}.rtf`));
    }
  }, 240_000);

  test("a few hundred pages end in a document", async () => {
    const random = generator(7);
    for (let n = 0; n < 200; n++) {
      const bytes = n % 4 === 0 ? mutateBytes(strToU8(page), random) : strToU8(mutate(page, random));
      expect(await outcome(bytes, `case-${n}.html`)).toBe("read");
    }
  }, 240_000);

  test("a few hundred PDFs end in a document, a refusal or a failure to read a page", async () => {
    const random = generator(11);
    const content = [
      { text: "Heading", fontSize: 20 },
      { text: ["Body with ", { text: "a link", link: "https://example.org" }, " and more words."] },
      { ul: ["one", "two"] },
      {
        table: {
          body: [
            ["a", "b"],
            ["c", "d"],
          ],
        },
      },
    ];
    const seeds = [
      enginePdf(content, { isCompressed: false }),
      enginePdf(content),
      enginePdf(["Own"], {
        creator: "Lumisoria",
        files: { "Own.md": "![x](assets/x.png)\n", "assets/x.png": pngOf(2, 2) },
        isCompressed: false,
      }),
    ];
    const latin1 = (bytes: Uint8Array) => Array.from(bytes, (byte) => String.fromCharCode(byte)).join("");
    const outcomes = { read: 0, refused: 0, failed: 0 } as Record<string, number>;
    for (let n = 0; n < 240; n++) {
      const seed = seeds[n % seeds.length];
      const bytes =
        n % 2 === 0 ? mutateBytes(seed, random) : Uint8Array.from(mutate(latin1(seed), random), (char) => char.charCodeAt(0) & 0xff);
      try {
        outcomes[await outcome(bytes, `case-${n}.pdf`)]++;
      } catch (failure) {
        // A page that cannot be read after the file opened is the dispatch's to report.
        expect(failure).toBeInstanceOf(Error);
        outcomes.failed++;
      }
    }
    expect(outcomes.read).toBeGreaterThan(0);
    expect(outcomes.refused).toBeGreaterThan(0);
  }, 240_000);
});
