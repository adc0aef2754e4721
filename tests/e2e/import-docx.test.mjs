// A Word document opened in the real program: shown as a document, and saving it asks whether to
// replace it without what Markdown cannot hold before anything is written.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { strFromU8, strToU8, unzipSync, zipSync } from "fflate";
import { closeNote, saveAsMarkdownInstead, startOnFile, visibleWindows, waitFor } from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();

// pandoc's Word document of a short report, with its first paragraph centred: an alignment the
// Markdown cannot keep.
function reportDocx() {
  const markdown = "# Quarterly report\n\nThe team shipped three releases.\n\n- faster start-up\n- fewer crashes\n";
  const docx = execFileSync("pandoc", ["-f", "markdown", "-t", "docx", "-o", "-"], { input: markdown });
  const files = unzipSync(new Uint8Array(docx));
  const xml = strFromU8(files["word/document.xml"]);
  files["word/document.xml"] = strToU8(xml.replace(/<w:pPr>/, `<w:pPr><w:jc w:val="center"/>`));
  return Buffer.from(zipSync(files));
}

test("a Word document opens as a document, and saving asks before it writes Markdown beside it", async (t) => {
  const original = reportDocx();
  const program = await startOnFile(t, "report.docx", original);
  const path = join(program.home, "work", "report.docx");
  const editorText = () => program.run("return document.querySelector('.cm-content')?.innerText ?? ''");
  await waitFor("the imported text", async () => (await editorText()).includes("The team shipped three releases."));
  assert.equal(await program.run("return document.querySelectorAll('.cm-content .cm-line').length > 3"), true);
  assert.match(await editorText(), /Quarterly report/);

  // The opening tells what was left out.
  await closeNote("“report.docx” was opened without its alignment.");

  const [main] = visibleWindows("report.docx");
  xdotool("windowfocus", "--sync", main);
  xdotool("mousemove", "--window", main, "500", "300", "click", "1");
  xdotool("key", "ctrl+End");
  xdotool("type", "--delay", "20", " today");
  await waitFor("the typed word", async () => (await editorText()).includes("fewer crashes today"));
  xdotool("key", "ctrl+s");
  const question = "Replace “report.docx”?";
  await waitFor("the question before replacing", () => visibleWindows(question).length === 1);
  assert.deepEqual(readFileSync(path), original, "nothing written while the question is open");

  await saveAsMarkdownInstead(question);
  const markdown = join(program.home, "work", "report.md");
  await waitFor("the Markdown file", () => existsSync(markdown) && readFileSync(markdown, "utf8").includes("releases"));
  // The document keeps its source's looks in its settings line: pandoc's body text is 12 pt.
  assert.match(
    readFileSync(markdown, "utf8"),
    /^<!-- lumisoria v1\ntext:\{ font:\{ size:12 \}[^]*?\n-->\n\n# Quarterly report\n\nThe team shipped three releases\.\n\n- faster start-up\n- fewer crashes today\n$/,
  );
  assert.deepEqual(readFileSync(path), original, "the Word document stays as it was");
});

test("a file named .docx that is no Word document is refused, and nothing is written for it", async (t) => {
  const program = await startOnFile(t, "broken.docx", Buffer.from("PK\u0003\u0004 not really an archive"));
  const title = "The file could not be opened.";
  await waitFor("the refusal", () => visibleWindows(title).length === 1);
  assert.equal(existsSync(join(program.home, "work", "broken.md")), false);
});
