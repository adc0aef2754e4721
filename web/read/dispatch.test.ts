// @vitest-environment happy-dom
import { describe, expect, test } from "vitest";
import { strToU8, zipSync } from "fflate";
import { formatOf, importDocument } from "./dispatch";
import { orderLost } from "./result";
import { extensionOf, sniffFormat } from "./sniff";
import { useXmlDom } from "./testDocx";

await useXmlDom();

const junk = (before: string, after = "") => strToU8(before + after);

describe("format detection", () => {
  const zip = zipSync({ "word/document.xml": strToU8("<x/>") });
  const odt = zipSync({ mimetype: strToU8("application/vnd.oasis.opendocument.text") }, { level: 0 });
  test.each([
    ["an RTF header", junk("{\\rtf1\\ansi"), "x.docx", "rtf"],
    ["a zip archive named .html", zip, "page.html", "docx"],
    ["a stored OpenDocument mimetype", odt, "x.rtf", "odt"],
    ["a PDF header after junk in the first kilobyte", junk("x".repeat(900), "%PDF-1.7"), "x.html", "pdf"],
    ["a PDF header past the first kilobyte", junk("x".repeat(1100), "%PDF-1.7"), "x.html", "html"],
    ["text named .HTM", junk("<p>hi</p>"), "Page.HTM", "html"],
    ["text with no import name", junk("plain"), "notes.txt", null],
  ])("%s", (_, bytes, name, format) => {
    expect(formatOf(bytes, name)).toBe(format);
  });

  test("a zip archive that also mentions %PDF- is an archive", () => {
    expect(sniffFormat(zipSync({ "a.txt": strToU8("%PDF-1.4") }, { level: 0 }))).toBe("docx");
  });

  test.each([
    ["a.b.docx", "docx"],
    ["folder.d/file", ""],
    ["trailing.", ""],
    ["noext", ""],
  ])("the extension of %s is %j", (name, extension) => {
    expect(extensionOf(name)).toBe(extension);
  });
});

test("lost keys come back in reporting order without unknown keys", () => {
  expect(orderLost(new Set(["scripts", "nonsense", "styles", "images"]))).toEqual(["styles", "images", "scripts"]);
});

describe("dispatch", { timeout: 60_000 }, () => {
  test("a page that mentions a PDF header near its start is read by its name's reader", async () => {
    const page = "<p>The header %PDF-1.7 starts every PDF.</p>";
    const result = await importDocument(strToU8(page), "about.html");
    expect(result).toMatchObject({ format: "html", text: "The header %PDF-1.7 starts every PDF.\n", isSavable: true });
  });

  test("a PDF refused by the PDF reader with no other name passes the refusal on", async () => {
    await expect(importDocument(junk("%PDF-1.7 no body"), "fake.pdf")).rejects.toEqual({
      kind: "notDocument",
      message: "It is not a PDF document.",
    });
  });

  test.each([
    ["read as one", "notes.docx", { format: "odt", text: "Kept.\n" }],
    ["read as one whatever its name", "notes.html", { format: "odt", text: "Kept.\n" }],
  ])("an OpenDocument text whose mimetype is not stored first is %s", async (_, name, expected) => {
    const content = `<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:text><text:p>Kept.</text:p></office:text></office:body></office:document-content>`;
    const bytes = zipSync({ "content.xml": strToU8(content), mimetype: strToU8("application/vnd.oasis.opendocument.text") });
    expect(await importDocument(bytes, name)).toMatchObject(expected);
  });

  test.each([
    ["docx", "It is not a Word document."],
    ["odt", "It is not an OpenDocument text."],
  ])("an archive of neither kind named .%s is refused by its name's reader", async (extension, message) => {
    await expect(importDocument(zipSync({ "x.xml": strToU8("<x/>") }), "x." + extension)).rejects.toEqual({ kind: "notDocument", message });
  });

  test("an archive named .html is read as a Word document and refused as one", async () => {
    await expect(importDocument(zipSync({ "x.xml": strToU8("<x/>") }), "page.html")).rejects.toMatchObject({
      kind: "notDocument",
      message: "It is not a Word document.",
    });
  });
});
