// @vitest-environment happy-dom
import { describe, expect, test } from "vitest";
import { strToU8, zipSync } from "fflate";
import { importDocument } from "./dispatch";
import { readOdt } from "./odt";
import { makeOdt, type TestOdt } from "./testOdt";
import { pngOf, useXmlDom } from "./testDocx";

await useXmlDom();

async function markdownOf(body: string, options: TestOdt = {}) {
  const result = await importDocument(makeOdt(body, options), "test.odt");
  return { text: result.text, lost: result.lost, images: result.images };
}

const paragraphStyle = (name: string, properties: string, parent = "") =>
  `<style:style style:name="${name}" style:family="paragraph"${parent ? ` style:parent-style-name="${parent}"` : ""}>${properties}</style:style>`;
const textStyle = (name: string, properties: string) =>
  `<style:style style:name="${name}" style:family="text"><style:text-properties ${properties}/></style:style>`;

describe("blocks", () => {
  const named =
    `<office:styles>` +
    paragraphStyle("Quotations", "") +
    paragraphStyle("Preformatted_20_Text", "") +
    `<style:style style:name="Preformatted_20_Text" style:display-name="Preformatted Text" style:family="paragraph"/>` +
    `<text:list-style style:name="Numbers"><text:list-level-style-number text:level="1" style:num-format="1" text:start-value="3"/>` +
    `<text:list-level-style-bullet text:level="2"/></text:list-style>` +
    `</office:styles>`;
  const body =
    `<text:h text:outline-level="1">Title <text:span text:style-name="B">words</text:span></text:h>` +
    `<text:p>Some <text:span text:style-name="B">bold</text:span> and <text:a xlink:href="https://example.org/">a link</text:a>.</text:p>` +
    `<text:list text:style-name="Numbers"><text:list-item><text:p>three</text:p><text:list><text:list-item><text:p>inner</text:p></text:list-item></text:list></text:list-item>` +
    `<text:list-item><text:p>four</text:p></text:list-item></text:list>` +
    `<text:p text:style-name="Quotations">Quoted.</text:p>` +
    `<text:p text:style-name="Preformatted_20_Text">make<text:s text:c="2"/>all<text:line-break/>done</text:p>` +
    `<text:p text:style-name="Preformatted_20_Text"/><text:p text:style-name="Preformatted_20_Text">again</text:p><text:p text:style-name="Preformatted_20_Text"/>` +
    `<table:table><table:table-header-rows><table:table-row><table:table-cell><text:p>a</text:p></table:table-cell>` +
    `<table:table-cell><text:p>b</text:p></table:table-cell></table:table-row></table:table-header-rows>` +
    `<table:table-row><table:table-cell><text:p>c</text:p><text:p>d</text:p></table:table-cell><table:covered-table-cell/>` +
    `<table:table-cell><text:p>e</text:p></table:table-cell></table:table-row></table:table>`;
  const expected =
    "# Title words\n\nSome **bold** and [a link](https://example.org/).\n\n3. three\n   - inner\n4. four\n\n> Quoted.\n\n" +
    "```\nmake  all\ndone\n\nagain\n```\n\n| a | b |\n| --- | --- |\n| c d | e |\n";

  test.each([
    ["the usual prefixes", false],
    ["prefixes of its own for every namespace", true],
  ])("headings, links, lists, quotes, code and tables (%s)", async (_, isRenamed) => {
    const { text, lost } = await markdownOf(body, { named, styles: textStyle("B", `fo:font-weight="bold"`), isRenamed });
    expect(text).toBe(expected);
    expect(lost).toEqual([]);
  });

  test("a link of an unsafe scheme or within the document stays text", async () => {
    const links = `<text:p><text:a xlink:href="javascript:alert(1)">run</text:a> <text:a xlink:href="#part">jump</text:a> <text:a xlink:href="file:///etc/passwd">file</text:a></text:p>`;
    expect((await markdownOf(links)).text).toBe("run jump file\n");
  });

  test("a footnote is its citation in the text and a paragraph at the end", async () => {
    const note =
      `<text:p>Body<text:note text:note-class="footnote"><text:note-citation>1</text:note-citation>` +
      `<text:note-body><text:p>The note.</text:p></text:note-body></text:note> text.</text:p>`;
    expect((await markdownOf(note)).text).toBe("Body[1] text.\n\n[1] The note.\n");
  });

  test("title and subtitle styles, also through automatic styles, are headings", async () => {
    const named = `<office:styles>${paragraphStyle("Title", "")}${paragraphStyle("Subtitle", "", "Title")}</office:styles>`;
    const styles = paragraphStyle("P1", "", "Title") + paragraphStyle("P2", "", "Subtitle");
    const body = `<text:p text:style-name="P1">Report</text:p><text:p text:style-name="P2">Second</text:p><text:p>Text.</text:p>`;
    expect((await markdownOf(body, { named, styles })).text).toBe("# Report\n\n## Second\n\nText.\n");
  });

  test("large short paragraphs become headings when no heading is marked", async () => {
    const long = "This paragraph is the body of the document and long enough to weigh the most of all.";
    const styles =
      paragraphStyle("Big", `<style:text-properties fo:font-size="20pt"/>`) +
      paragraphStyle("Body", `<style:text-properties fo:font-size="11pt"/>`);
    const guessed = `<text:p text:style-name="Big">Overview</text:p><text:p text:style-name="Body">${long}</text:p>`;
    expect((await markdownOf(guessed, { styles })).text).toBe(`# Overview\n\n${long}\n`);
  });
});

describe("what is reported", () => {
  const styles =
    paragraphStyle("Red", `<style:text-properties fo:color="#ff0000"/>`) +
    paragraphStyle("Large", `<style:text-properties style:font-name="Georgia" fo:font-size="30pt"/>`) +
    paragraphStyle("Centred", `<style:paragraph-properties fo:text-align="center"/>`) +
    paragraphStyle("Justified", `<style:paragraph-properties fo:text-align="justify"/>`) +
    paragraphStyle("Marked", `<style:paragraph-properties fo:background-color="#ffff00"/>`) +
    textStyle("RedSpan", `fo:color="#ff0000"`);
  test.each([
    ["a paragraph style with a red font", `<text:p text:style-name="Red">red</text:p>`, ["colours"], "red\n"],
    [
      "a span with a red font",
      `<text:p>a <text:span text:style-name="RedSpan">red</text:span> word</text:p>`,
      [],
      "a [red]{color:#ff0000} word\n",
    ],
    ["a justified body paragraph", `<text:p text:style-name="Justified">text</text:p>`, ["alignment"], "text\n"],
    [
      "centred text in a table cell, the column's alignment",
      `<table:table><table:table-row><table:table-cell><text:p text:style-name="Centred">x</text:p></table:table-cell></table:table-row></table:table>`,
      [],
      "| x |\n| :---: |\n",
    ],
    ["an empty paragraph in a font of its own", `<text:p>text</text:p><text:p text:style-name="Large"/>`, [], "text\n"],
    ["a paragraph background", `<text:p text:style-name="Marked">text</text:p>`, ["highlighting"], "text\n"],
    ["a comment", `<text:p>text<office:annotation><text:p>said</text:p></office:annotation></text:p>`, ["comments"], "text\n"],
    ["a shape", `<text:p>text<draw:rect/></text:p>`, ["images"], "text\n"],
    [
      "a shape with words in it",
      `<text:p>text<draw:g><draw:custom-shape><text:p>in the</text:p><text:p>box</text:p><draw:enhanced-geometry/></draw:custom-shape></draw:g></text:p>`,
      ["images"],
      "text in the box\n",
    ],
  ])("%s", async (_, body, lost, text) => {
    const result = await markdownOf(body, { styles });
    expect(result.lost).toEqual(lost);
    expect(result.text).toBe(text);
  });

  test("a page header with text is reported", async () => {
    const named = `<office:master-styles><style:master-page style:name="Standard"><style:header><text:p>Head</text:p></style:header></style:master-page></office:master-styles>`;
    expect((await markdownOf("<text:p>text</text:p>", { named })).lost).toEqual(["running"]);
  });
});

describe("pictures", () => {
  const graphic = `<style:style style:name="Wrapped" style:family="graphic"><style:graphic-properties style:wrap="right" style:horizontal-pos="right"/></style:style>`;
  const image = (href: string) => `<draw:image xlink:href="${href}"/>`;

  test("a frame wrapped right with a caption gives one picture with its side and caption", async () => {
    const png = pngOf(40, 20);
    const body =
      `<text:p><draw:frame draw:style-name="Wrapped" text:anchor-type="paragraph" svg:width="60pt"><draw:text-box>` +
      `<text:p><draw:frame svg:width="30pt">${image("Pictures/p.png")}<svg:desc>A chart</svg:desc></draw:frame></text:p>` +
      `<text:p>Sales by month</text:p></draw:text-box></draw:frame></text:p><text:p>After.</text:p>`;
    const { text, images } = await markdownOf(body, { styles: graphic, files: { "Pictures/p.png": png } });
    expect(text).toBe('<!-- align:right wrap:text -->\n![A chart](assets/image.png "Sales by month")\n\nAfter.\n');
    expect([...images]).toEqual([["assets/image.png", png]]);
  });

  test.each([
    ["a name that climbs out of the archive", "../../../etc/passwd"],
    ["an absolute name", "/etc/hostname"],
    ["an entry that is no picture", "content.xml"],
  ])("%s gives no picture and is reported", async (_, href) => {
    const { text, images, lost } = await markdownOf(`<text:p>a<draw:frame>${image(href)}</draw:frame></text:p>`);
    expect(text).toBe("a\n");
    expect(images.size).toBe(0);
    expect(lost).toEqual(["images"]);
  });

  test("a picture given inline as base64 is kept under assets/", async () => {
    const png = pngOf(4, 4);
    const data = btoa(String.fromCharCode(...png));
    const { text, images } = await markdownOf(
      `<text:p><draw:frame><draw:image><office:binary-data>${data}</office:binary-data></draw:image></draw:frame></text:p>`,
    );
    expect(text).toBe("![](assets/image.png)\n");
    expect(images.get("assets/image.png")).toEqual(png);
  });
});

describe("refusals and limits", () => {
  test.each([
    ["bytes that are no archive", strToU8("not a zip")],
    ["an archive without content.xml", zipSync({ "styles.xml": strToU8("<x/>") })],
    [
      "content.xml without a text",
      zipSync({ "content.xml": strToU8(`<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"/>`) }),
    ],
    ["content.xml that is no XML", zipSync({ "content.xml": strToU8("<office:document-content") })],
  ])("%s is refused", async (_, bytes) => {
    await expect(readOdt(bytes)).rejects.toEqual({ kind: "notDocument", message: "It is not an OpenDocument text." });
  });

  test("deeply nested lists and spans end and keep their words", async () => {
    const lists = "<text:list><text:list-item>".repeat(5000) + "<text:p>deep list</text:p>" + "</text:list-item></text:list>".repeat(5000);
    const spans = "<text:p>" + "<text:span>".repeat(5000) + "deep span" + "</text:span>".repeat(5000) + "</text:p>";
    const { text } = await markdownOf(lists + spans);
    expect(text).toContain("deep list");
    expect(text).toContain("deep span");
  });
});
