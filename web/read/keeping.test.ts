// @vitest-environment happy-dom
// Imports of files that other programs made keep the words and the block structure: the words
// against pandoc's plain text of the same file, the blocks as cmark-gfm reads them.
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { importDocument } from "./dispatch";
import { readFrontmatter } from "../document/settings/frontmatter";
import { useInstalledResources } from "./pdf/testPdf";
import { useXmlDom } from "./testDocx";

await useXmlDom();
useInstalledResources();

const fixtures = join(import.meta.dirname, "fixtures");
const mammothDocuments = join(import.meta.dirname, "../../node_modules/mammoth/test/test-data");
const sources = readdirSync(fixtures).filter((name) => name.endsWith(".md"));
let folder = "";
const rtfReferences = new Map<string, string>();

const run = (program: string, args: string[]) =>
  execFileSync(program, args, { cwd: folder, encoding: "utf8", stdio: ["pipe", "pipe", "pipe"] });

beforeAll(() => {
  folder = mkdtempSync(join(tmpdir(), "lumisoria-keeping-"));
  for (const source of sources) {
    const stem = source.slice(0, -3);
    copyFileSync(join(fixtures, source), join(folder, source));
    run("pandoc", [source, "-o", `${stem}.pandoc.docx`]);
    run("pandoc", [source, "-s", "--metadata", `pagetitle=${stem}`, "-o", `${stem}.pandoc.html`]);
    run("pandoc", [source, "-o", `${stem}.pandoc.odt`]);
    run("pandoc", [source, "-s", "-o", `${stem}.pandoc.rtf`]);
  }
  // LibreOffice turns pandoc's page into a Word document and pandoc's Word document into a page;
  // a profile of its own keeps it apart from any other LibreOffice running.
  const office = (format: string, filter: string[], files: string[], outdir = "office") =>
    run("soffice", [
      `-env:UserInstallation=file://${folder}/profile`,
      "--headless",
      ...filter,
      "--convert-to",
      format,
      "--outdir",
      outdir,
      ...files,
    ]);
  office(
    "docx:MS Word 2007 XML",
    ["--infilter=HTML (StarWriter)"],
    sources.map((source) => source.slice(0, -3) + ".pandoc.html"),
  );
  for (const format of ["html", "odt", "rtf"]) {
    office(
      format,
      [],
      sources.map((source) => source.slice(0, -3) + ".pandoc.docx"),
    );
  }
  for (const format of ["odt", "rtf"]) {
    office(
      format,
      ["--infilter=HTML (StarWriter)"],
      sources.map((source) => source.slice(0, -3) + ".pandoc.html"),
      "office-page",
    );
  }
  // LibreOffice's text of every RTF file, made at once: the reference of its words.
  const rtfFiles = sources.map((source) => source.slice(0, -3) + ".pandoc.rtf");
  for (const [from, to] of [
    ["", "text/pandoc"],
    ["office/", "text/office"],
    ["office-page/", "text/office-page"],
  ]) {
    run("soffice", [
      `-env:UserInstallation=file://${folder}/profile`,
      "--headless",
      "--convert-to",
      "txt",
      "--outdir",
      to,
      ...rtfFiles.map((file) => from + file),
    ]);
    for (const file of rtfFiles)
      rtfReferences.set(join(folder, from + file), readFileSync(join(folder, to, file.replace(/\.rtf$/, ".txt")), "utf8"));
  }
  const docx = sources.map((source) => source.slice(0, -3) + ".pandoc.docx");
  const tagged = 'pdf:writer_pdf_Export:{"UseTaggedPDF":{"type":"boolean","value":"true"}}';
  run("soffice", [`-env:UserInstallation=file://${folder}/profile`, "--headless", "--convert-to", "pdf", "--outdir", "pdf", ...docx]);
  run("soffice", [`-env:UserInstallation=file://${folder}/profile`, "--headless", "--convert-to", tagged, "--outdir", "tagged", ...docx]);
}, 480_000);

afterAll(() => {
  if (folder) rmSync(folder, { recursive: true, force: true });
});

function wordsOf(text: string): Map<string, number> {
  const counts = new Map<string, number>();
  for (const word of text.toLowerCase().split(/[^\p{L}\p{N}]+/u)) if (word) counts.set(word, (counts.get(word) ?? 0) + 1);
  return counts;
}

// The share of the words of the reference that the import kept, each word as often as it stands.
function keptShare(reference: string, imported: string): number {
  const theirs = wordsOf(reference);
  const ours = wordsOf(imported);
  let total = 0;
  let kept = 0;
  for (const [word, count] of theirs) {
    total += count;
    kept += Math.min(count, ours.get(word) ?? 0);
  }
  return total === 0 ? 1 : kept / total;
}

// Both sides go through pandoc's plain text, so that list numbers and note marks count alike.
function plainOf(markdown: string): string {
  return execFileSync("pandoc", ["-f", "gfm", "-t", "plain"], { input: markdown, encoding: "utf8" });
}

// The reference text of a file: pandoc's plain text, or LibreOffice's for a file pandoc cannot read
// and for RTF, where this pandoc drops the letter after each escaped character; poppler's for a PDF.
function referenceOf(path: string): string {
  if (path.endsWith(".pdf")) return run("pdftotext", [path, "-"]);
  const rtf = rtfReferences.get(path);
  if (rtf !== undefined) return rtf;
  try {
    return run("pandoc", [path, "-t", "plain"]);
  } catch {
    run("soffice", [`-env:UserInstallation=file://${folder}/profile`, "--headless", "--convert-to", "txt", "--outdir", "text", path]);
    const name = path
      .split("/")
      .pop()!
      .replace(/\.\w+$/, ".txt");
    return readFileSync(join(folder, "text", name), "utf8");
  }
}

// Headings with their levels, lists with their kinds and items, tables, and unless only those
// are asked for, quotes and code blocks.
function blocksOf(markdown: string, only = /./): string[] {
  const xml = execFileSync("cmark-gfm", ["-e", "table", "-t", "xml"], { input: markdown, encoding: "utf8" });
  const blocks: string[] = [];
  for (const [, name, attributes] of xml.matchAll(/<(heading|list|item|table|block_quote|code_block)\b([^>]*)>/g)) {
    if (name === "heading") blocks.push("h" + /level="(\d)"/.exec(attributes)![1]);
    else if (name === "list") blocks.push(/type="(\w+)"/.exec(attributes)![1] + " list");
    else blocks.push(name);
  }
  return blocks.filter((block) => only.test(block));
}

// The imported body: the frontmatter that the file's properties give stands apart from it.
async function imported(path: string) {
  const result = await importDocument(new Uint8Array(readFileSync(path)), path.split("/").pop()!);
  const front = readFrontmatter(result.text);
  return { ...result, text: front ? result.text.slice(front.to).replace(/^\n+/, "") : result.text };
}

describe.each(sources.map((source) => source.slice(0, -3)))("%s", (stem) => {
  test.each([
    ["pandoc's Word document", `${stem}.pandoc.docx`],
    ["pandoc's page", `${stem}.pandoc.html`],
    ["LibreOffice's Word document", `office/${stem}.pandoc.docx`],
    // LibreOffice writes quotes and code as paragraphs of a class or a font of their own.
    ["LibreOffice's page", `office/${stem}.pandoc.html`, /^(h\d|.* list|item|table)$/],
    ["pandoc's OpenDocument text", `${stem}.pandoc.odt`],
    // pandoc writes a quote as an indented paragraph of no style.
    ["pandoc's RTF file", `${stem}.pandoc.rtf`, /^(h\d|.* list|item|table|code_block)$/],
    ["LibreOffice's OpenDocument text", `office/${stem}.pandoc.odt`],
    ["LibreOffice's RTF file", `office/${stem}.pandoc.rtf`],
    ["LibreOffice's OpenDocument text of pandoc's page", `office-page/${stem}.pandoc.odt`],
    ["LibreOffice's RTF file of pandoc's page", `office-page/${stem}.pandoc.rtf`],
    // On paper a quote is an indented paragraph.
    ["LibreOffice's PDF", `pdf/${stem}.pandoc.pdf`, /^(h\d|.* list|item|table|code_block)$/],
    ["LibreOffice's tagged PDF", `tagged/${stem}.pandoc.pdf`, /^(h\d|.* list|item|table|code_block)$/],
  ])(
    "%s keeps the words and the blocks",
    async (_, file, only = /./) => {
      const path = join(folder, file);
      const { text } = await imported(path);
      expect(keptShare(referenceOf(path), plainOf(text))).toBeGreaterThanOrEqual(0.98);
      expect(blocksOf(text, only)).toEqual(blocksOf(readFileSync(join(fixtures, stem + ".md"), "utf8"), only));
    },
    60_000,
  );
});

const ownDocuments = existsSync(mammothDocuments) ? readdirSync(mammothDocuments).filter((name) => name.endsWith(".docx")) : [];

describe.skipIf(ownDocuments.length === 0)("the converter's own test documents", () => {
  test.each(ownDocuments)("%s keeps the words", async (name) => {
    const path = join(mammothDocuments, name);
    const { text } = await imported(path);
    expect(keptShare(referenceOf(path), plainOf(text))).toBeGreaterThanOrEqual(0.98);
  });

  test.each([
    ["tables.docx", ["table"]],
    ["simple-list.docx", ["bullet list", "item", "item"]],
  ])("%s keeps its blocks", async (name, blocks) => {
    expect(blocksOf((await imported(join(mammothDocuments, name))).text)).toEqual(blocks);
  });
});
