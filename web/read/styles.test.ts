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
  });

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
