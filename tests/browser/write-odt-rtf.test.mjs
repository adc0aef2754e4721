// The ODT and RTF writers in Debian's Chromium, where they run in the program: their files open
// in LibreOffice with the document's words, and a kept meta part passes the browser's own parser.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { strFromU8, unzipSync } from "fflate";
import { bundlePages } from "./harness.mjs";

const folder = mkdtempSync(join(tmpdir(), "lumisoria-odt-rtf-"));
process.on("exit", () => rmSync(folder, { recursive: true, force: true }));

const openPage = bundlePages("tests/browser/write-odt-rtf-entry.mjs", "writers", test.after);

const written = async (page, kind, text, options = {}) =>
  new Uint8Array(await page.evaluate(([kind, text, options]) => window.writeDocument(kind, text, options), [kind, text, options]));

const report = readFileSync(new URL("../fixtures/odt-out/report.md", import.meta.url), "utf8");
const png = [...execFileSync("convert", ["-size", "40x30", "xc:red", "png:-"])];
const pictures = [["assets/red.png", { kind: "png", type: "image/png", extension: "png", width: 40, height: 30, bytes: png }]];

test("the report written in the page opens in LibreOffice as ODT and as RTF with its words in order", async (t) => {
  const page = await openPage(t);
  const paths = [];
  for (const kind of ["odt", "rtf"]) {
    const path = join(folder, `report-${kind}.${kind}`);
    writeFileSync(path, await written(page, kind, report, { pictures }));
    paths.push(path);
  }
  execFileSync(
    "soffice",
    [`-env:UserInstallation=file://${folder}/profile`, "--headless", "--norestore", "--convert-to", "pdf", "--outdir", folder, ...paths],
    {
      stdio: "pipe",
      timeout: 300_000,
    },
  );
  for (const kind of ["odt", "rtf"]) {
    const text = execFileSync("pdftotext", ["-layout", join(folder, `report-${kind}.pdf`), "-"], { encoding: "utf8" }).replace(/\s+/g, " ");
    let at = 0;
    for (const words of [
      "Quarterly report",
      "three blanks",
      "Second item",
      "nested bullet",
      "fine",
      "The figure title",
      "let x = 1;",
      "nested deeper",
      "Ünïcödé é € 日本語 😀",
    ]) {
      const found = text.indexOf(words, at);
      assert.ok(found >= 0, `${kind}: "${words}" in order`);
      at = found + words.length;
    }
  }
});

test("a kept meta part is written back only when the browser's parser takes it for an ODF meta document", async (t) => {
  const page = await openPage(t);
  const kept =
    '<?xml version="1.0" encoding="UTF-8"?><office:document-meta xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:dc="http://purl.org/dc/elements/1.1/" office:version="1.3"><office:meta><dc:title>Kept</dc:title></office:meta></office:document-meta>';
  const cases = [
    [kept, "<dc:title>Kept</dc:title>"],
    ['<office:document-meta xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"><unclosed>', "<dc:title>report</dc:title>"],
    ["<html><body>not meta</body></html>", "<dc:title>report</dc:title>"],
  ];
  for (const [meta, fragment] of cases) {
    const entries = unzipSync(await written(page, "odt", "Words.", { properties: { meta } }));
    assert.ok(strFromU8(entries["meta.xml"]).includes(fragment), fragment);
  }
});
