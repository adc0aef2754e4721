// @vitest-environment happy-dom
import { describe, expect, test } from "vitest";
import { zipSync, strToU8 } from "fflate";
import { importDocument } from "./dispatch";
import { readDocx } from "./docx";
import { isReaderError } from "./result";
import { makeDocx, paragraph, pngOf, useXmlDom } from "./testDocx";

await useXmlDom();

async function markdownOf(bytes: Uint8Array) {
  const result = await importDocument(bytes, "test.docx");
  return { text: result.text, lost: result.lost, images: result.images };
}

async function refusal(bytes: Uint8Array): Promise<unknown> {
  return readDocx(bytes).then(
    () => null,
    (failure: unknown) => failure,
  );
}

describe("colours of runs", () => {
  const body =
    paragraph([["Plain "], ["warm", `<w:color w:val="FF0000"/><w:highlight w:val="yellow"/>`], [" words."]]) +
    paragraph([["A "], ["link", `<w:rStyle w:val="Hyperlink"/><w:color w:val="0563C1"/>`]]);

  test.each([
    ["the usual prefix", "w"],
    ["another prefix for the same namespace", "x"],
  ])("red text on a yellow highlight becomes one colour span, a link's blue stays out (%s)", async (_, prefix) => {
    const { text } = await markdownOf(makeDocx(body, { prefix, styles: [["Hyperlink", "Hyperlink", "character"]] }));
    expect(text).toBe("Plain [warm]{color:#ff0000 background:{ color:yellow }} words.\n\nA link\n");
  });

  test("empty run properties are left as they are", async () => {
    const { text } = await markdownOf(makeDocx(`<w:p><w:r><w:rPr/><w:t>Just text.</w:t></w:r></w:p>`));
    expect(text).toBe("Just text.\n");
  });
});

describe("structure the document only types", () => {
  const bold = (size: number) => `<w:b/><w:sz w:val="${size * 2}"/>`;
  const plain = `<w:sz w:val="22"/>`;
  const long = "This paragraph is the body text of the document and is long enough to weigh the most.";

  test("short bold lines at the body size become headings, one level below a larger size", async () => {
    const alone = makeDocx(paragraph([["Overview", bold(11)]]) + paragraph([[long, plain]]) + paragraph([["Not a heading:", bold(11)]]));
    expect((await markdownOf(alone)).text).toBe(`# Overview\n\n${long}\n\n**Not a heading:**\n`);
    const larger = makeDocx(paragraph([["Report", bold(16)]]) + paragraph([["Overview", bold(11)]]) + paragraph([[long, plain]]));
    expect((await markdownOf(larger)).text).toBe(`# Report\n\n## Overview\n\n${long}\n`);
  });

  test("typed numbers with a tab become an ordered list; a hyphen and one space stay text", async () => {
    const typed = makeDocx(
      `<w:p><w:r><w:t>1.</w:t></w:r><w:r><w:tab/><w:t>First</w:t></w:r></w:p>` +
        `<w:p><w:r><w:t>2.</w:t></w:r><w:r><w:tab/><w:t>Second</w:t></w:r></w:p>` +
        paragraph([["- not a list"]]),
    );
    expect((await markdownOf(typed)).text).toBe("1. First\n2. Second\n\n\\- not a list\n");
  });

  test("a numbered list interrupted by a paragraph goes on counting where it stopped", async () => {
    const numbering =
      `<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/></w:lvl></w:abstractNum>` +
      `<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>`;
    const item = (text: string) => paragraph([[text]], `<w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr>`);
    const docx = makeDocx(item("one") + item("two") + paragraph([["Between."]]) + item("three"), { numbering });
    expect((await markdownOf(docx)).text).toBe("1. one\n2. two\n\nBetween.\n\n3. three\n");
  });

  test("levels a list redefines in its level overrides give the kind, as LibreOffice writes them", async () => {
    const level = (at: number, format: string) => `<w:lvl w:ilvl="${at}"><w:start w:val="1"/><w:numFmt w:val="${format}"/></w:lvl>`;
    const numbering =
      `<w:abstractNum w:abstractNumId="1">${level(0, "decimal")}${level(1, "decimal")}</w:abstractNum>` +
      `<w:num w:numId="1"><w:abstractNumId w:val="1"/></w:num>` +
      `<w:num w:numId="2"><w:abstractNumId w:val="1"/><w:lvlOverride w:ilvl="1">${level(1, "bullet")}</w:lvlOverride>` +
      `<w:lvlOverride w:ilvl="1"/></w:num>`;
    const item = (text: string, list: number, at: number) =>
      paragraph([[text]], `<w:numPr><w:ilvl w:val="${at}"/><w:numId w:val="${list}"/></w:numPr>`);
    const docx = makeDocx(item("first", 1, 0) + item("nested bullet", 2, 1) + item("second", 1, 0) + item("third", 1, 1), {
      numbering,
    });
    expect((await markdownOf(docx)).text).toBe("1. first\n   - nested bullet\n2. second\n   1. third\n");
  });

  test("consecutive paragraphs in Courier New make one code block", async () => {
    const courier = `<w:rFonts w:ascii="Courier New" w:hAnsi="Courier New"/>`;
    const docx = makeDocx(paragraph([["Before."]]) + paragraph([["let a = 1;", courier]]) + paragraph([["let b = 2;", courier]]));
    expect((await markdownOf(docx)).text).toBe("Before.\n\n```\nlet a = 1;\nlet b = 2;\n```\n");
  });
});

describe("pictures", () => {
  const drawing = (frame: string, points: number, extra: string) =>
    `<w:p><w:r><w:drawing><wp:${frame}>${extra}<wp:extent cx="${points * 12700}" cy="${points * 6350}"/>` +
    `<wp:docPr id="1" name="Picture" title="A chart"/><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">` +
    `<pic:pic><pic:blipFill><a:blip r:embed="rImage"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:${frame}></w:drawing></w:r></w:p>`;
  const media: [string, string, Uint8Array][] = [["rImage", "chart.png", pngOf(200, 100)]];

  test("a picture anchored with square wrapping on the right floats right with its width; one at its natural size gets none", async () => {
    const anchored = drawing(
      "anchor",
      100,
      `<wp:positionH relativeFrom="margin"><wp:align>right</wp:align></wp:positionH><wp:wrapSquare wrapText="bothSides"/>`,
    );
    const { text, images } = await markdownOf(makeDocx(anchored + paragraph([["Text."]]) + drawing("inline", 150, ""), { media }));
    expect(text).toBe(
      `<!-- align:right wrap:text width:100 -->\n![A chart](assets/image.png "A chart")\n\nText.\n\n![A chart](assets/image.png "A chart")\n`,
    );
    expect([...images.keys()]).toEqual(["assets/image.png"]);
  });

  test("bytes that are no picture are dropped and reported", async () => {
    const { text, lost } = await markdownOf(makeDocx(drawing("inline", 10, ""), { media: [["rImage", "x.png", strToU8("nothing")]] }));
    expect(text).toBe("");
    expect(lost).toEqual(["images"]);
  });

  test("a picture of more pixels than the cap is refused with a reader error", async () => {
    const failure = await refusal(makeDocx(drawing("inline", 10, ""), { media: [["rImage", "huge.png", pngOf(20000, 20000)]] }));
    expect(isReaderError(failure)).toBe(true);
  });
});

describe("lost features", () => {
  test.each([
    ["a header holding only blank text", { header: paragraph([["   "]]) }, []],
    ["a header with text", { header: paragraph([["Company"]]) }, ["running"]],
  ])("%s", async (_, options, lost) => {
    expect((await markdownOf(makeDocx(paragraph([["Body."]]), options))).lost).toEqual(lost);
  });

  test("centred paragraphs and comments are reported; alignment inside a table is not", async () => {
    const table = `<w:tbl><w:tr><w:tc>${paragraph([["cell"]], `<w:jc w:val="center"/>`)}</w:tc></w:tr></w:tbl>`;
    expect((await markdownOf(makeDocx(table))).lost).toEqual([]);
    const centred = paragraph([["Middle"]], `<w:jc w:val="center"/>`) + `<w:p><w:r><w:commentReference w:id="0"/></w:r></w:p>`;
    expect((await markdownOf(makeDocx(centred))).lost).toEqual(["alignment", "comments"]);
  });
});

describe("refusals", () => {
  const stored = zipSync({ "word/document.xml": strToU8("<w:document/>") }, { level: 0 });
  // The central directory's uncompressed size of the one entry, claimed to be 600 MB.
  const claiming = stored.slice();
  let central = claiming.length - 4;
  while (!(claiming[central] === 0x50 && claiming[central + 1] === 0x4b && claiming[central + 2] === 1 && claiming[central + 3] === 2))
    central--;
  new DataView(claiming.buffer).setUint32(central + 24, 600 * 1024 * 1024, true);

  test.each([
    ["bytes that are no archive", strToU8("PK but not really an archive"), "It is not a Word document."],
    ["an archive without a document part", zipSync({ "other.xml": strToU8("<x/>") }), "It is not a Word document."],
    [
      "an archive that declares more than the cap",
      claiming,
      "The document is too large to open: it holds more than 64 MB of XML in one part.",
    ],
  ])("%s", async (_, bytes, message) => {
    expect(await refusal(bytes)).toMatchObject({ kind: "notDocument", message });
  });
});
