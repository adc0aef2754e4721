// @vitest-environment happy-dom
import { describe, expect, test } from "vitest";
import { strToU8, unzipSync, zipSync } from "fflate";
import { importDocument } from "./dispatch";
import { frontmatterValues } from "../document/settings/frontmatter";
import { makeDocx, paragraph, useXmlDom } from "./testDocx";
import { makeOdt } from "./testOdt";

await useXmlDom();

const core = `<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties"
  xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/">
  <dc:title>Field notes</dc:title><dc:creator>Ada Example</dc:creator><cp:keywords>moss, stones</cp:keywords>
  <dcterms:modified>2024-01-01T00:00:00Z</dcterms:modified></cp:coreProperties>`;
const meta = `<office:document-meta xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
  xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" xmlns:dc="http://purl.org/dc/elements/1.1/"><office:meta>
  <dc:title>Field notes</dc:title><meta:initial-creator>Ada Example</meta:initial-creator><dc:creator>Last Saver</dc:creator>
  <meta:keyword>moss</meta:keyword><meta:keyword>stones</meta:keyword></office:meta></office:document-meta>`;

const withCore = (bytes: Uint8Array, xml: string) => zipSync({ ...unzipSync(bytes), "docProps/core.xml": strToU8(xml) });
const fields = "---\ntitle: Field notes\nauthor: Ada Example\nkeywords: moss, stones\n---\n\nWords.\n";

describe("document properties into the frontmatter", () => {
  test.each([
    ["Word", "a.docx", withCore(makeDocx(paragraph([["Words."]])), core)],
    [
      "OpenDocument (the first creator is the author)",
      "a.odt",
      makeOdt("<text:p>Words.</text:p>", { files: { "meta.xml": strToU8(meta) } }),
    ],
    [
      "RTF, in its code page",
      "a.rtf",
      strToU8(
        String.raw`{\rtf1\ansi\ansicpg1252{\info{\title Field notes}{\author Ada Example}{\keywords moss, stones}{\revtim\yr2024}}Words.\par}`,
      ),
    ],
    [
      "a page",
      "a.html",
      strToU8(`<html><head><title>Field notes</title><meta name="Author" content="Ada Example"><meta name="keywords" content="moss, stones">
        <meta name="generator" content="Other"></head><body><p>Words.</p></body></html>`),
    ],
  ])("%s", async (_, name, bytes) => {
    expect((await importDocument(bytes, name)).text).toBe(fields);
  });

  test.each([
    ["Word without a core part", "a.docx", makeDocx(paragraph([["Words."]]))],
    ["OpenDocument without meta", "a.odt", makeOdt("<text:p>Words.</text:p>")],
    ["RTF without an info group", "a.rtf", strToU8(String.raw`{\rtf1\ansi Words.\par}`)],
    ["a page without a title", "a.html", strToU8("<p>Words.</p>")],
    [
      "a page whose title is its file's name",
      "Report.html",
      strToU8("<html><head><title>report</title></head><body><p>Words.</p></body></html>"),
    ],
    [
      "Word with an empty title",
      "a.docx",
      withCore(
        makeDocx(paragraph([["Words."]])),
        core.replace(/<dc:title>.*?<\/dc:title><dc:creator>.*?<\/dc:creator><cp:keywords>.*?<\/cp:keywords>/, "<dc:title> </dc:title>"),
      ),
    ],
    ["Word with a core part that does not parse", "a.docx", withCore(makeDocx(paragraph([["Words."]])), "<cp:coreProperties")],
  ])("nothing for %s", async (_, name, bytes) => {
    expect((await importDocument(bytes, name)).text).toBe("Words.\n");
  });

  test("a title cannot close the frontmatter or add fields", async () => {
    const page = strToU8(
      `<html><head><title>a: b</title><meta name="author" content="&#10;---&#10;x: y"></head><body><p>Words.</p></body></html>`,
    );
    const { text } = await importDocument(page, "a.html");
    expect(frontmatterValues(text)).toEqual({ title: "a: b", author: "--- x: y", meta: { title: "a: b", author: "--- x: y" } });
    expect(text.endsWith("---\n\nWords.\n")).toBe(true);
  });

  test("RTF text in Unicode escapes and code page bytes", async () => {
    const rtf = String.raw`{\rtf1\ansi\ansicpg1251{\info{\title \'cf\'f0\'e8\'e2\'e5\'f2 \u26481?\u20140?}}Words.\par}`;
    expect(frontmatterValues((await importDocument(strToU8(rtf), "a.rtf")).text).title).toBe("Привет 東京");
  });
});
