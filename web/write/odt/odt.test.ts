// @vitest-environment happy-dom
import { execFileSync, spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { strFromU8, unzipSync } from "fflate";
import { beforeAll, describe, expect, it } from "vitest";
import parseBlocks, { rowOf } from "../../document/blocks/blocks";
import { importDocument } from "../../read";
import { useXmlDom } from "../../read/testDocx";
import { write } from ".";
import {
  fixturePictures,
  constructs,
  documents,
  documentWords,
  fixtureText,
  inOrder,
  longText,
  survivors,
  pdfText,
  saved,
  scratch,
  soffice,
  written,
} from "./oracle";

await useXmlDom();

const parts = (bytes: Uint8Array) =>
  Object.fromEntries(Object.entries(unzipSync(bytes)).map(([name, data]) => [name, name.endsWith(".xml") ? strFromU8(data) : ""]));
const content = async (markdown: string, options = {}) => parts(await written(write, markdown, options))["content.xml"];
const body = (xml: string) => xml.slice(xml.indexOf("<office:text>"), xml.indexOf("</office:text>"));

// xmllint refuses what a strict reader would: bad characters, undeclared prefixes, broken nesting.
function wellFormed(xml: string): void {
  const run = spawnSync("xmllint", ["--noout", "-"], { input: xml, encoding: "utf8" });
  if (run.status !== 0 || run.stderr) throw new Error(run.stderr);
}

describe("the ODT package", () => {
  it.each(documents)("%s: mimetype first and stored, every part well-formed and in the manifest", async (_, markdown) => {
    const bytes = await written(write, markdown);
    // The first local header: signature, method 0 (stored), no extra field, the name "mimetype".
    const view = new DataView(bytes.buffer, bytes.byteOffset);
    expect(view.getUint32(0, true)).toBe(0x04034b50);
    expect(view.getUint16(8, true)).toBe(0);
    expect(view.getUint16(28, true)).toBe(0);
    expect(strFromU8(bytes.subarray(30, 38))).toBe("mimetype");
    expect(strFromU8(bytes.subarray(38, 38 + 39))).toBe("application/vnd.oasis.opendocument.text");
    const all = parts(bytes);
    for (const name of ["content.xml", "styles.xml", "meta.xml", "META-INF/manifest.xml"])
      expect(() => wellFormed(all[name]), name).not.toThrow();
    const manifest = all["META-INF/manifest.xml"];
    for (const name of Object.keys(all).filter((name) => name !== "mimetype" && name !== "META-INF/manifest.xml"))
      expect(manifest).toContain(`manifest:full-path="${name}"`);
  });

  it("unzip lists mimetype first, stored", async () => {
    const folder = scratch();
    const path = saved(folder, "report.odt", await written(write, fixtureText("report.md")));
    const lines = execFileSync("unzip", ["-v", path], { encoding: "utf8" }).split("\n");
    const first = lines.find((line) => /^\s*\d+\s+(Stored|Defl)/.test(line))!;
    expect(first).toMatch(/^\s*39\s+Stored\s+39\s.*\smimetype$/);
  });

  it("a picture goes into the package once and is named by its frames", async () => {
    const all = parts(await written(write, '![one](assets/red.png)\n\n![two](assets/red.png "Title")\n\n![gone](assets/none.png)'));
    const files = Object.keys(unzipSync(await written(write, "![one](assets/red.png)"))).filter((name) => name.startsWith("Pictures/"));
    expect(files).toEqual(["Pictures/image1.png"]);
    expect(all["content.xml"].match(/xlink:href="Pictures\/image1\.png"/g)).toHaveLength(2);
    expect(all["META-INF/manifest.xml"]).toContain('manifest:full-path="Pictures/image1.png" manifest:media-type="image/png"');
    expect(all["content.xml"]).toContain("<svg:desc>one</svg:desc>");
    // A picture that could not be read is its alt text.
    expect(body(all["content.xml"])).toContain(">gone</text:p>");
  });
});

describe("ODT text", () => {
  it.each([
    ["three blanks: one blank and the rest counted", "a   b", 'a <text:s text:c="2"/>b'],
    ["two blanks", "a  b", "a <text:s/>b"],
    ["markup in the text is text", 'x \\<text:p\\> & "q" \'s ]]>', "x &lt;text:p&gt; &amp; &quot;q&quot; &apos;s ]]&gt;"],
    ["characters XML cannot hold are dropped", "a\u0001b\u000bc\ufffe", ">abc</text:p>"],
    ["blanks at the start of a code line are one counted blank", "```\n   x\n y\n```", '<text:s text:c="3"/>x<text:line-break/><text:s/>y'],
    ["a tab", "```\na\tb\n```", "a<text:tab/>b"],
    ["a safe link", "[site](https://example.com/?a=1&b=2)", 'xlink:href="https://example.com/?a=1&amp;b=2"'],
    ["headings with their outline level", "## Two", '<text:h text:style-name="Heading_20_2" text:outline-level="2">Two</text:h>'],
  ])("%s", async (_, markdown, fragment) => {
    const xml = await content(markdown);
    expect(() => wellFormed(xml)).not.toThrow();
    expect(body(xml)).toContain(fragment);
  });

  it("a link of an unsafe scheme keeps its text without the link", async () => {
    const xml = body(await content("[click](javascript:alert(1)) and [file](file:///etc/passwd)"));
    expect(xml).not.toContain("<text:a");
    expect(xml).toContain("click");
  });
});

describe("ODT font faces", () => {
  it("named roles get faces of their own, others the text's; a family name cannot leave its attribute", async () => {
    const fontNames = {
      text: "Noto Serif",
      "code.block": "Fira Code",
      "heading.1": "Inter",
      quote: "Noto Serif",
      link: 'Evil\' "/><x y="',
      "code.inline": null,
    };
    const all = parts(await written(write, "# Title\n\n> quoted [link](https://a.example)", { fontNames }));
    const faces = [...all["content.xml"].matchAll(/<style:font-face style:name="([^"]+)" svg:font-family="([^"]*)"/g)].map((found) => [
      found[1],
      found[2],
    ]);
    expect(faces).toEqual([
      ["Code", "&apos;Fira Code&apos;, &apos;Courier New&apos;, monospace"],
      ["Text", "&apos;Noto Serif&apos;, &apos;Liberation Sans&apos;, Helvetica, Arial"],
      ["Heading1", "&apos;Inter&apos;, &apos;Liberation Sans&apos;, Helvetica, Arial"],
      ["Link", "&apos;Evil &quot;/&gt;&lt;x y=&quot;&apos;, &apos;Liberation Sans&apos;, Helvetica, Arial"],
    ]);
    expect(all["styles.xml"]).toMatch(
      /style:name="Quotations"[^>]*>(?:<style:paragraph-properties[^>]*\/>)?<style:text-properties style:font-name="Text"/,
    );
    expect(() => wellFormed(all["content.xml"])).not.toThrow();
    expect(() => wellFormed(all["styles.xml"])).not.toThrow();
  });
});

describe("ODT pictures and own settings", () => {
  it("a captioned float is a text frame holding the picture and its caption; a bare float is a picture frame", async () => {
    const xml = await content(fixtureText("settings.md"));
    const framed =
      /<style:style style:name="(Float\d+)" style:family="graphic" style:parent-style-name="Frame"><style:graphic-properties[^>]*style:horizontal-pos="right"/.exec(
        xml,
      );
    expect(framed).not.toBeNull();
    expect(body(xml)).toMatch(
      new RegExp(
        `<draw:frame draw:style-name="${framed![1]}" draw:name="Frame\\d+" text:anchor-type="paragraph" svg:width="120pt"[^>]*><draw:text-box fo:min-height="[\\d.]+pt"><text:p text:style-name="Image"><draw:frame draw:name="Image\\d+" text:anchor-type="as-char" svg:width="120pt" svg:height="90pt"`,
      ),
    );
    expect(body(xml)).toContain('<text:p text:style-name="Figure">Float caption</text:p></draw:text-box>');
    expect(xml).toMatch(
      /<style:style style:name="Float\d+" style:family="graphic"><style:graphic-properties[^>]*style:horizontal-pos="left"/,
    );
  });

  it("own settings give an own paragraph style; a block that starts a page breaks before it", async () => {
    const xml = await content(fixtureText("settings.md"));
    const centred = /<text:p text:style-name="(P\d+)">Centred bold paragraph\.<\/text:p>/.exec(xml)![1];
    expect(xml).toMatch(
      new RegExp(
        `style:name="${centred}" style:family="paragraph" style:parent-style-name="Text_20_body"><style:paragraph-properties[^>]*fo:text-align="center"[^>]*/><style:text-properties[^>]*fo:font-weight="bold"`,
      ),
    );
    const heading = /<text:h text:style-name="(P\d+)" text:outline-level="2">On a new page<\/text:h>/.exec(xml)![1];
    expect(xml).toMatch(
      new RegExp(
        `style:name="${heading}" style:family="paragraph" style:parent-style-name="Heading_20_2"><style:paragraph-properties[^>]*fo:break-before="page"`,
      ),
    );
  });
});

describe("ODT lists and tables", () => {
  it.each([
    ["one paragraph takes the style with both edges", "- only", ["Bulleted_20_List_FirstLast"]],
    ["first and last take their edges", "1. a\n2. b\n3. c", ["Numbered_20_List_First", "Numbered_20_List", "Numbered_20_List_Last"]],
    ["nested lists share the list's edges", "- a\n  - b\n- c", ["Bulleted_20_List_First", "Bulleted_20_List", "Bulleted_20_List_Last"]],
  ])("%s", async (_, markdown, styles) => {
    const xml = await content(markdown);
    expect([...body(xml).matchAll(/<text:p text:style-name="([^"]+)"/g)].map((found) => found[1])).toEqual(styles);
    for (const style of new Set(styles.filter((name) => /_(First|Last|FirstLast)$/.test(name))))
      expect(xml).toContain(`style:name="${style}"`);
  });

  it("an ordered list that starts elsewhere keeps its start; task items lead with their box", async () => {
    const xml = body(await content("5. five\n6. six\n\n- [x] done\n- [ ] open"));
    expect(xml).toContain('<text:list-item text:start-value="5">');
    expect(xml).toContain("☑<text:tab/>done");
    expect(xml).toContain("☐<text:tab/>open");
  });

  it("a table inside a list item becomes tab-separated paragraphs", async () => {
    const xml = body(await content("- item\n\n  | a | b |\n  |---|---|\n  | 1 | 2 |"));
    expect(xml).not.toContain("<table:table");
    expect(xml).toContain("a<text:tab/>b");
    expect(xml).toContain("1<text:tab/>2");
  });

  it("a picture alone in a cell is as wide as its column inside the padding", async () => {
    const xml = body(await content("| ![p](assets/red.png) | b |\n|---|---|\n| c | d |"));
    // Two equal columns of the 467 pt column, less 6 pt of padding on each side.
    expect(xml).toMatch(/<table:table-cell[^>]*><text:p[^>]*><draw:frame[^>]*svg:width="221.5pt" svg:height="166.13pt"/);
  });

  it("a table has header rows, aligned cells and relative column widths", async () => {
    const xml = await content("| a | b |\n|:--|-------:|\n| 1 | 2 |");
    expect(body(xml)).toContain("<table:table-header-rows>");
    expect(body(xml)).toContain('text:style-name="Table_20_Contents_Right">2<');
    const widths = [...xml.matchAll(/style:rel-width="(\d+)\*"/g)].map((found) => Number(found[1]));
    expect(widths).toHaveLength(2);
    expect(widths[1]).toBeGreaterThan(widths[0]);
  });
});

describe("ODT running rows and metadata", () => {
  it("header and footer rows hold page fields and filled placeholders", async () => {
    const markdown = "---\ntitle: The Title\n---\n\n# Intro\n\n## Part A\n\ntext";
    const model = parseBlocks(markdown, { images: true });
    model.running = {
      header: rowOf("| {{title}} | {{page.heading}} |\n|---|---:|"),
      footer: rowOf("| {{page.number}} of {{page.count}} |\n|:---:|"),
      first: null,
    };
    const all = parts((await write(model, "doc", markdown, { pictures: fixturePictures() })) as Uint8Array);
    const styles = all["styles.xml"];
    expect(() => wellFormed(styles)).not.toThrow();
    expect(styles).toContain("<style:header><table:table");
    expect(styles).toContain(">The Title</text:p>");
    expect(styles).toContain('<text:chapter text:display="name" text:outline-level="2">Part A</text:chapter>');
    expect(styles).toContain('<text:page-number text:select-page="current">1</text:page-number> of <text:page-count>1</text:page-count>');
    expect(styles).toContain('text:style-name="Footer_Center"');
    expect(styles).toMatch(/<style:header-style><style:header-footer-properties fo:min-height="[\d.]+pt" fo:margin-bottom="8pt"/);
  });

  it("page size and margins come from the paper and the page", async () => {
    const styles = parts(
      await written(write, "a", {
        paper: { format: "letter", width: 792, height: 612 },
        page: { margin: { top: 30, bottom: 40, left: 50, right: 60 } },
      }),
    )["styles.xml"];
    expect(styles).toContain(
      'fo:page-width="792pt" fo:page-height="612pt" style:print-orientation="landscape" fo:margin-top="30pt" fo:margin-bottom="40pt" fo:margin-left="50pt" fo:margin-right="60pt"',
    );
  });

  const kept =
    '<?xml version="1.0" encoding="UTF-8"?><office:document-meta xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:dc="http://purl.org/dc/elements/1.1/" office:version="1.3"><office:meta><dc:title>Kept</dc:title><dc:date>2030-01-02T03:04:05</dc:date></office:meta></office:document-meta>';
  it.each([
    ["a kept meta part is written as it stands", { meta: kept }, "<dc:title>Kept</dc:title>"],
    ["a kept part that is no ODF meta document gives a fresh one", { meta: "<x/>" }, "<dc:title>report</dc:title>"],
    ["a kept part that is not well-formed gives a fresh one", { meta: "<office:document-meta" }, "<dc:title>report</dc:title>"],
    ["without one the meta part is fresh", undefined, "<dc:title>report</dc:title>"],
  ])("%s", async (_, properties, fragment) => {
    const meta = parts(await written(write, "a", { properties }))["meta.xml"];
    expect(meta).toContain(fragment);
    expect(() => wellFormed(meta)).not.toThrow();
    if (!properties || properties.meta !== kept)
      expect(meta).toMatch(/<meta:creation-date>\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d<\/meta:creation-date>/);
  });
});

describe("ODT read by LibreOffice", () => {
  let folder = "";
  let pdfs: string[] = [];
  beforeAll(async () => {
    folder = scratch();
    const paths = [];
    for (const [name, markdown] of documents) paths.push(saved(folder, `${name}.odt`, await written(write, markdown)));
    pdfs = soffice(paths, "pdf", folder);
  }, 300_000);

  it.each(documents.map(([name]) => name))("%s converts to PDF with its words in order", (name) => {
    const index = documents.findIndex(([known]) => known === name);
    expect(inOrder(pdfText(pdfs[index]), documentWords[name])).toEqual([]);
  });

  // Which constructs come back when LibreOffice turns the ODT into DOCX and our importer reads that.
  it("constructs survive a round trip through LibreOffice and the DOCX importer, or are reported lost", async () => {
    const path = saved(folder, "constructs.odt", await written(write, fixtureText("constructs.md")));
    const [docx] = soffice([path], "docx", folder);
    const result = await importDocument(new Uint8Array(readFileSync(docx)), "constructs.docx");
    const lost = new Set(["ordered list start", "task list", "picture alt text", "rule"]);
    expect(survivors(result.text)).toEqual(constructs.map(([construct]) => [construct, !lost.has(construct)]));
    // The importer tells of what it could not carry over.
    expect(result.lost).toContain("images");
  }, 300_000);

  it("constructs read back by our own ODT reader all survive, and nothing is reported lost", async () => {
    const result = await importDocument(await written(write, fixtureText("constructs.md")), "constructs.odt");
    expect(survivors(result.text)).toEqual(constructs.map(([construct]) => [construct, true]));
    expect(result.lost).toEqual([]);
  });
});
