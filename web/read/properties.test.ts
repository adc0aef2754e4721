// @vitest-environment happy-dom
import { describe, expect, test } from "vitest";
import { strToU8, zipSync } from "fflate";
import { readPaper, readProperties, rtfInfo, touched } from "./properties";
import { useXmlDom } from "./testDocx";

await useXmlDom();

const W = `xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"`;
const core =
  `<?xml version="1.0" encoding="UTF-8"?><cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" ` +
  `xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">` +
  `<dc:title>Plans</dc:title><dcterms:modified xsi:type="dcterms:W3CDTF">2020-01-02T03:04:05Z</dcterms:modified></cp:coreProperties>`;
const meta =
  `<?xml version="1.0" encoding="UTF-8"?><office:document-meta xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" ` +
  `xmlns:dc="http://purl.org/dc/elements/1.1/"><office:meta><dc:title>Plans</dc:title><dc:date>2020-01-02T03:04:05.123</dc:date></office:meta></office:document-meta>`;
const odtStyles = (pageWidth: string, pageHeight: string) =>
  `<office:document-styles xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" ` +
  `xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"><office:automatic-styles>` +
  `<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="1in" fo:page-height="1in"/></style:page-layout>` +
  `<style:page-layout style:name="pm2"><style:page-layout-properties fo:page-width="${pageWidth}" fo:page-height="${pageHeight}"/></style:page-layout>` +
  `</office:automatic-styles><office:master-styles><style:master-page style:name="Other" style:page-layout-name="pm1"/>` +
  `<style:master-page style:name="Standard" style:page-layout-name="pm2"/></office:master-styles></office:document-styles>`;

const zip = (files: Record<string, string>) =>
  zipSync(Object.fromEntries(Object.entries(files).map(([name, text]) => [name, strToU8(text)])));
const docxWith = (sections: string) => zip({ "word/document.xml": `<w:document ${W}><w:body>${sections}</w:body></w:document>` });

describe("paper", () => {
  test.each([
    [
      "the last section of a docx",
      docxWith(
        `<w:p><w:pPr><w:sectPr><w:pgSz w:w="1000" w:h="2000"/></w:sectPr></w:pPr></w:p><w:sectPr><w:pgSz w:w="12240" w:h="15840"/></w:sectPr>`,
      ),
      "docx",
      { width: 612, height: 792 },
    ],
    ["a docx with a fraction", docxWith(`<w:sectPr><w:pgSz w:w="12240.5" w:h="15840"/></w:sectPr>`), "docx", null],
    ["a docx without a size", docxWith(`<w:sectPr/>`), "docx", null],
    [
      "a docx of another prefix",
      zip({
        "word/document.xml": `<x:document xmlns:x="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><x:body><x:sectPr><x:pgSz x:w="11906" x:h="16838"/></x:sectPr></x:body></x:document>`,
      }),
      "docx",
      { width: 595.3, height: 841.9 },
    ],
    ["the standard master page of an odt", zip({ "styles.xml": odtStyles("8.5in", "27.94cm") }), "odt", { width: 612, height: 792 }],
    ["an odt of zero width", zip({ "styles.xml": odtStyles("0cm", "10cm") }), "odt", null],
    ["an rtf", strToU8("{\\rtf1\\paperw11906\\paperh16838 hi}"), "rtf", { width: 595.3, height: 841.9 }],
    ["broken bytes", strToU8("PK nothing"), "docx", null],
    ["html", strToU8("<p>x</p>"), "html", null],
  ] as const)("%s", (_, bytes, format, expected) => {
    const paper = readPaper(bytes, format);
    if (expected === null) expect(paper).toBeNull();
    else {
      expect(paper!.width).toBeCloseTo(expected.width, 1);
      expect(paper!.height).toBeCloseTo(expected.height, 1);
    }
  });
});

describe("properties", () => {
  test("a docx keeps its property parts in their order, an archive without them none", () => {
    const bytes = zip({ "docProps/app.xml": "<app/>", "docProps/core.xml": core, "word/document.xml": "<x/>" });
    expect(readProperties(bytes, "docx")).toEqual({ "docProps/core.xml": core, "docProps/app.xml": "<app/>" });
    expect(readProperties(zip({ "word/document.xml": "<x/>" }), "docx")).toBeNull();
  });

  test("an odt keeps its meta part", () => {
    expect(readProperties(zip({ "meta.xml": meta }), "odt")).toEqual({ meta });
    expect(readProperties(zip({ "content.xml": "<x/>" }), "odt")).toBeNull();
  });

  test.each([
    [
      "balanced braces, escaped ones skipped",
      "{\\rtf1{\\info{\\title a \\} b}{\\author c}}\\par x}",
      "{\\info{\\title a \\} b}{\\author c}}",
    ],
    ["high bytes as escapes", "{\\rtf1{\\info{\\title G\u00e4rten}}}", "{\\info{\\title G\\'e4rten}}"],
    [
      "binary data holding braces and high bytes left out",
      "{\\rtf1{\\info{\\title a}{\\*\\x\\bin4 }\\{\u00e4}{\\author b}}body}",
      "{\\info{\\title a}{\\*\\x}{\\author b}}",
    ],
    ["an unclosed group", "{\\rtf1{\\info{\\title a}", null],
    ["no group", "{\\rtf1 x}", null],
  ])("rtf info: %s", (_, text, expected) => {
    expect(rtfInfo(text)).toBe(expected);
  });

  test("html keeps the title and the named metas but the generator and viewport", () => {
    const page = `<html><head><title>Plans</title><meta name="Generator" content="x"><meta name="viewport" content="y"><meta name="author" content="Ann"><meta charset="utf-8"></head><body></body></html>`;
    expect(readProperties(strToU8(page), "html")).toEqual({ head: `<title>Plans</title>\n<meta name="author" content="Ann">` });
    expect(readProperties(strToU8("<p>x</p>"), "html")).toBeNull();
    expect(readProperties(strToU8("%PDF-1.7"), "pdf")).toBeNull();
  });
});

describe("touched", () => {
  const now = new Date(2026, 11, 26, 21, 7, 9, 456);

  test("a docx core part gets the modification time in UTC without fractions, the rest kept", () => {
    const renewed = touched({ "docProps/core.xml": core, "docProps/app.xml": "<app/>" }, "docx", now)!;
    expect(renewed["docProps/core.xml"]).toContain(
      `<dcterms:modified xsi:type="dcterms:W3CDTF">${now.toISOString().slice(0, 19)}Z</dcterms:modified>`,
    );
    expect(renewed["docProps/core.xml"]).toContain("<dc:title>Plans</dc:title>");
    expect(renewed["docProps/app.xml"]).toBe("<app/>");
    expect(touched({ "docProps/app.xml": "<app/>" }, "docx", now)).toEqual({ "docProps/app.xml": "<app/>" });
  });

  test("an odt meta date is rewritten without the Z", () => {
    const renewed = touched({ meta }, "odt", now)!;
    expect(renewed.meta).toContain(`<dc:date>${now.toISOString().slice(0, 19)}</dc:date>`);
  });

  test.each([
    [
      "the revision time in local time",
      "{\\info{\\title a}{\\revtim\\yr2001\\mo1\\dy1\\hr1\\min1}}",
      "{\\info{\\title a}{\\revtim\\yr2026\\mo12\\dy26\\hr21\\min7}}",
    ],
    ["no revision time", "{\\info{\\title a}}", "{\\info{\\title a}}"],
  ])("rtf: %s", (_, info, expected) => {
    expect(touched({ info }, "rtf", now)).toEqual({ info: expected });
  });

  test("html and null are left as they are", () => {
    expect(touched({ head: "<title>x</title>" }, "html", now)).toEqual({ head: "<title>x</title>" });
    expect(touched(null, "docx", now)).toBeNull();
  });
});
