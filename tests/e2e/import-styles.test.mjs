// An OpenDocument text opened in the real program keeps its looks and its properties: saved as
// Markdown, its page and body font stand in the settings line and its title and author in the
// frontmatter.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { closeNote, saveAsMarkdownInstead, startOnFile, visibleWindows, waitFor } from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();

// Georgia 12 pt with the factory spacing, on Letter paper with inch margins, with a title and an
// author; its running header is what Markdown cannot hold, so saving asks before it replaces the file.
const source = `<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
  xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
  xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:dc="http://purl.org/dc/elements/1.1/"
  xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:meta><dc:title>Field notes</dc:title><meta:initial-creator>Ada Example</meta:initial-creator></office:meta>
 <office:font-face-decls><style:font-face style:name="Georgia" svg:font-family="Georgia"/></office:font-face-decls>
 <office:styles>
  <style:default-style style:family="paragraph"><style:text-properties style:font-name="Georgia" fo:font-size="12pt"/></style:default-style>
  <style:style style:name="Standard" style:family="paragraph"><style:paragraph-properties fo:margin-top="5.4pt" fo:margin-bottom="5.4pt" fo:line-height="133%"/></style:style>
  <style:style style:name="Text_20_body" style:display-name="Text body" style:family="paragraph" style:parent-style-name="Standard"/>
 </office:styles>
 <office:automatic-styles>
  <style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="8.5in" fo:page-height="11in" fo:margin-top="1in" fo:margin-bottom="1in" fo:margin-left="1in" fo:margin-right="1in"/></style:page-layout>
 </office:automatic-styles>
 <office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"><style:header><text:p>Field notes</text:p></style:header></style:master-page></office:master-styles>
 <office:body><office:text><text:p text:style-name="Text_20_body">Moss grows on the north side.</text:p></office:text></office:body>
</office:document>`;

function letterOdt() {
  const folder = mkdtempSync(join(tmpdir(), "lumisoria-odt-"));
  try {
    writeFileSync(join(folder, "notes.fodt"), source);
    execFileSync(
      "soffice",
      [
        `-env:UserInstallation=file://${folder}/profile`,
        "--headless",
        "--convert-to",
        "odt",
        "--outdir",
        folder,
        join(folder, "notes.fodt"),
      ],
      { stdio: "ignore" },
    );
    return readFileSync(join(folder, "notes.odt"));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

test("an OpenDocument text saved as Markdown keeps its page, body font, title and author", async (t) => {
  const original = letterOdt();
  const program = await startOnFile(t, "notes.odt", original);
  const editorText = () => program.run("return document.querySelector('.cm-content')?.innerText ?? ''");
  await waitFor("the imported text", async () => (await editorText()).includes("Moss grows on the north side."));

  await closeNote("“notes.odt” was opened without its headers and footers.");

  const [main] = visibleWindows("notes.odt");
  xdotool("windowfocus", "--sync", main);
  xdotool("mousemove", "--window", main, "500", "300", "click", "1");
  xdotool("key", "ctrl+End");
  xdotool("type", "--delay", "20", " Always.");
  await waitFor("the typed word", async () => (await editorText()).includes("north side. Always."));
  xdotool("key", "ctrl+s");
  const question = "Replace “notes.odt”?";
  await waitFor("the question before replacing", () => visibleWindows(question).length === 1);

  await saveAsMarkdownInstead(question);
  const markdown = join(program.home, "work", "notes.md");
  await waitFor("the Markdown file", () => existsSync(markdown) && readFileSync(markdown, "utf8").includes("Moss"));
  assert.equal(
    readFileSync(markdown, "utf8"),
    "---\ntitle: Field notes\nauthor: Ada Example\n---\n" +
      "<!-- lumisoria v1\ntext:{ font:{ family:Georgia size:12 } }\npage:{ size:letter margin:{ top:72 bottom:72 left:72 right:72 } }\n-->\n\n" +
      "Moss grows on the north side. Always.\n",
  );
  assert.deepEqual(readFileSync(join(program.home, "work", "notes.odt")), original, "the OpenDocument text stays as it was");
});
