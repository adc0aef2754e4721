// PDF files opened in the real program: another program's PDF shows as a document read from its
// text, one of ours reopens as its own Markdown, and a locked one is refused.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { actualText, actualTextPdf } from "../fixtures/pdfread/actual-text-pdf.mjs";
import { japanesePdf, japaneseText } from "../fixtures/pdfread/japanese-pdf.mjs";
import { startOnFile, visibleWindows, waitFor } from "./harness.mjs";

const root = join(import.meta.dirname, "..", "..");
const markdown = "# Quarterly report\n\nThe team shipped three releases.\n\n- faster start-up\n- fewer crashes\n";

// LibreOffice's PDF of pandoc's Word document of the report; a profile of its own keeps it apart
// from any other LibreOffice running.
function officePdf(t) {
  const folder = mkdtempSync(join(tmpdir(), "lumisoria-pdf-"));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  execFileSync("pandoc", ["-f", "markdown", "-o", join(folder, "report.docx")], { input: markdown });
  execFileSync(
    "soffice",
    [
      `-env:UserInstallation=file://${folder}/profile`,
      "--headless",
      "--convert-to",
      "pdf",
      "--outdir",
      folder,
      join(folder, "report.docx"),
    ],
    { stdio: "ignore" },
  );
  return { folder, pdf: readFileSync(join(folder, "report.pdf")) };
}

// A PDF laid out by the PDF writer's engine with the Markdown attached, as the writer attaches it.
function ownPdf(text, pageSize = "A4") {
  const input = JSON.stringify({
    content: ["Notes"],
    creator: "Lumisoria",
    files: { "notes.md": Buffer.from(text).toString("base64") },
    isCompressed: true,
    pageSize,
  });
  return execFileSync("node", [join(root, "tests/fixtures/pdfread/engine-pdf.mjs")], { input });
}

const editorText = (program) => program.run("return document.querySelector('.cm-content')?.innerText ?? ''");
const documentText = (program) => program.run("return document.querySelector('.cm-content')?.cmTile.root.view.state.doc.toString() ?? ''");

test("another program's PDF opens as a document read from its text", async (t) => {
  const { pdf } = officePdf(t);
  const program = await startOnFile(t, "report.pdf", pdf);
  await waitFor("the imported text", async () => (await editorText(program)).includes("The team shipped three releases."), {
    timeout: 30000,
  });
  const text = await editorText(program);
  assert.match(text, /Quarterly report/);
  assert.match(text, /fewer crashes/);
  assert.equal(await program.run("return document.querySelectorAll('.cm-content .cm-line').length >= 4"), true);
});

test("a PDF of ours reopens as its own Markdown", async (t) => {
  const own = "# Notes\n\nA *first* line with `code`.\n";
  const program = await startOnFile(t, "notes.pdf", ownPdf(own));
  await waitFor("the attached text", async () => (await editorText(program)).includes("A first line with code."), { timeout: 30000 });
  assert.equal(await program.run("return document.querySelector('.cm-content h1, .cm-content .cm-line')?.innerText ?? ''"), "Notes");
});

test("a PDF of ours on Letter paper reopens with the settings line of its Markdown as it stands", async (t) => {
  const own = "<!-- lumisoria v1 text:{ font:{ size:12 } } heading.1:{ font:{ size:2 } } page:{ size:letter } -->\n\n# Notes\n\nWords.\n";
  const program = await startOnFile(t, "notes.pdf", ownPdf(own, "LETTER"));
  await waitFor("the attached text", async () => (await editorText(program)).includes("Words."), { timeout: 30000 });
  assert.equal(await documentText(program), own);
});

test("placeholder glyphs show as the characters their span's actual text gives", async (t) => {
  const program = await startOnFile(t, "placeholders.pdf", actualTextPdf());
  await waitFor("the actual text", async () => (await editorText(program)).includes(actualText), { timeout: 30000 });
});

test("Japanese text in a font the file does not embed shows through the embedded character maps", async (t) => {
  const program = await startOnFile(t, "japanese.pdf", japanesePdf());
  await waitFor("the Japanese text", async () => (await editorText(program)).includes(japaneseText), { timeout: 30000 });
});

test("a PDF locked with a password is refused", async (t) => {
  const { folder } = officePdf(t);
  execFileSync("qpdf", ["--encrypt", "user", "owner", "256", "--", join(folder, "report.pdf"), join(folder, "locked.pdf")]);
  await startOnFile(t, "locked.pdf", readFileSync(join(folder, "locked.pdf")));
  const title = "The file could not be opened.";
  await waitFor("the refusal", () => visibleWindows(title).length === 1, { timeout: 30000 });
});
