// @vitest-environment happy-dom
import { describe, expect, test } from "vitest";
import { strToU8, zipSync } from "fflate";
import { importDocument } from "./dispatch";
import { makeDocx, useXmlDom } from "./testDocx";
import { makeOdt } from "./testOdt";
import { clock } from "./pdf";
import { useInstalledResources } from "./pdf/testPdf";
import { deflated, pdfOf } from "../../tests/fixtures/bombs.mjs";

await useXmlDom();
useInstalledResources();

async function refusalOf(bytes: Uint8Array, name: string): Promise<unknown> {
  return importDocument(bytes, name).then(
    () => null,
    (failure: unknown) => failure,
  );
}

// An archive whose one entry claims, in both headers, to unpack into 100 bytes.
function lying(name: string, bytes: Uint8Array): Uint8Array {
  const archive = zipSync({ [name]: [bytes, { level: 1 }] });
  const view = new DataView(archive.buffer);
  for (let at = 0; at + 4 <= archive.length; at++) {
    const signature = view.getUint32(at, true);
    if (signature === 0x04034b50) view.setUint32(at + 22, 100, true);
    if (signature === 0x02014b50) view.setUint32(at + 24, 100, true);
  }
  return archive;
}

const laughs = (root: string) =>
  `<?xml version="1.0"?><!DOCTYPE ${root} [<!ENTITY a "aaaaaaaaaa">` +
  Array.from({ length: 9 }, (_, n) => `<!ENTITY ${"bcdefghij"[n]} "${`&${"abcdefghij"[n]};`.repeat(10)}">`).join("") +
  `]>`;
const W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const rtf = (body: string) => strToU8(`{\\rtf1\\ansi ${body}}`);

describe("files past what a reader builds are refused, naming the bound", { timeout: 120_000 }, () => {
  test.each([
    [
      "a DOCX part that inflates past its cap while declaring 100 bytes",
      () => lying("word/document.xml", strToU8(`<w:document xmlns:w="${W}">` + " ".repeat(70 * 1024 * 1024))),
      "test.docx",
      "The document is too large to open: it holds more than 64 MB of XML in one part.",
    ],
    [
      "a DOCX body of more elements than the cap",
      () => makeDocx("<w:p/>".repeat(1_000_001)),
      "test.docx",
      "The document is too large to open: it holds more than 1,000,000 elements.",
    ],
    [
      "a DOCX with nested entities",
      () =>
        zipSync({ "word/document.xml": strToU8(`${laughs("w:document")}<w:document xmlns:w="${W}"><w:body>&j;</w:body></w:document>`) }),
      "test.docx",
      "It declares XML entities, which no document of its kind needs.",
    ],
    [
      "an ODT with nested entities",
      () =>
        makeOdt("", {
          files: { "content.xml": strToU8(`${laughs("office:document-content")}<office:document-content>&j;</office:document-content>`) },
        }),
      "test.odt",
      "It declares XML entities, which no document of its kind needs.",
    ],
    [
      "an RTF of more paragraphs than the cap",
      () => rtf("x\\par ".repeat(200_001)),
      "test.rtf",
      "The document is too large to open: it holds more than 200,000 paragraphs and table cells.",
    ],
    [
      "an RTF of more groups than the cap",
      () => rtf("{}".repeat(2_000_001)),
      "test.rtf",
      "The document is too large to open: it holds more than 2,000,000 groups.",
    ],
    [
      "an HTML table of more cells than the cap",
      () => strToU8(`<table><tr>${"<td>x".repeat(100_001)}</table>`),
      "test.html",
      "The document is too large to open: it holds more than 100,000 table cells.",
    ],
    [
      "a PDF of more pages than the cap",
      async () => pdfOf(2_001, "BT /F1 12 Tf 72 720 Td (A page.) Tj ET"),
      "test.pdf",
      "The document is too large to open: it holds more than 2,000 pages.",
    ],
    [
      "a PDF page whose drawing operators inflate past the cap",
      async () => pdfOf(1, await deflated("0 0 m 1 1 l S\n", 3_000_000, { raw: false })),
      "test.pdf",
      "The document is too large to open: it holds more than 32 MB of page description in one stream.",
    ],
    [
      "an HTML page of more elements than the cap",
      () => strToU8("<p>".repeat(1_000_001)),
      "test.html",
      "The document is too large to open: it holds more than 1,000,000 elements.",
    ],
  ])("%s", async (_, make, name, message) => {
    expect(await refusalOf(await make(), name)).toMatchObject({ kind: "notDocument", message });
  });

  test("a PDF link that launches a program or opens a file is dropped; a web link stays", async () => {
    const link = (x: number, action: string) =>
      `<< /Type /Annot /Subtype /Link /Rect [${x} 700 ${x + 60} 740] /Border [0 0 0] /A ${action} >>`;
    const content = "BT /F1 12 Tf 72 720 Td (Shell) Tj 100 0 Td (File) Tj 100 0 Td (Web) Tj ET";
    const bytes = pdfOf(1, content, [
      link(70, "<< /S /Launch /F (/bin/sh) >>"),
      link(170, "<< /S /GoToR /F (../secrets.pdf) /D [0 /Fit] >>"),
      link(270, "<< /S /URI /URI (https://example.com/) >>"),
    ]);
    const { text } = await importDocument(bytes, "links.pdf");
    expect(text).not.toMatch(/bin\/sh|secrets/);
    expect(text).toMatch(/\[Web\]\(https:\/\/example\.com\/\)/);
    expect(text).toMatch(/Shell/);
  });

  test("a PDF tells of each page it has read", async () => {
    const pages: [number, number][] = [];
    await importDocument(pdfOf(3, "BT /F1 12 Tf 72 720 Td (A page.) Tj ET"), "three.pdf", (done, total) => pages.push([done, total]));
    expect(pages).toEqual([
      [1, 3],
      [2, 3],
      [3, 3],
    ]);
  });

  test("a PDF that takes past the time bound is given up between pages", async () => {
    const now = clock.now;
    let time = 0;
    // Each look at the clock is a minute later.
    clock.now = () => (time += 60_000);
    try {
      expect(await refusalOf(pdfOf(5, "BT /F1 12 Tf 72 720 Td (A page.) Tj ET"), "test.pdf")).toMatchObject({
        message: "The document is too large to open: reading it takes longer than 2 minutes.",
      });
    } finally {
      clock.now = now;
    }
  });

  test("a document just inside the bounds opens", async () => {
    const cells = `<table><tr>${"<td>x</td>".repeat(99)}</tr></table>`;
    expect((await importDocument(strToU8(cells), "test.html")).text).toContain("| x |");
    expect((await importDocument(rtf("x\\par ".repeat(1000)), "test.rtf")).text).toContain("x");
  });
});
