// Save As in the real program: the format chosen in the GTK save dialog sets the file's extension
// and its writer.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { programWindows, startOnFile, visibleWindows, waitFor } from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();

test("Save As of an imported Word document with Markdown chosen in the dialog writes a Markdown file", { timeout: 180000 }, async (t) => {
  const docx = execFileSync("pandoc", ["-f", "markdown", "-t", "docx", "-o", "-"], { input: "# Report\n\nThe team shipped.\n" });
  const program = await startOnFile(t, "report.docx", docx);
  await waitFor("the imported text", async () =>
    (await program.run("return document.querySelector('.cm-content')?.innerText ?? ''")).includes("The team shipped."),
  );
  const [main] = visibleWindows("report.docx");
  xdotool("windowfocus", "--sync", main);
  await program.run("document.querySelector('.cm-content').focus()");
  xdotool("key", "ctrl+shift+s");
  await waitFor("the Save As dialog", () => visibleWindows("Save As").length === 1);
  const [dialog] = visibleWindows("Save As");

  // The dialog proposes a free name in the document's own format, Word, with Markdown listed
  // next in its format list at the bottom right.
  const [width, height] = xdotool("getwindowgeometry", dialog)
    .match(/Geometry: (\d+)x(\d+)/)
    .slice(1)
    .map(Number);
  const before = programWindows().length;
  xdotool("mousemove", "--window", dialog, String(width - 90), String(height - 70), "click", "1");
  await waitFor("the format list open", () => programWindows().length > before);
  xdotool("key", "Down", "Return");
  await waitFor("the format list closed", () => programWindows().length === before);
  // Back to the name, kept as proposed, and saved.
  xdotool("key", "alt+n", "Return");

  const markdown = join(program.home, "work", "report 2.md");
  await waitFor("the Markdown file", () => existsSync(markdown) && readFileSync(markdown, "utf8").includes("The team shipped."), {
    timeout: 30000,
  });
  assert.match(readFileSync(markdown, "utf8"), /# Report\n\nThe team shipped\.\n$/);
  assert.equal(existsSync(join(program.home, "work", "report 2.docx")), false, "no Word file under the proposed name");
  await waitFor("the window on the Markdown file", () => visibleWindows("report 2.md").length === 1);
  assert.deepEqual(readFileSync(join(program.home, "work", "report.docx")), docx, "the Word document stays as it was");
});
