// The readers in Debian's Chromium: its own XML and HTML parsers and text decoders, as the
// program's web view has them.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { strToU8, zipSync } from "fflate";
import { bundleModule, launchBrowser, serveBuild } from "./harness.mjs";

let shared;

async function openPage(t) {
  shared ??= Promise.all([serveBuild(), launchBrowser(), bundleModule("tests/browser/read-entry.mjs", "readers")]);
  const [site, browser, readers] = await shared;
  const page = await browser.newPage();
  t.after(() => page.close());
  const failures = [];
  page.on("pageerror", (error) => failures.push(error.message));
  t.after(() => assert.deepEqual(failures, []));
  await page.route("**/__test/readers.js", (route) => route.fulfill({ body: readers, contentType: "text/javascript" }));
  await page.goto(site.url + "__test/blank");
  await page.evaluate(() => import("/__test/readers.js"));
  return page;
}

test.after(async () => {
  if (!shared) return;
  const [site, browser] = await shared;
  await browser.close();
  await site.close();
});

const read = (page, kind, bytes) => page.evaluate(([kind, bytes]) => window.readers[kind](bytes), [kind, [...bytes]]);

// A Word document whose WordprocessingML namespace is bound to a prefix other than "w".
function prefixedDocx(prefix) {
  const ns = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
  const run = (text, properties = "") => `<${prefix}:r>${properties}<${prefix}:t xml:space="preserve">${text}</${prefix}:t></${prefix}:r>`;
  const colour = `<${prefix}:rPr><${prefix}:color ${prefix}:val="FF0000"/><${prefix}:highlight ${prefix}:val="yellow"/></${prefix}:rPr>`;
  const body = `<${prefix}:p>${run("Plain ")}${run("warm", colour)}${run(" words.")}</${prefix}:p>`;
  return zipSync({
    "[Content_Types].xml": strToU8(
      `<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/></Types>`,
    ),
    "_rels/.rels": strToU8(
      `<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="r1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>`,
    ),
    "word/document.xml": strToU8(
      `<${prefix}:document xmlns:${prefix}="${ns}"><${prefix}:body>${body}</${prefix}:body></${prefix}:document>`,
    ),
  });
}

test("a Word document keeps its colour span whatever prefix its namespace has", async (t) => {
  const page = await openPage(t);
  for (const prefix of ["w", "word"]) {
    const { text } = await read(page, "docx", prefixedDocx(prefix));
    assert.equal(text, "Plain [warm]{color:#ff0000 background:{ color:yellow }} words.\n", prefix);
  }
});

test("a page in windows-1252 decodes by its meta charset, a byte-order mark outranks it", async (t) => {
  const page = await openPage(t);
  const head = strToU8(`<html><head><meta charset="windows-1252"></head><body><p>`);
  const western = [0x80, 0x20, 0x63, 0x61, 0x66, 0xe9];
  const tail = strToU8("</p></body></html>");
  assert.equal((await read(page, "html", [...head, ...western, ...tail])).text, "€ café\n");
  const marked = [0xef, 0xbb, 0xbf, ...head, ...strToU8("€ café"), ...tail];
  assert.equal((await read(page, "html", marked)).text, "€ café\n");
});

test("pandoc's Word document of a report reads as the same headings, lists and table", async (t) => {
  const page = await openPage(t);
  const folder = mkdtempSync(join(tmpdir(), "lumisoria-read-"));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  const source = join(import.meta.dirname, "../../web/read/fixtures/report.md");
  execFileSync("pandoc", [source, "-o", join(folder, "report.docx")]);
  const { text, lost } = await read(page, "docx", readFileSync(join(folder, "report.docx")));
  const blocks = (markdown) =>
    [
      ...execFileSync("cmark-gfm", ["-e", "table", "-t", "xml"], { input: markdown, encoding: "utf8" }).matchAll(
        /<(heading|list|table|block_quote|code_block)\b/g,
      ),
    ].map((match) => match[1]);
  assert.deepEqual(blocks(text), blocks(readFileSync(source, "utf8")));
  assert.deepEqual(lost, []);
});

// An OpenDocument text whose namespaces are bound to prefixes of its own.
function prefixedOdt() {
  const office = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
  const text = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
  const style = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
  const fo = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0";
  const content =
    `<o:document-content xmlns:o="${office}" xmlns:t="${text}" xmlns:s="${style}" xmlns:f="${fo}">` +
    `<o:automatic-styles><s:style s:name="Red" s:family="text"><s:text-properties f:color="#ff0000"/></s:style></o:automatic-styles>` +
    `<o:body><o:text><t:h t:outline-level="1">Title</t:h><t:p>A <t:span t:style-name="Red">red</t:span> word.</t:p>` +
    `<t:list><t:list-item><t:p>one</t:p></t:list-item></t:list></o:text></o:body></o:document-content>`;
  return zipSync({ mimetype: strToU8("application/vnd.oasis.opendocument.text"), "content.xml": strToU8(content) });
}

test("an OpenDocument text is read by its namespaces, whatever their prefixes", async (t) => {
  const page = await openPage(t);
  const { text, lost } = await read(page, "odt", prefixedOdt());
  assert.equal(text, "# Title\n\nA [red]{color:#ff0000} word.\n\n- one\n");
  assert.deepEqual(lost, []);
});

test("an RTF file decodes each font's code page with the browser's legacy decoders", async (t) => {
  const page = await openPage(t);
  const rtf =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset128 MS Mincho;}{\\f2\\fcharset204 Arial Cyr;}}" +
    "\\f1 \\'93\\'8c\\'8b\\'9e \\f2 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2 \\f0 caf\\'e9\\par}";
  const { text } = await read(page, "rtf", strToU8(rtf, true));
  assert.equal(text, "東京 Привет café\n");
});
