// @vitest-environment happy-dom
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { zipSync, strToU8 } from "fflate";
import { readDocxSettings } from "./docxStyles";
import { getPath } from "../document/style/model";
import { pageSettings } from "./styles";
import { readOdtSettings } from "./odtSettings";
import { readRtfSettings } from "./rtfSettings";
import { readHtmlSettings } from "./htmlSettings";
import { importDocument } from "./dispatch";
import { makeOdt } from "./testOdt";
import { writeSettingsLine } from "../document/settings/settingsLine";
import type { Settings } from "../document/style/model";
import { useXmlDom } from "./testDocx";

await useXmlDom();

let folder = "";
beforeAll(() => {
  folder = mkdtempSync(join(tmpdir(), "lumisoria-styles-"));
});
afterAll(() => {
  if (folder) rmSync(folder, { recursive: true, force: true });
});

// A flat OpenDocument text whose default paragraph style is Georgia at 12 pt with the factory
// spacing, on Letter paper with margins of one inch, for LibreOffice to turn into other formats.
const georgiaLetter = `<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
  xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
  xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:font-face-decls><style:font-face style:name="Georgia" svg:font-family="Georgia"/></office:font-face-decls>
 <office:styles>
  <style:default-style style:family="paragraph"><style:text-properties style:font-name="Georgia" fo:font-size="12pt"/></style:default-style>
  <style:style style:name="Standard" style:family="paragraph"><style:paragraph-properties fo:margin-top="5.4pt" fo:margin-bottom="5.4pt" fo:line-height="133%"/><style:text-properties style:font-name="Georgia" fo:font-size="12pt"/></style:style>
  <style:style style:name="Text_20_body" style:display-name="Text body" style:family="paragraph" style:parent-style-name="Standard"/>
 </office:styles>
 <office:automatic-styles>
  <style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="8.5in" fo:page-height="11in" fo:margin-top="1in" fo:margin-bottom="1in" fo:margin-left="1in" fo:margin-right="1in"/></style:page-layout>
 </office:automatic-styles>
 <office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"/></office:master-styles>
 <office:body><office:text><text:p text:style-name="Standard">Plain words.</text:p></office:text></office:body>
</office:document>`;

const letterSettings = {
  text: { font: { family: "Georgia", size: 12 } },
  page: { size: "letter", margin: { top: 72, bottom: 72, left: 72, right: 72 } },
};

describe("LibreOffice's files in Georgia 12 pt on Letter with inch margins", { timeout: 120_000 }, () => {
  beforeAll(() => {
    writeFileSync(join(folder, "letter.fodt"), georgiaLetter);
    for (const format of ["docx", "odt", "rtf"]) {
      execFileSync(
        "soffice",
        [
          `-env:UserInstallation=file://${folder}/profile`,
          "--headless",
          "--convert-to",
          format,
          "--outdir",
          folder,
          join(folder, "letter.fodt"),
        ],
        { stdio: "ignore" },
      );
    }
  }, 120_000);

  test.each([
    ["Word", "docx", readDocxSettings],
    ["OpenDocument", "odt", readOdtSettings],
    ["RTF", "rtf", readRtfSettings],
  ] as const)("%s gives exactly that settings line", (_, format, read) => {
    const settings = read(new Uint8Array(readFileSync(join(folder, `letter.${format}`))));
    expect(writeSettingsLine({ settings: settings as Settings, rest: [] })).toBe(
      writeSettingsLine({ settings: letterSettings as Settings, rest: [] }),
    );
  });
});

describe("Word styles", () => {
  const styles = (normal: string, more = "") =>
    `<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:style w:type="paragraph" w:styleId="Normal"><w:name w:val="Normal"/>${normal}</w:style>${more}</w:styles>`;
  const docx = (stylesXml: string, section = "") =>
    zipSync({
      "word/styles.xml": strToU8(stylesXml),
      "word/document.xml": strToU8(
        `<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>${section}</w:body></w:document>`,
      ),
    });
  const heading = (size: number) =>
    `<w:style w:type="paragraph" w:styleId="H1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/><w:rPr><w:b/><w:sz w:val="${size}"/></w:rPr></w:style>`;

  const twelve = `<w:pPr><w:spacing w:before="108" w:after="108" w:line="320"/></w:pPr><w:rPr><w:sz w:val="24"/></w:rPr>`;
  test.each([
    [
      "the factory text writes nothing",
      `<w:pPr><w:spacing w:before="99" w:after="99" w:line="320" w:lineRule="auto"/></w:pPr><w:rPr><w:rFonts w:ascii="Calibri"/><w:sz w:val="22"/></w:rPr>`,
      "",
      "text",
      undefined,
    ],
    [
      "single spacing is a line height of 1.2",
      `<w:pPr><w:spacing w:before="99" w:after="99" w:line="240" w:lineRule="auto"/></w:pPr><w:rPr><w:sz w:val="22"/></w:rPr>`,
      "",
      "text",
      { line: { height: 1.2 } },
    ],
    [
      "Georgia at 24 half points",
      `<w:pPr><w:spacing w:before="108" w:after="108" w:line="320"/></w:pPr><w:rPr><w:rFonts w:ascii="Georgia"/><w:sz w:val="24"/></w:rPr>`,
      "",
      "text",
      { font: { family: "Georgia", size: 12 } },
    ],
    ["a heading of 16 pt over 12 pt", twelve, heading(32), "heading.1.font.size", 1.35],
    ["a heading at the factory factor", twelve, heading(38), "heading.1.font.size", undefined],
  ])("%s", (_, normal, more, path, expected) => {
    expect(getPath(readDocxSettings(docx(styles(normal, more))), path) ?? undefined).toEqual(expected);
  });

  const listItem = (after: number) =>
    `<w:p><w:pPr><w:pStyle w:val="ListBullet"/><w:spacing w:after="${after}"/></w:pPr><w:r><w:t>item</w:t></w:r></w:p>`;
  test.each([
    [
      "a table indent on the plain table style",
      `<w:style w:type="table" w:styleId="TableNormal"><w:name w:val="Normal Table"/><w:tblPr><w:tblInd w:w="480" w:type="dxa"/></w:tblPr></w:style>` +
        `<w:style w:type="paragraph" w:styleId="TableText"><w:name w:val="Table Text"/><w:basedOn w:val="Normal"/><w:pPr><w:spacing w:before="999" w:after="999"/></w:pPr></w:style>`,
      "",
      "table",
      { margin: { left: 2 } },
    ],
    [
      "the gap after a list item that another follows",
      `<w:style w:type="paragraph" w:styleId="ListBullet"><w:name w:val="List Bullet"/><w:basedOn w:val="Normal"/></w:style>`,
      listItem(60) + listItem(120) + listItem(0),
      "list.bullet.gap",
      0.25,
    ],
    [
      "a figure's alignment over its caption's",
      `<w:style w:type="paragraph" w:styleId="ImageCaption"><w:name w:val="Image Caption"/><w:pPr><w:jc w:val="right"/></w:pPr><w:rPr><w:i/></w:rPr></w:style>` +
        `<w:style w:type="paragraph" w:styleId="Figure"><w:name w:val="Figure"/><w:pPr><w:jc w:val="left"/></w:pPr></w:style>`,
      "",
      "image.align",
      "left",
    ],
    [
      "the inline code face",
      `<w:style w:type="character" w:styleId="VerbatimChar"><w:name w:val="Verbatim Char"/><w:rPr><w:rFonts w:ascii="Consolas"/><w:sz w:val="24"/></w:rPr></w:style>`,
      "",
      "code.inline.font",
      { family: "Consolas", size: 1 },
    ],
  ])("groups: %s", (_, more, body, path, expected) => {
    expect(getPath(readDocxSettings(docx(styles(twelve, more), body)), path)).toEqual(expected);
  });

  test.each([
    ["Word's A4 is the factory paper", { width: 595.3, height: 841.9 }, null, null],
    ["inch margins", null, { top: 72, bottom: 72, left: 72, right: 72 }, { margin: { top: 72, bottom: 72, left: 72, right: 72 } }],
    ["factory margins", null, { top: 48, bottom: 48, left: 64, right: 64 }, null],
    ["Letter", { width: 612, height: 792 }, null, { size: "letter" }],
  ])("page: %s", (_, paper, margins, expected) => {
    expect(pageSettings(paper, margins)).toEqual(expected);
  });

  test("a file that is no archive gives null", () => {
    expect(readDocxSettings(strToU8("not a zip"))).toBeNull();
  });
});

describe("style groups", () => {
  const odtStyles = `<office:font-face-decls><style:font-face style:name="Georgia" svg:font-family="Georgia"/>
    <style:font-face style:name="Courier New" svg:font-family="'Courier New'" style:font-pitch="fixed"/></office:font-face-decls>
   <office:styles>
    <style:default-style style:family="paragraph"><style:text-properties style:font-name="Georgia" fo:font-size="12pt"/></style:default-style>
    <style:style style:name="Standard" style:family="paragraph"/>
    <style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph" style:parent-style-name="Standard">
     <style:text-properties fo:font-size="133%" fo:font-weight="bold"/></style:style>
    <style:style style:name="Quotations" style:family="paragraph" style:parent-style-name="Standard">
     <style:paragraph-properties fo:margin-left="1in"/></style:style>
    <style:style style:name="Numbered_20_List" style:display-name="Numbered List" style:family="paragraph">
     <style:paragraph-properties fo:margin-left="2in" fo:margin-bottom="6pt"/></style:style>
    <style:style style:name="Source_20_Text" style:display-name="Source Text" style:family="text">
     <style:text-properties style:font-name="Courier New" fo:font-weight="bold"/></style:style>
    <style:style style:name="Figure" style:family="paragraph"><style:text-properties fo:font-size="9pt"/></style:style>
    <style:style style:name="Image" style:family="paragraph"><style:paragraph-properties fo:text-align="end" fo:margin-top="0pt"/></style:style>
    <style:style style:name="Table_20_Contents" style:display-name="Table Contents" style:family="paragraph">
     <style:text-properties fo:font-size="10pt"/></style:style>
   </office:styles>`;
  const tableLook = `<style:style style:name="Table_20_Look" style:family="table"><style:table-properties fo:margin-left="24pt" fo:break-before="page"/></style:style>`;

  const rtfFile = String.raw`{\rtf1\ansi\deff0{\fonttbl{\f0\froman\fcharset0 Georgia;}{\f1\fmodern\fcharset0 Courier New;}}
{\stylesheet{\ql\fs24\sb108\sa108\sl320\slmult1 Normal;}{\s1\sbasedon0\fs32\sb480\sa108 heading 1;}
{\s2\sbasedon0\li1440 Quote;}{\s3\sbasedon0\f1\fs20 Source Code;}{\s4\sbasedon0\qr\fs20 Image Caption;}{\s5\ql Figure;}{\*\cs10 Verbatim Char;}}
\paperw11906\paperh16838\pard\plain Body\par}`;

  // A page in the form of the program's own export.
  const page = `<!doctype html><html><head><style>
    body { display: flex; font-family: "Georgia", -apple-system, sans-serif; font-size: 12pt; line-height: 1.6; letter-spacing: 0em; }
    body > p { margin: 5.4pt 0 5.4pt; }
    h2 { font-family: Georgia; font-size: 18pt; font-weight: 500; }
    body > blockquote { margin: 0 0 0 24pt; }
    body > .bullet { --between: 6pt; }
    body > figure { text-align: right; margin: 12pt 0; }
    code, pre { font-family: "Fira Mono", ui-monospace; }
    :root body :not(pre) > code { font-size: 0.8em; }
    @media print { body > p { margin: 0; } }
  </style></head><body><p>Words.</p></body></html>`;

  test.each([
    ["an OpenDocument heading in percent of the text size", "odt", "heading.1.font.size", 1.35],
    ["an OpenDocument quote's margin beyond its indent", "odt", "quote.margin.left", 3.6],
    ["an OpenDocument list's gap, its margins left alone", "odt", "list.number", { gap: 0.5 }],
    ["an OpenDocument inline code face, its weight left alone", "odt", "code.inline", { font: { family: "Courier New" } }],
    ["an OpenDocument caption and figure", "odt", "image", { align: "right", margin: { top: 0 }, caption: { font: { size: 0.75 } } }],
    ["an OpenDocument table look", "odt", "table", { font: { size: 0.85 }, margin: { left: 2 }, break: { before: "page" } }],
    ["an RTF text with the factory spacing", "rtf", "text", { font: { family: "Georgia", size: 12 } }],
    // The line height and the space below come from the base style.
    [
      "an RTF heading without bold",
      "rtf",
      "heading.1",
      { font: { size: 1.35, weight: 400 }, line: { height: 1.6 }, margin: { top: 2, bottom: 0.45 } },
    ],
    ["an RTF quote's margin beyond its indent", "rtf", "quote.margin.left", 3],
    ["an RTF code face", "rtf", "code.block", { font: { family: "Courier New", size: 0.85 }, line: { height: 1.6 } }],
    [
      "an RTF figure over its caption",
      "rtf",
      "image",
      { align: "left", margin: { top: 0.45, bottom: 0.45 }, caption: { font: { size: 0.85 } } },
    ],
    ["an RTF page on the factory paper", "rtf", "page", undefined],
    ["an exported page's text", "html", "text", { font: { family: "Georgia", size: 12 } }],
    ["an exported page's heading", "html", "heading.2", { font: { size: 1.5, weight: 500 } }],
    ["an exported page's quote", "html", "quote", { margin: { top: 0, bottom: 0, left: 2 } }],
    ["an exported page's list gap", "html", "list.bullet", { gap: 0.5 }],
    ["an exported page's figure", "html", "image", { align: "right", margin: { top: 1, bottom: 1 } }],
    ["an exported page's code faces", "html", "code.block.font.family", "Fira Mono"],
    ["an exported page's inline code size", "html", "code.inline", { font: { size: 0.8 } }],
  ] as const)("%s", (_, format, path, expected) => {
    const settings =
      format === "odt"
        ? readOdtSettings(makeOdt("<text:p>Words.</text:p>", { named: odtStyles, styles: tableLook }))
        : format === "rtf"
          ? readRtfSettings(strToU8(rtfFile))
          : readHtmlSettings(strToU8(page));
    expect(getPath(settings, path) ?? undefined).toEqual(expected);
  });

  test.each([
    ["an OpenDocument text without styles", () => readOdtSettings(zipSync({ "content.xml": strToU8("<x/>") })), {}],
    ["OpenDocument styles that do not parse", () => readOdtSettings(makeOdt("", { named: "<office:styles><style:style" })), {}],
    ["bytes that are no archive", () => readOdtSettings(strToU8("PK no zip")), null],
    ["a file that is no RTF", () => readRtfSettings(strToU8("{\\xrtf1 x}")), null],
    ["an RTF style sheet cut short", () => readRtfSettings(strToU8("{\\rtf1{\\stylesheet{\\s1\\fs40 heading 1;}{\\s2")), {}],
    ["a page without style sheets", () => readHtmlSettings(strToU8("<p>x</p>")), {}],
  ])("%s gives %j", (_, read, expected) => {
    expect(read()).toEqual(expected);
  });

  test("an RTF font name is read in its character set's code page", () => {
    const rtf = String.raw`{\rtf1\ansi{\fonttbl{\f0\fnil\fcharset128 \'82\'6c\'82\'72 \'96\'be\'92\'a9{\*\falt MS Mincho};}}{\stylesheet{\f0\fs24 Normal;}}x}`;
    expect(getPath(readRtfSettings(strToU8(rtf)), "text.font.family")).toBe("ＭＳ 明朝");
  });

  test("a broken style part leaves the document readable, without a settings line", async () => {
    const bytes = makeOdt("<text:p>Still here.</text:p>", { named: "<office:styles><style:style" });
    const imported = await importDocument(bytes, "broken.odt");
    expect(imported.text).toBe("Still here.\n");
    expect(imported.settings).toBeNull();
  });
});
