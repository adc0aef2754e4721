// @vitest-environment happy-dom
import { describe, expect, test } from "vitest";
import { strToU8, zipSync } from "fflate";
import { formatOf, importDocument } from "./dispatch";
import { orderLost } from "./result";
import { extensionOf, sniffFormat } from "./sniff";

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

  test("an archive named .html is read as a Word document and refused as one", async () => {
    await expect(importDocument(zipSync({ "x.xml": strToU8("<x/>") }), "page.html")).rejects.toMatchObject({
      kind: "notDocument",
      message: "It is not a Word document.",
    });
  });
});
