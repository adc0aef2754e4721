import { describe, expect, it } from "vitest";
import { unzipSync } from "fflate";
import { DOMParser } from "@xmldom/xmldom";
import { defaultPaper } from "../../document/style/paper";
import { pngOf } from "../../pictures";
import parseBlocks from "../../document/blocks/blocks";
import { escapeXml, write } from "./index";
import { docxOf, optionsOf, partsOf } from "./testExport";

const png = pngOf({ width: 40, height: 20, channels: 3, data: new Uint8Array(40 * 20 * 3).fill(90) });
const svg = new TextEncoder().encode('<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="40" height="20"/></svg>');
// An SVG as the dispatch hands it over: with its PNG twin at twice the size.
const svgPictures = new Map([
  [
    "assets/chart.svg",
    { kind: "svg", type: "image/svg+xml", extension: "svg", width: 40, height: 20, bytes: svg, png: { bytes: png, width: 80, height: 40 } },
  ],
]);

// Every part must be well-formed: a parse error fails the test.
function parse(xml: string): Document {
  const fail = (message: string) => {
    throw new Error(message);
  };
  return new DOMParser({ errorHandler: { warning: fail, error: fail, fatalError: fail } }).parseFromString(
    xml,
    "application/xml",
  ) as unknown as Document;
}

const elements = (xml: string, name: string): Element[] => Array.from(parse(xml).getElementsByTagName(name));
const attribute = (element: Element | undefined, name: string) => element?.getAttribute(name) ?? null;
const texts = (xml: string) =>
  elements(xml, "w:t")
    .map((t) => t.textContent)
    .join("");

async function partsOfText(text: string, pictures: Record<string, Uint8Array> = {}, extra = {}) {
  return partsOf(await docxOf(text, pictures, extra));
}

describe("the package", () => {
  it("writes its parts in order, each an XML 1.0 part with the declaration", async () => {
    const text =
      '<!-- lumisoria v1 page:{ header:{ content:"| {{page.number}} |\\n|---|" first:"" } } -->\n# Report\n\n![Chart](assets/chart.svg)';
    const bytes = await docxOf(text, {}, { pictures: svgPictures });
    const names = Object.keys(unzipSync(bytes));
    expect(names).toEqual([
      "[Content_Types].xml",
      "_rels/.rels",
      "docProps/core.xml",
      "word/document.xml",
      "word/_rels/document.xml.rels",
      "word/styles.xml",
      "word/numbering.xml",
      "word/fontTable.xml",
      "word/header1.xml",
      "word/_rels/header1.xml.rels",
      "word/header2.xml",
      "word/_rels/header2.xml.rels",
      // The model has first-page rows, so the first page gets its own (empty) footer.
      "word/footer1.xml",
      "word/_rels/footer1.xml.rels",
      "word/media/image1.svg",
      "word/media/image1.png",
    ]);
    const parts = partsOf(bytes);
    for (const name of names.filter((n) => /\.(xml|rels)$/.test(n))) {
      expect(parts[name].startsWith('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'), name).toBe(true);
      parse(parts[name]);
    }
    const types = parts["[Content_Types].xml"];
    expect(elements(types, "Default").map((d) => [attribute(d, "Extension"), attribute(d, "ContentType")])).toEqual([
      ["rels", "application/vnd.openxmlformats-package.relationships+xml"],
      ["xml", "application/xml"],
      ["svg", "image/svg+xml"],
      ["png", "image/png"],
    ]);
    expect(elements(types, "Override").map((o) => attribute(o, "PartName"))).toEqual([
      "/word/document.xml",
      "/word/styles.xml",
      "/word/numbering.xml",
      "/word/fontTable.xml",
      "/word/header1.xml",
      "/word/header2.xml",
      "/word/footer1.xml",
      "/docProps/core.xml",
    ]);
  });

  it("gives an SVG its PNG twin under the same number, the twin drawn and the SVG in the extension", async () => {
    const parts = await partsOfText("![Chart](assets/chart.svg)", {}, { pictures: svgPictures });
    const relations = elements(parts["word/_rels/document.xml.rels"], "Relationship").map((r) => [
      attribute(r, "Id"),
      attribute(r, "Target"),
    ]);
    expect(relations).toContainEqual(["rIdImage1", "media/image1.svg"]);
    expect(relations).toContainEqual(["rIdImage1Png", "media/image1.png"]);
    const blip = elements(parts["word/document.xml"], "a:blip")[0];
    expect(attribute(blip, "r:embed")).toBe("rIdImage1Png");
    expect(attribute(elements(parts["word/document.xml"], "asvg:svgBlip")[0], "r:embed")).toBe("rIdImage1");
  });

  it("writes fresh core properties with the name and the time to the second", async () => {
    const core = (await partsOfText("Text.", {}, {}))["docProps/core.xml"];
    expect(elements(core, "dc:title")[0].textContent).toBe("test");
    expect(elements(core, "dcterms:created")[0].textContent).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/);
  });

  it("writes the kept core, app and custom properties back in their order", async () => {
    const kept = {
      "docProps/custom.xml":
        '<?xml version="1.0"?><Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties"/>',
      "docProps/core.xml":
        '<?xml version="1.0"?><cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>Kept</dc:title></cp:coreProperties>',
      "docProps/app.xml":
        '<?xml version="1.0"?><Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"/>',
    };
    const parts = await partsOfText("Text.", {}, { properties: kept });
    expect(parts["docProps/core.xml"]).toBe(kept["docProps/core.xml"]);
    expect(parts["docProps/app.xml"]).toBe(kept["docProps/app.xml"]);
    expect(parts["docProps/custom.xml"]).toBe(kept["docProps/custom.xml"]);
    const relations = elements(parts["_rels/.rels"], "Relationship").map((r) => [attribute(r, "Id"), attribute(r, "Target")]);
    expect(relations).toEqual([
      ["rId1", "word/document.xml"],
      ["rId2", "docProps/core.xml"],
      ["rId3", "docProps/app.xml"],
      ["rId4", "docProps/custom.xml"],
    ]);
  });
});

describe("escaping", () => {
  it.each([
    ["markup characters", `a < b & c > d "e"`, "a &lt; b &amp; c &gt; d &quot;e&quot;"],
    ["control characters XML cannot hold", "a\u0000b\u0008c\u000bd\u000ce\u001ff\ufffeg\uffffh", "abcdefgh"],
    ["tabs, line feeds and returns", "a\tb\nc\rd", "a\tb\nc\rd"],
    ["letters beyond the basic plane", "日本 😀 é", "日本 😀 é"],
  ])("%s", (_, text, escaped) => {
    expect(escapeXml(text)).toBe(escaped);
  });

  it("leaves no way for document text to add markup to any part", async () => {
    const hostile = `</w:t></w:r><w:r><w:t>x"'&\u0001`;
    const text = `# ${hostile}\n\n${hostile} [${hostile}](https://e.org/?a="b"&c=<d>)\n\n![${hostile}](assets/p.png "${hostile.replace(/"/g, "")}")`;
    const bytes = await docxOf(text, { "assets/p.png": png });
    const parts = partsOf(bytes);
    for (const name of Object.keys(parts).filter((n) => /\.(xml|rels)$/.test(n))) parse(parts[name]);
    const document = parts["word/document.xml"];
    expect(texts(document)).toContain(`</w:t></w:r><w:r><w:t>x"'&`);
    expect(document).not.toContain("\u0001");
    const link = elements(parts["word/_rels/document.xml.rels"], "Relationship").find((r) => attribute(r, "Id") === "rIdLink1");
    expect(attribute(link, "Target")).toBe("https://e.org/?a=%22b%22&c=%3Cd%3E");
    expect(attribute(elements(document, "wp:docPr")[0], "descr")).toBe(`</w:t></w:r><w:r><w:t>x"'&`);
  });
});

describe("the document name", () => {
  it("is escaped in the fresh core properties", async () => {
    const model = parseBlocks("Text.");
    const bytes = (await write(model, `</dc:title><x>"&\u0002`, "Text.", optionsOf("Text."))) as Uint8Array;
    const core = partsOf(bytes)["docProps/core.xml"];
    expect(elements(core, "dc:title")[0].textContent).toBe(`</dc:title><x>"&`);
  });
});

describe("links", () => {
  it("gives a target used twice one relationship, and a run of one link one hyperlink", async () => {
    const parts = await partsOfText("[one](https://e.org) and [**two** too](https://e.org) and [three](mailto:a@e.org)");
    const links = elements(parts["word/_rels/document.xml.rels"], "Relationship").filter((r) => attribute(r, "Id")!.startsWith("rIdLink"));
    expect(links.map((r) => [attribute(r, "Id"), attribute(r, "Target"), attribute(r, "TargetMode")])).toEqual([
      ["rIdLink1", "https://e.org", "External"],
      ["rIdLink2", "mailto:a@e.org", "External"],
    ]);
    const hyperlinks = elements(parts["word/document.xml"], "w:hyperlink");
    expect(hyperlinks.map((h) => [attribute(h, "r:id"), h.textContent])).toEqual([
      ["rIdLink1", "one"],
      ["rIdLink1", "two too"],
      ["rIdLink2", "three"],
    ]);
  });

  it("percent-encodes in a target the characters no URI may hold", async () => {
    const parts = await partsOfText("[a](<https://e.org/a b|c>) [b](https://e.org/ü?q={x})");
    const targets = elements(parts["word/_rels/document.xml.rels"], "Relationship").filter((r) =>
      attribute(r, "Id")!.startsWith("rIdLink"),
    );
    expect(targets.map((r) => attribute(r, "Target"))).toEqual(["https://e.org/a%20b%7Cc", "https://e.org/ü?q=%7Bx%7D"]);
  });

  it.each([
    ["a script", "javascript:alert(1)"],
    ["a local file", "file:///etc/passwd"],
    ["a script behind a tab", "java\tscript:alert(1)"],
  ])("writes a link to %s as plain text", async (_, target) => {
    const parts = await partsOfText(`[click](<${target}>) here`);
    expect(elements(parts["word/document.xml"], "w:hyperlink")).toEqual([]);
    expect(texts(parts["word/document.xml"])).toBe("click here");
    expect(parts["word/_rels/document.xml.rels"]).not.toContain("rIdLink");
  });
});

describe("running header and footer", () => {
  const row = (content: string) => `<!-- lumisoria v1 page:{ footer:{ content:"${content}" } } -->\n`;

  it.each([
    ["a level-2 heading", "# Book\n\n## Chapter one\n\n## Chapter two", ' STYLEREF "heading 2" ', "Chapter one"],
    ["only level-1 headings", "# Book\n\nText.", ' STYLEREF "heading 1" ', "Book"],
  ])("a heading field names level 2 in a document with %s, else level 1", async (_, body, instruction, shown) => {
    const footer = (await partsOfText(row("| {{page.heading}} |\\n|---|") + body))["word/footer1.xml"];
    const field = elements(footer, "w:fldSimple")[0];
    expect(attribute(field, "w:instr")).toBe(instruction);
    expect(field.textContent).toBe(shown);
  });

  it("writes page fields in cells aligned per column and fills the other placeholders", async () => {
    const text =
      `---\ntitle: Annual\nclient: ACME\n---\n` +
      row("| {{title}} for {{client}} | {{file.name}} | {{page.number}} of {{page.count}} |\\n|:--|:-:|--:|") +
      "Text.";
    const footer = (await partsOfText(text))["word/footer1.xml"];
    const cells = elements(footer, "w:tc");
    expect(cells.map((cell) => cell.textContent)).toEqual(["Annual for ACME", "test.md", "1 of 1"]);
    expect(cells.map((cell) => attribute(cell.getElementsByTagName("w:jc")[0], "w:val"))).toEqual(["left", "center", "right"]);
    expect(elements(footer, "w:fldSimple").map((f) => attribute(f, "w:instr"))).toEqual([" PAGE ", " NUMPAGES "]);
    expect(elements(footer, "w:tblLayout").map((l) => attribute(l, "w:type"))).toEqual(["fixed"]);
  });

  it("lists the default rows, then the first-page rows, and marks a distinct first page", async () => {
    const text =
      '<!-- lumisoria v1 page:{ header:{ content:"| A |\\n|---|" first:"| B |\\n|---|" } footer:{ content:"| C |\\n|---|" } } -->\nText.';
    const parts = await partsOfText(text);
    const section = elements(parts["word/document.xml"], "w:sectPr")[0];
    const references = Array.from(section.childNodes).filter((n) => (n as Element).tagName?.endsWith("Reference")) as Element[];
    expect(references.map((r) => [r.tagName, attribute(r, "w:type"), attribute(r, "r:id")])).toEqual([
      ["w:headerReference", "default", "rIdRunning1"],
      ["w:headerReference", "first", "rIdRunning2"],
      ["w:footerReference", "default", "rIdRunning3"],
      ["w:footerReference", "first", "rIdRunning4"],
    ]);
    expect(section.getElementsByTagName("w:titlePg").length).toBe(1);
    expect([1, 2].map((n) => texts(parts[`word/header${n}.xml`]))).toEqual(["A", "B"]);
    expect([1, 2].map((n) => texts(parts[`word/footer${n}.xml`]))).toEqual(["C", ""]);
  });
});

describe("page and tables", () => {
  it("writes the paper and margins of the settings line, landscape when wider than high", async () => {
    const parts = await partsOfText(
      "<!-- lumisoria v1 page:{ size:letter orientation:landscape margin:{ left:72 right:36 top:48 bottom:40 } } -->\nText.",
    );
    const size = elements(parts["word/document.xml"], "w:pgSz")[0];
    expect([attribute(size, "w:w"), attribute(size, "w:h"), attribute(size, "w:orient")]).toEqual(["15840", "12240", "landscape"]);
    const margins = elements(parts["word/document.xml"], "w:pgMar")[0];
    expect(["top", "right", "bottom", "left", "header", "footer", "gutter"].map((side) => attribute(margins, `w:${side}`))).toEqual([
      "960",
      "720",
      "800",
      "1440",
      "400",
      "400",
      "0",
    ]);
  });

  it("keeps every width positive on a custom paper narrower than its side margins", async () => {
    // The narrowest custom paper with the widest side margins.
    const page = { paper: { format: "custom", width: 144, height: 400 }, page: { margin: { left: 144, right: 144 } } };
    const text = "| a | b |\n|----|----|\n| 1 | ![p](assets/p.png) |\n\n![p](assets/p.png)";
    const document = (await partsOfText(text, { "assets/p.png": png }, page))["word/document.xml"];
    const widths = [...elements(document, "w:gridCol"), ...elements(document, "w:tblW")].map((e) => Number(attribute(e, "w:w")));
    const extents = elements(document, "wp:extent").flatMap((e) => [Number(attribute(e, "cx")), Number(attribute(e, "cy"))]);
    expect(widths.every((w) => Number.isInteger(w) && w > 0)).toBe(true);
    expect(extents.every((w) => w > 0)).toBe(true);
  });

  // The factory paper less the factory side margins of 64 points each, in twips.
  const textWidth = Math.round((defaultPaper().width - 128) * 20);

  it.each([
    ["every column fitting its content", "| a | b |\n|-|-|\n| 1 | 2 |", ["0", "auto"]],
    ["two columns of 15 dashes", "| a | b |\n|---------------|---------------|\n| 1 | 2 |", [String(Math.floor(textWidth * 0.5)), "dxa"]],
    ["equal columns", "| a | b |\n|---|---|\n| 1 | 2 |", ["0", "auto"]],
  ])("a table of %s has the width of the width model", async (_, table, width) => {
    const tblW = elements((await partsOfText(table))["word/document.xml"], "w:tblW")[0];
    expect([attribute(tblW, "w:w"), attribute(tblW, "w:type")]).toEqual(width);
  });

  it("repeats the header row, writes its cells in Table Text and its borders in the table's style", async () => {
    const document = (await partsOfText("<!-- border:{ style:dashed } -->\n| H1 | H2 |\n|:--|--:|\n| a | b |"))["word/document.xml"];
    const rows = elements(document, "w:tr");
    expect(rows.map((r) => r.getElementsByTagName("w:tblHeader").length)).toEqual([1, 0]);
    const borders = elements(document, "w:tblBorders")[0];
    expect(Array.from(borders.childNodes).map((b) => [(b as Element).tagName, attribute(b as Element, "w:val")])).toEqual(
      ["w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"].map((edge) => [edge, "dashed"]),
    );
    const cells = elements(document, "w:tc");
    expect(cells.map((c) => attribute(c.getElementsByTagName("w:pStyle")[0], "w:val"))).toEqual(Array(4).fill("TableText"));
    expect(cells.map((c) => attribute(c.getElementsByTagName("w:jc")[0], "w:val"))).toEqual(["left", "right", "left", "right"]);
    const borderless = elements(
      (await partsOfText("<!-- border:{ style:none } -->\n| a |\n|---|\n| b |"))["word/document.xml"],
      "w:tblBorders",
    )[0];
    expect(Array.from(borderless.childNodes).map((b) => attribute(b as Element, "w:val"))).toEqual(Array(6).fill("nil"));
  });
});

describe("pictures alone in a cell", () => {
  it.each([
    // 40 pixels are 30 points; a fitting column would otherwise stretch it over the text width.
    ["keeps its natural size in a column that fits its content", "| a | b |\n|--|-|\n| x | ![p](assets/p.png) |", 30],
    // The factory padding is 6 points a side.
    [
      "fills a column of its own width less the padding",
      "| a | b |\n|------------|------------------------------|\n| x | ![p](assets/p.png) |",
      null,
    ],
  ])("%s", async (_, table, points) => {
    const document = (await partsOfText(table, { "assets/p.png": png }))["word/document.xml"];
    const width = Number(attribute(elements(document, "wp:extent")[0], "cx")) / 12700;
    const column = Number(attribute(elements(document, "w:gridCol")[1], "w:w")) / 20;
    expect(width).toBeCloseTo(points ?? column - 12, 1);
  });
});

describe("lists", () => {
  it("numbers each list with its levels: decimal from its start, bullets per depth, task boxes in the text", async () => {
    const parts = await partsOfText("3. three\n4. four\n   - inner\n\nText.\n\n- [ ] open\n- [x] done");
    const numbering = parts["word/numbering.xml"];
    const abstracts = elements(numbering, "w:abstractNum");
    expect(abstracts.map((a) => attribute(a, "w:abstractNumId"))).toEqual(["1", "2"]);
    const level = (a: Element, n: number) => a.getElementsByTagName("w:lvl")[n];
    const value = (l: Element, name: string) => attribute(l.getElementsByTagName(name)[0], "w:val");
    expect(abstracts.map((a) => a.getElementsByTagName("w:lvl").length)).toEqual([9, 9]);
    expect([
      value(level(abstracts[0], 0), "w:numFmt"),
      value(level(abstracts[0], 0), "w:start"),
      value(level(abstracts[0], 0), "w:lvlText"),
    ]).toEqual(["decimal", "3", "%1."]);
    expect(value(level(abstracts[0], 1), "w:numFmt")).toBe("bullet");
    expect(value(level(abstracts[0], 1), "w:lvlText")).not.toBe("");
    expect([value(level(abstracts[1], 0), "w:suff"), value(level(abstracts[1], 0), "w:lvlText")]).toEqual(["nothing", ""]);
    expect(elements(numbering, "w:num").map((n) => [attribute(n, "w:numId"), value(n, "w:abstractNumId")])).toEqual([
      ["1", "1"],
      ["2", "2"],
    ]);
    const paragraphs = elements(parts["word/document.xml"], "w:p").filter((p) => p.getElementsByTagName("w:numPr").length);
    expect(paragraphs.map((p) => [value(p, "w:pStyle"), value(p, "w:ilvl"), value(p, "w:numId")])).toEqual([
      ["ListNumber", "0", "1"],
      ["ListNumber", "0", "1"],
      ["ListNumber", "1", "1"],
      ["TaskList", "0", "2"],
      ["TaskList", "0", "2"],
    ]);
    // The box is followed by a tab, the numbering showing no marker of its own.
    expect(paragraphs[3].getElementsByTagName("w:tab").length).toBe(1);
    expect(paragraphs.slice(3).map((p) => p.textContent)).toEqual(["☐open", "☑done"]);
  });
});

describe("own settings of a block", () => {
  it("writes spacing, indentation, alignment and run looks, an explicit not-bold in a light heading and the own face's name", async () => {
    const text =
      "<!-- font:{ size:14 weight:700 } color:red align:center margin:{ left:2 } -->\nOwn **text**.\n\n" +
      "<!-- font:{ weight:400 } -->\n## Light heading\n\n" +
      '<!-- font:{ family:"Fira Mono" } -->\n```\ncode\n```';
    const document = (await partsOfText(text, {}, { fontNames: { "own code.block 400 Fira Mono": "Fira Mono Named" } }))[
      "word/document.xml"
    ];
    const [own, heading, code] = elements(document, "w:p");
    const value = (element: Element, name: string, key = "w:val") => attribute(element.getElementsByTagName(name)[0], key);
    // Two text sizes of 11 points: 440 twips.
    expect([value(own, "w:ind", "w:left"), value(own, "w:jc"), value(own, "w:sz"), value(own, "w:color")]).toEqual([
      "440",
      "center",
      "28",
      "D70015",
    ]);
    expect(Array.from(own.getElementsByTagName("w:r")).map((r) => r.getElementsByTagName("w:b").length)).toEqual([1, 1, 1]);
    expect(value(heading, "w:b")).toBe("0");
    expect(value(code, "w:rFonts", "w:ascii")).toBe("Fira Mono Named");
  });
});

describe("empty list items", () => {
  it("gives an empty item an empty paragraph that keeps its number", async () => {
    const document = (await partsOfText("1. one\n2.\n3. three"))["word/document.xml"];
    const numbered = elements(document, "w:p").filter((p) => p.getElementsByTagName("w:numPr").length);
    expect(numbered.map((p) => p.textContent)).toEqual(["one", "", "three"]);
  });
});

describe("styles and page breaks", () => {
  it("names the styles of the looks and the families the export names", async () => {
    const styles = (await partsOfText("Text.", {}, { fontNames: { text: "Lato", "code.block": "Fira Mono", "heading.1": "Lato" } }))[
      "word/styles.xml"
    ];
    const named = elements(styles, "w:style").map((s) => [
      attribute(s, "w:styleId"),
      attribute(s.getElementsByTagName("w:name")[0], "w:val"),
    ]);
    expect(named).toEqual([
      ["Normal", "Normal"],
      ...[1, 2, 3, 4, 5, 6].map((n) => [`Heading${n}`, `heading ${n}`]),
      ["Quote", "Quote"],
      ["ListParagraph", "List Paragraph"],
      ["ListNumber", "List Number"],
      ["ListBullet", "List Bullet"],
      ["TaskList", "Task List"],
      ["Figure", "Figure"],
      ["ImageCaption", "Image Caption"],
      ["TableText", "Table Text"],
      ["SourceCode", "Source Code"],
      ["HorizontalRule", "Horizontal Rule"],
      ["Header", "header"],
      ["Footer", "footer"],
      ["DefaultParagraphFont", "Default Paragraph Font"],
      ["VerbatimChar", "Verbatim Char"],
      ["Hyperlink", "Hyperlink"],
      ["TableNormal", "Normal Table"],
    ]);
    const defaults = elements(styles, "w:rPrDefault")[0];
    expect(attribute(defaults.getElementsByTagName("w:rFonts")[0], "w:ascii")).toBe("Lato");
    expect(attribute(defaults.getElementsByTagName("w:sz")[0], "w:val")).toBe("22");
    const code = elements(styles, "w:style").find((s) => attribute(s, "w:styleId") === "SourceCode")!;
    expect(attribute(code.getElementsByTagName("w:rFonts")[0], "w:ascii")).toBe("Fira Mono");
    const unnamed = (await partsOfText("Text."))["word/styles.xml"];
    expect(attribute(elements(unnamed, "w:rPrDefault")[0].getElementsByTagName("w:rFonts")[0], "w:ascii")).toBe("Calibri");
  });

  it.each([
    [
      "a style that breaks: the first block of the document is held back",
      "<!-- lumisoria v1 heading:{ 2:{ break:{ before:page } } } -->\n## A\n\ntext\n\n## B",
      ['<w:pageBreakBefore w:val="0"/>', ""],
    ],
    ["a block of its own that breaks", "# A\n\n<!-- break:{ before:page } -->\n# B", ["", "<w:pageBreakBefore/>"]],
  ])("marks page breaks relative to the style for %s", async (_, text, marks) => {
    const document = (await partsOfText(text))["word/document.xml"];
    const headings = elements(document, "w:p").filter((p) =>
      /^Heading/.test(attribute(p.getElementsByTagName("w:pStyle")[0], "w:val") ?? ""),
    );
    const markOf = (p: Element) => {
      const mark = p.getElementsByTagName("w:pageBreakBefore")[0];
      return mark ? (attribute(mark, "w:val") === "0" ? '<w:pageBreakBefore w:val="0"/>' : "<w:pageBreakBefore/>") : "";
    };
    expect(headings.map(markOf)).toEqual(marks);
  });
});

describe("pictures", () => {
  it("floats a wrapped picture beside the text with its caption in a text box below it", async () => {
    const document = (
      await partsOfText('<!-- align:right wrap:text -->\n![A chart](assets/p.png "Sales")\n\nText beside.', { "assets/p.png": png })
    )["word/document.xml"];
    const anchors = elements(document, "wp:anchor");
    expect(anchors.length).toBe(2);
    expect(anchors.map((a) => a.getElementsByTagName("wp:wrapSquare").length)).toEqual([1, 1]);
    expect(elements(document, "wp:docPr").map((d) => attribute(d, "name"))).toEqual(["Picture 1", "Text Box 2"]);
    expect(elements(document, "wp:align").map((a) => a.textContent)).toEqual(["right", "right"]);
    expect(anchors[1].getElementsByTagName("w:pStyle")[0].getAttribute("w:val")).toBe("ImageCaption");
    expect(Array.from(anchors[1].getElementsByTagName("w:t")).map((t) => t.textContent)).toEqual(["Sales"]);
  });

  it("gives a picture the shadow of the image look", async () => {
    const document = (await partsOfText("<!-- lumisoria v1 image:{ shadow:narrow } -->\n![a](assets/p.png)", { "assets/p.png": png }))[
      "word/document.xml"
    ];
    const shadow = elements(document, "a:outerShdw")[0];
    expect([attribute(shadow, "blurRad"), attribute(shadow, "dist"), attribute(shadow, "dir")]).toEqual(["76200", "19050", "5400000"]);
    expect(attribute(shadow.getElementsByTagName("a:alpha")[0], "val")).toBe("35000");
    const extent = elements(document, "wp:effectExtent")[0];
    expect(["l", "t", "r", "b"].map((side) => attribute(extent, side))).toEqual(["76200", "57150", "76200", "95250"]);
  });

  it("writes a picture that could not be read as its alt text", async () => {
    const document = (await partsOfText("![The missing chart](assets/gone.png)"))["word/document.xml"];
    expect(elements(document, "w:drawing")).toEqual([]);
    expect(texts(document)).toBe("The missing chart");
  });
});
